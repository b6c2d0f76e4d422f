// Day arithmetic on the days of a daylight-saving change, where a day lasts 23 or 25 hours.

#include "MeetingFixtures.h"

#include "OrvelCore/Calendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using namespace orvel;
using testsupport::at;
using testsupport::atIn;

namespace {
const Calendar berlin(QTimeZone("Europe/Berlin"));
const Calendar newYork(QTimeZone("America/New_York"));
} // namespace

TEST(Calendar, DaysOfTwentyThreeAndTwentyFiveHours) {
    struct Case {
        const Calendar& calendar;
        const char* instant;
        const char* expectedStart;
        double hours;
    };
    const Case cases[] = {
        {berlin, "2026-03-29T12:00:00Z", "2026-03-28T23:00:00Z", 23},
        {berlin, "2026-10-25T12:00:00Z", "2026-10-24T22:00:00Z", 25},
        {newYork, "2026-03-08T12:00:00Z", "2026-03-08T05:00:00Z", 23},
        {newYork, "2026-11-01T12:00:00Z", "2026-11-01T04:00:00Z", 25},
        {berlin, "2026-03-02T12:00:00Z", "2026-03-01T23:00:00Z", 24},
    };
    for (const auto& item : cases) {
        const auto start = item.calendar.startOfDay(at(item.instant));
        const auto next = item.calendar.startOfNextDay(at(item.instant));
        ASSERT_TRUE(start && next) << item.instant;
        EXPECT_EQ(*start, at(item.expectedStart)) << item.instant;
        EXPECT_EQ(*next - *start, item.hours * 3600) << item.instant;
    }
}

TEST(Calendar, SettingAnHourSkippedOrRepeatedByAClockChange) {
    struct Case {
        const Calendar& calendar;
        const char* day;
        int hour;
        int minute;
        const char* expected;
    };
    const Case cases[] = {
        // Skipped: the first instant after the gap.
        {berlin, "2026-03-29T12:00:00Z", 2, 30, "2026-03-29T01:00:00Z"},
        {berlin, "2026-03-29T12:00:00Z", 2, 0, "2026-03-29T01:00:00Z"},
        {newYork, "2026-03-08T12:00:00Z", 2, 30, "2026-03-08T07:00:00Z"},
        // Repeated: the first occurrence (still summer time).
        {berlin, "2026-10-25T12:00:00Z", 2, 30, "2026-10-25T00:30:00Z"},
        {newYork, "2026-11-01T12:00:00Z", 1, 30, "2026-11-01T05:30:00Z"},
        // Ordinary hours on those days, on either side of the change.
        {berlin, "2026-03-29T12:00:00Z", 1, 0, "2026-03-29T00:00:00Z"},
        {berlin, "2026-03-29T12:00:00Z", 9, 0, "2026-03-29T07:00:00Z"},
        {berlin, "2026-10-25T12:00:00Z", 19, 0, "2026-10-25T18:00:00Z"},
        {newYork, "2026-11-01T12:00:00Z", 0, 0, "2026-11-01T04:00:00Z"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(item.calendar.dateBySettingTime(item.hour, item.minute, 0, at(item.day)),
                  at(item.expected))
            << item.day << " " << item.hour << ":" << item.minute;
    }
    EXPECT_EQ(berlin.dateBySettingTime(24, 0, 0, at("2026-03-29T12:00:00Z")), std::nullopt);
}

TEST(Calendar, HoursAndDayCountsFollowTheZone) {
    // The second 02:30 of the autumn night is still hour 2.
    EXPECT_EQ(berlin.hour(at("2026-10-25T01:30:00Z")), 2);
    EXPECT_EQ(berlin.hour(at("2026-10-25T00:30:00Z")), 2);
    EXPECT_EQ(newYork.minute(at("2026-03-08T07:45:00Z")), 45);
    // Across the 23-hour day a second-based count would come out one short.
    EXPECT_EQ(newYork.daysBetween(atIn("America/New_York", "2026-03-08T00:30:00"),
                                  atIn("America/New_York", "2026-03-09T00:10:00")),
              1);
    EXPECT_EQ(berlin.daysBetween(at("2026-03-30T00:30:00+02:00"), at("2026-03-28T23:30:00+01:00")),
              -2);
    EXPECT_EQ(berlin.day(Date(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(berlin.startOfDay(Date(std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(berlin.daysBetween(Date(1e300), at("2026-03-02T00:00:00Z")), std::nullopt);
}

TEST(Calendar, DayFormatsFollowTheLocale) {
    const QDate monday(2026, 3, 2);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    struct Case {
        QString skeleton;
        QLocale locale;
        QString expected;
    };
    // Locales and skeletons alternate, so that a format kept from an earlier call is never
    // handed to a call that differs from it in either.
    const std::vector<Case> cases{
        {QStringLiteral("EEEE"), english, QStringLiteral("Monday")},
        {QStringLiteral("EEEE"), turkish, QStringLiteral("Pazartesi")},
        {QStringLiteral("dMMMEEE"), english, QStringLiteral("Mon, Mar 2")},
        {QStringLiteral("dMMMEEE"), turkish, QStringLiteral("2 Mart Pzt")},
        {QStringLiteral("EEEE"), english, QStringLiteral("Monday")},
    };
    const auto check = [&] {
        for (const Case& each : cases) {
            EXPECT_EQ(formatDay(monday, each.skeleton, each.locale), each.expected)
                << each.skeleton.toStdString() << " " << each.locale.bcp47Name().toStdString();
        }
        EXPECT_EQ(formatDay(QDate(), QStringLiteral("EEEE"), QLocale::c()), QString());
    };
    check();
    // A worker formats days with formats of its own and gets the same days.
    std::thread worker(check);
    worker.join();
}
