// The notch's meeting texts in both interface languages: the compact countdown, the Today tab's
// summary, progress and hour labels.

#include "NotchLanguage.h"

#include "OrvelUI/Notch/AgendaSummaryText.h"
#include "OrvelUI/Notch/NotchCountdownText.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using testsupport::NotchLanguage;

namespace {

// 2027-05-04 00:00 UTC, a Tuesday.
constexpr Date tuesday = Date(831'081'600);
// A double, so that fractional hours keep their minutes: 23.5 * 3600 is 84600 seconds, which is
// 23:30.
constexpr double hour = 3600;

const Calendar utc{QTimeZone::utc()};

// Both hours count from Tuesday's midnight in UTC, so 24 means Wednesday 00:00. Nothing here
// orders or checks them, which lets the hour label cases pass an empty axis (10 to 10) or a
// reversed one (12 to 9).
DayAgenda axis(double startHour, double endHour) {
    DayAgenda agenda;
    agenda.axisStart = tuesday + startHour * hour;
    agenda.axisEnd = tuesday + endHour * hour;
    return agenda;
}

// The three values are stored as given and need not agree with each other or with the ten-hour
// axis. 8100 busy seconds out of 36000 would leave 77.5% free, yet a case passes 0.4 and expects
// 40%, so the summary has to read the stored ratio and not work it out again.
DayAgenda busyDay(std::int64_t meetings, TimeInterval busy, double freeRatio) {
    DayAgenda agenda = axis(9, 19);
    agenda.meetingCount = meetings;
    agenda.busySeconds = busy;
    agenda.freeRatio = freeRatio;
    return agenda;
}

} // namespace

TEST(NotchMeetingTextsTest, CountdownUnitsFollowTheInterfaceLanguage) {
    struct Case {
        bool english;
        TimeInterval remaining;
        QString expected;
    };
    // The form changes with the size of the remainder, and fractions of a unit are dropped:
    // 172'799 seconds is one short of 48 hours and reads 47h, 172'800 turns to 2 days, and 259'199
    // is still 2d. Below the whole-hour form two shapes look alike: 245 seconds is 4:05 in minutes
    // and seconds, while 9000 is 2:30 in hours and minutes.
    const Case cases[] = {
        {false, 36'000, QStringLiteral("10sa")}, {false, 172'800, QStringLiteral("2g")},
        {true, 36'000, QStringLiteral("10h")},   {true, 172'799, QStringLiteral("47h")},
        {true, 259'199, QStringLiteral("2d")},   {true, 245, QStringLiteral("4:05")},
        {true, 9000, QStringLiteral("2:30")},
    };
    for (const Case& c : cases) {
        // Needs a name: an unnamed temporary would be destroyed at the semicolon, before the text
        // below is built.
        const NotchLanguage language(c.english);
        // A failed ASSERT leaves the whole test function, so no later case is compared against
        // text in the wrong language.
        ASSERT_TRUE(language.isReady(c.english));
        EXPECT_EQ(notchCountdownText(CountdownState::upcoming(c.remaining)), c.expected)
            << c.remaining << (c.english ? " en" : " tr");
    }
}

TEST(NotchMeetingTextsTest, DurationsRoundToWholeSecondsAndShowMinutesInTwoDigitsAfterAnHour) {
    struct Case {
        TimeInterval seconds;
        QString turkish;
        QString english;
    };
    // Seconds are rounded first, then minutes are cut down. 89.5 becomes 90 seconds and reads 1m,
    // and 59 stays 0m. 3599.4 becomes 3599 and reads 59m, while 3599.5 becomes 3600 and crosses
    // into the hour form with its two-digit minutes, 1h 00m.
    const Case cases[] = {
        {0, QStringLiteral("0dk"), QStringLiteral("0m")},
        {59, QStringLiteral("0dk"), QStringLiteral("0m")},
        {89.5, QStringLiteral("1dk"), QStringLiteral("1m")},
        {2700, QStringLiteral("45dk"), QStringLiteral("45m")},
        {3599.4, QStringLiteral("59dk"), QStringLiteral("59m")},
        {3599.5, QStringLiteral("1sa 00dk"), QStringLiteral("1h 00m")},
        {3600, QStringLiteral("1sa 00dk"), QStringLiteral("1h 00m")},
        {3661, QStringLiteral("1sa 01dk"), QStringLiteral("1h 01m")},
        {7500, QStringLiteral("2sa 05dk"), QStringLiteral("2h 05m")},
    };
    for (const bool english : {false, true}) {
        const NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        for (const Case& c : cases) {
            EXPECT_EQ(agendaDuration(c.seconds), english ? c.english : c.turkish) << c.seconds;
        }
    }
}

TEST(NotchMeetingTextsTest, PercentagesAreWholeAndClampedAndIgnoreWhatIsNotANumber) {
    // Halves round up: 0.125 is 12.5 and gives 13, where rounding to even would give 12. Positive
    // infinity gives 0 although 1.7 gives 100, so clamping alone is not enough; values that aren't
    // finite have to be caught before it.
    const std::pair<double, std::int64_t> cases[] = {
        {-0.2, 0},
        {0, 0},
        {0.004, 0},
        {0.005, 1},
        {0.125, 13},
        {0.4, 40},
        {1, 100},
        {1.7, 100},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [fraction, expected] : cases) {
        EXPECT_EQ(agendaPercent(fraction), expected) << fraction;
    }
}

TEST(NotchMeetingTextsTest, SummaryNamesTheWeekdayThenTheMeetingsOrAFreeDay) {
    struct Case {
        bool english;
        DayAgenda agenda;
        std::optional<QLocale> locale;
        QString expected;
    };
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // An agenda straight from axis() has no meetings set and takes the "no meetings, day free"
    // wording, without a duration or a percentage. The others show all parts: 8100 seconds is 2h
    // 15m. The percent sign follows the interface language, before the number in Turkish and after
    // it in English.
    const Case cases[] = {
        {false, axis(9, 19), turkish, QStringLiteral("Salı · toplantı yok · gün boş")},
        {false, busyDay(3, 8100, 0.4), turkish,
         QStringLiteral("Salı · 3 toplantı · 2sa 15dk · %40 boş")},
        {false, busyDay(1, 1800, 0.95), turkish,
         QStringLiteral("Salı · 1 toplantı · 30dk · %95 boş")},
        // Without the calendar's locale the weekday is Turkish, whatever the interface.
        {true, busyDay(3, 8100, 0.4), std::nullopt,
         QStringLiteral("Salı · 3 mtg · 2h 15m · 40% free")},
        {true, busyDay(3, 8100, 0.4), english,
         QStringLiteral("Tuesday · 3 mtg · 2h 15m · 40% free")},
        {true, axis(9, 19), english, QStringLiteral("Tuesday · no meetings · day free")},
        // A free share outside 0…1 never shows as more than the whole day.
        {false, busyDay(2, 600, 1.3), turkish,
         QStringLiteral("Salı · 2 toplantı · 10dk · %100 boş")},
    };
    for (const Case& c : cases) {
        const NotchLanguage language(c.english);
        ASSERT_TRUE(language.isReady(c.english));
        EXPECT_EQ(agendaSummaryText(c.agenda, utc, c.locale).toStdString(),
                  c.expected.toStdString());
    }
}

TEST(NotchMeetingTextsTest, WeekdayIsTheAxisStartsDayInTheCalendarsZoneAndCapitalized) {
    // 23:30 UTC on Tuesday is already Wednesday in Istanbul.
    DayAgenda agenda = axis(23.5, 24);
    // Istanbul is three hours ahead of UTC, so the axis start falls at 02:30 on Wednesday there.
    const Calendar istanbul(QTimeZone("Europe/Istanbul"));
    // Stays in force for all three checks, so the French locale below changes only the weekday and
    // the rest remains Turkish.
    const NotchLanguage language(false);
    EXPECT_EQ(agendaSummaryText(agenda, istanbul).toStdString(),
              "Çarşamba · toplantı yok · gün boş");
    EXPECT_EQ(agendaSummaryText(agenda, utc).toStdString(), "Salı · toplantı yok · gün boş");
    // Day names written in lower case by the locale start with a capital letter.
    EXPECT_EQ(agendaSummaryText(axis(9, 19), utc, QLocale(QLocale::French, QLocale::France))
                  .toStdString(),
              "Mardi · toplantı yok · gün boş");
}

TEST(NotchMeetingTextsTest, ProgressSaysWhetherTheDayHasBegunEndedOrHowFarItIs) {
    struct Case {
        std::optional<double> nowFraction;
        double dayProgress;
        QString turkish;
        QString english;
    };
    // Without a nowFraction, dayProgress tells a day not begun (0) from one that is over (1). With
    // one, even 0.0 counts as begun and reads 0%. The last row gives the two fields different
    // values, 0.5 and 0.125, to show that the percentage comes from dayProgress: 12.5 rounds to
    // 13.
    const Case cases[] = {
        {std::nullopt, 0, QStringLiteral("Gün henüz başlamadı"), QStringLiteral("Day not started")},
        {std::nullopt, 1, QStringLiteral("Gün bitti"), QStringLiteral("Day over")},
        {0.4, 0.4, QStringLiteral("Günün %40'ü geçti"), QStringLiteral("40% of the day gone")},
        {0.0, 0.0, QStringLiteral("Günün %0'ü geçti"), QStringLiteral("0% of the day gone")},
        {0.5, 0.125, QStringLiteral("Günün %13'ü geçti"), QStringLiteral("13% of the day gone")},
    };
    for (const bool english : {false, true}) {
        const NotchLanguage language(english);
        ASSERT_TRUE(language.isReady(english));
        for (const Case& c : cases) {
            DayAgenda agenda = axis(9, 19);
            agenda.nowFraction = c.nowFraction;
            agenda.dayProgress = c.dayProgress;
            EXPECT_EQ(agendaProgressText(agenda), english ? c.english : c.turkish);
        }
    }
}

TEST(NotchMeetingTextsTest, HourLabelsStepEvenlyFromTheStartHourAndEndOnlyWhereTheStepLands) {
    struct Case {
        double startHour;
        double endHour;
        int maximum;
        QStringList expected;
    };
    // The expected labels fit the smallest whole-hour step that keeps within the maximum, the span
    // divided by (maximum - 1) and rounded up. From 8 to 19 with 6 labels, 11 / 5 gives a step of
    // 3: 08, 11, 14, 17, and the next, 20, lies past the end. A maximum below 2 leaves no interval
    // to divide by, so the list is empty, as it is for an axis that doesn't run forward.
    const Case cases[] = {
        {9, 19, 6, {"09", "11", "13", "15", "17", "19"}},
        {8, 20, 6, {"08", "11", "14", "17", "20"}},
        {8, 19, 6, {"08", "11", "14", "17"}},
        {9, 10, 6, {"09", "10"}},
        {0, 23, 6, {"00", "05", "10", "15", "20"}},
        {9, 19, 2, {"09", "19"}},
        {9, 19, 1, {}},
        {9, 19, 0, {}},
        {10, 10, 6, {}},
        {12, 9, 6, {}},
        // 23:59 has the end hour 23; an axis to the next day's midnight ends at hour 24.
        {9, 23 + 59.0 / 60, 6, {"09", "12", "15", "18", "21"}},
        {9, 24, 6, {"09", "12", "15", "18", "21", "24"}},
        {0, 24, 6, {"00", "05", "10", "15", "20"}},
        {20, 24, 6, {"20", "21", "22", "23", "24"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(agendaHourLabels(axis(c.startHour, c.endHour), utc, c.maximum,
                                   QLocale(QLocale::Turkish, QLocale::Turkey)),
                  c.expected)
            << c.startHour << "–" << c.endHour << " max " << c.maximum;
    }
    // On a 12-hour clock the axis reads as the times above it do.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(agendaHourLabels(axis(8, 20), utc, 6, english),
              (QStringList{"8 AM", "11 AM", "2 PM", "5 PM", "8 PM"}));
    // Midnight and noon are the hours where a 12-hour clock goes wrong most easily: hour 0 must
    // read 12 AM here, and hour 12 must read 12 PM in the next check.
    EXPECT_EQ(agendaHourLabels(axis(0, 23), utc, 6, english),
              (QStringList{"12 AM", "5 AM", "10 AM", "3 PM", "8 PM"}));
    EXPECT_EQ(agendaHourLabels(axis(11, 13), utc, 6, english),
              (QStringList{"11 AM", "12 PM", "1 PM"}));
    // The closing midnight reads 12 AM here, where the Turkish 24-hour labels above write 24. With
    // 3 labels the step is 4 / 2 = 2 hours, so it lands exactly on the end.
    EXPECT_EQ(agendaHourLabels(axis(20, 24), utc, 3, english),
              (QStringList{"8 PM", "10 PM", "12 AM"}));
}
