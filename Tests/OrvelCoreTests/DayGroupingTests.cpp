/*
 * Checks how meetings are split into day sections and how each day is named relative to a given
 * current time. dayLabel is tested alone first, then groupByDay, whose sections carry a label, the
 * day's start as id and the day's events. Both take the calendar and locale as arguments, so the
 * tests can move the day borders to Berlin or New York while the weekday names stay English. Clock
 * changes get their own cases, because days there last 23 or 25 hours.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/DayGrouping.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using testsupport::at;
using testsupport::atIn;
using testsupport::meeting;

namespace {
const Calendar utc(QTimeZone::utc());
const QLocale english(QLocale::English, QLocale::UnitedStates);
// Current time for most tests; noon keeps it well away from both day borders.
const Date monday = at("2026-03-02T12:00:00");

QStringList labels(const QList<DaySection>& sections) {
    QStringList result;
    for (const auto& section : sections) {
        result.append(section.label);
    }
    return result;
}
} // namespace

TEST(DayGrouping, LabelsAroundToday) {
    struct Case {
        const char* day;
        const char* expected;
    };
    // Yesterday, today and tomorrow have fixed Turkish words whatever the locale. Two to six days
    // ahead give the weekday name, so Sunday 8 March is the last one; seven days ahead would
    // repeat "Monday" and gets a date instead. Backwards, the date form begins two days ago, on 28
    // February.
    const Case cases[] = {
        {"2026-03-02T23:59:00", "Bugün"},      {"2026-03-03T00:00:00", "Yarın"},
        {"2026-03-01T08:00:00", "Dün"},        {"2026-03-04T08:00:00", "Wednesday"},
        {"2026-03-07T08:00:00", "Saturday"},   {"2026-03-08T08:00:00", "Sunday"},
        {"2026-03-09T08:00:00", "Mon, Mar 9"}, {"2026-02-28T08:00:00", "Sat, Feb 28"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(dayLabel(at(item.day), monday, utc, english), QString::fromUtf8(item.expected))
            << item.day;
    }
    // The labels follow the current time passed in, not a clock.
    EXPECT_EQ(dayLabel(at("2026-03-03T08:00:00"), monday + 86400, utc, english),
              QStringLiteral("Bugün"));
    // No day for the current time: today's heading.
    EXPECT_EQ(dayLabel(at("2026-03-03T08:00:00"), Date(std::numeric_limits<double>::quiet_NaN()),
                       utc, english),
              QStringLiteral("Bugün"));
}

TEST(DayGrouping, LabelsCountCalendarDaysAcrossAClockChange) {
    // The day after the 23-hour spring day begins 23 hours after it; still tomorrow.
    const Calendar newYork(QTimeZone("America/New_York"));
    const Date now = atIn("America/New_York", "2026-03-08T12:00:00");
    // Only 23 hours separate the two midnights, so dividing elapsed seconds by 86400 would give
    // zero days and the label for today.
    EXPECT_EQ(dayLabel(atIn("America/New_York", "2026-03-09T00:00:00"), now, newYork, english),
              QStringLiteral("Yarın"));
    EXPECT_EQ(dayLabel(atIn("America/New_York", "2026-03-10T08:00:00"), now, newYork, english),
              QStringLiteral("Tuesday"));
    // Named in the calendar's zone even though the process runs in UTC: Berlin's Wednesday starts
    // on Tuesday evening UTC.
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(dayLabel(atIn("Europe/Berlin", "2026-03-04T00:00:00"),
                       atIn("Europe/Berlin", "2026-03-02T09:00:00"), berlin, english),
              QStringLiteral("Wednesday"));
}

TEST(DayGrouping, SectionsByStartDay) {
    // The list is unsorted, and two meetings run past midnight: late and overnight each belong
    // only to the day they start on. Sections come out by day and events by start. b and a both
    // start at 09:00 and keep their input order, although a ends earlier.
    const QList<MeetingEvent> events = {
        meeting("late", "2026-03-02T23:59:00", "2026-03-03T00:30:00"),
        meeting("b", "2026-03-03T09:00:00", "2026-03-03T10:00:00"),
        meeting("early", "2026-03-03T00:01:00", "2026-03-03T00:30:00"),
        meeting("a", "2026-03-03T09:00:00", "2026-03-03T09:30:00"),
        meeting("overnight", "2026-03-01T22:00:00", "2026-03-02T02:00:00"),
    };
    const auto sections = groupByDay(events, monday, utc, english);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(labels(sections), (QStringList{QStringLiteral("Dün"), QStringLiteral("Bugün"),
                                             QStringLiteral("Yarın")}));
    // The section id is the instant its day begins, not the start of its first meeting at 22:00.
    EXPECT_EQ(sections[0].id, at("2026-03-01T00:00:00"));
    EXPECT_EQ(sections[0].events.front().id, QStringLiteral("overnight"));
    EXPECT_EQ(sections[1].events.size(), 1);
    QStringList tomorrow;
    for (const auto& event : sections[2].events) {
        tomorrow.append(event.id);
    }
    EXPECT_EQ(tomorrow,
              (QStringList{QStringLiteral("early"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(groupByDay({}, monday, utc, english).isEmpty());
    // Sections compare by value.
    EXPECT_EQ(groupByDay(events, monday, utc, english), sections);
    // Equal sections must hash equally, or lookups in QHash and QSet would miss them.
    EXPECT_EQ(qHash(sections[2]), qHash(groupByDay(events, monday, utc, english)[2]));
}

TEST(DayGrouping, DaysFollowTheCalendarsZoneAcrossAClockChange) {
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    const QList<MeetingEvent> events = {
        // 23:30 and 00:30 Berlin time on the night the clocks go back.
        meeting("saturday", atIn("Europe/Berlin", "2026-10-24T23:30:00"),
                atIn("Europe/Berlin", "2026-10-24T23:50:00")),
        meeting("sunday", atIn("Europe/Berlin", "2026-10-25T00:30:00"),
                atIn("Europe/Berlin", "2026-10-25T01:00:00")),
        meeting("sunday-late", atIn("Europe/Berlin", "2026-10-25T23:30:00"),
                atIn("Europe/Berlin", "2026-10-25T23:45:00")),
    };
    const auto sections =
        groupByDay(events, atIn("Europe/Berlin", "2026-10-24T12:00:00"), berlin, english);
    ASSERT_EQ(sections.size(), 2);
    // Midnight in Berlin is still summer time, two hours ahead of UTC, so the Sunday begins at
    // 22:00Z on Saturday.
    EXPECT_EQ(sections[1].id, at("2026-10-24T22:00:00Z"));
    // This Sunday lasts 25 hours. Its 23:30 meeting starts 24.5 hours after midnight, so a day end
    // fixed at 24 hours would push it into a third section.
    EXPECT_EQ(sections[1].events.size(), 2);
    EXPECT_EQ(sections[1].label, QStringLiteral("Yarın"));
    // An event without a day is left out.
    auto broken = events;
    // The end is a valid instant; the NaN start alone leaves the event without a day.
    broken.append(
        meeting("nan", Date(std::numeric_limits<double>::quiet_NaN()), at("2026-10-25T00:00:00")));
    EXPECT_EQ(
        groupByDay(broken, atIn("Europe/Berlin", "2026-10-24T12:00:00"), berlin, english).size(),
        2);
}
