// The application's clock can be shifted by ORVEL_DEBUG_CLOCK_OFFSET, so that an alert minutes
// away can be tried at once: everything the coordinator builds then runs on the shifted clock.

#include "AppHarness.h"
#include "UITestSupport.h"

#include "CalendarKit/DemoCalendar.h"
#include "OrvelUI/AppCoordinator.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::AppHarness;
using testsupport::ModelHarness;

namespace {

constexpr TimeInterval fortyDays = 40 * 86400;

// How far the clock made from this variable runs ahead of the system clock.
TimeInterval shiftOf(const std::optional<QByteArray>& variable) {
    const AppCoordinator::Clock clock = AppCoordinator::defaultClock(variable);
    return clock() - DemoCalendar::currentDate();
}

} // namespace

TEST(DebugClockTest, OnlyAFiniteNumberOfSecondsShiftsTheClock) {
    const std::pair<std::optional<QByteArray>, TimeInterval> cases[] = {
        {QByteArrayLiteral("270"), 270},
        {QByteArrayLiteral("-3600"), -3600},
        {QByteArrayLiteral(" 12.5\n"), 12.5},
        {QByteArrayLiteral("0"), 0},
        {QByteArrayLiteral("5m"), 0},
        {QByteArrayLiteral("inf"), 0},
        {QByteArrayLiteral("nan"), 0},
        {QByteArray(), 0},
        {std::nullopt, 0},
    };
    for (const auto& [variable, shift] : cases) {
        // The two readings lie a moment apart.
        EXPECT_NEAR(shiftOf(variable), shift, 1.0) << variable.value_or("(unset)").toStdString();
    }
}

TEST(DebugClockTest, TheCoordinatorRunsOnTheShiftedClockWhenGivenNoneOfItsOwn) {
    // A meeting forty days and an hour away: beyond the store's seven days unless the clock is
    // forty days ahead.
    const Date meetingStart = DemoCalendar::currentDate() + fortyDays + 3600;
    for (const bool shifted : {false, true}) {
        AppHarness h({ModelHarness::meeting(QStringLiteral("far"), QStringLiteral("Uzak"),
                                            meetingStart, 1800)});
        h.customize = [](AppCoordinator::Environment& environment) { environment.now = {}; };
        if (shifted) {
            h.variables.insert("ORVEL_DEBUG_CLOCK_OFFSET", QByteArray::number(fortyDays));
        }
        h.start();
        h.settle();

        const MeetingModel& model = h.app->model();
        if (!shifted) {
            EXPECT_EQ(model.nextMeeting(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(model.nextMeeting());
        EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("far"));
        ASSERT_TRUE(model.state().remainingSeconds());
        EXPECT_NEAR(*model.state().remainingSeconds(), 3600, 5);
    }
}

TEST(DebugClockTest, TheDemoDayIsPlacedAroundTheShiftedClock) {
    ManualScheduler scheduler;
    const Date shiftedNow = DemoCalendar::currentDate() + fortyDays;
    const auto provider = AppCoordinator::defaultProvider(QByteArrayLiteral("demo"), &scheduler,
                                                          [shiftedNow] { return shiftedNow; });
    QList<MeetingEvent> events;
    provider->events(shiftedNow - 86400, shiftedNow + 86400, {},
                     [&](std::expected<CalendarEvents, CalendarProviderError> answer) {
                         ASSERT_TRUE(answer.has_value());
                         events = answer->events;
                     });
    scheduler.runPosted();
    EXPECT_FALSE(events.isEmpty());
    for (const MeetingEvent& event : events) {
        EXPECT_LT(std::abs(event.start - shiftedNow), 86400) << event.id.toStdString();
    }
}
