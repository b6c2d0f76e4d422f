/*
 * Pins the timer arithmetic: mode names, preset labels, minute steps, end instants, pomodoro
 * phases and day streaks. Each current time is passed in as an argument, either as plain seconds
 * or built by wallClock from a local time in a named zone, so the expected values do not shift
 * with the machine's clock or its own zone. The calendar tests do need the system's time zone data
 * for the zones they name.
 */
#include "OrvelCore/TimerPlan.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using Phase = PomodoroState::Phase;

namespace {
// Gives the instant at which clocks in the zone show this time, with seconds at zero. The times
// used here avoid the hours that a clock change skips or repeats.
Date wallClock(const QTimeZone& zone, int year, int month, int day, int hour, int minute) {
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}
} // namespace

TEST(TimerPlan, ModesAndPresets) {
    EXPECT_EQ(allCases<TimerMode>().size(), 3U);
    EXPECT_EQ(fromRaw<TimerMode>(u"until"), TimerMode::until);
    // Raw names match by exact case.
    EXPECT_EQ(fromRaw<TimerMode>(u"Until"), std::nullopt);
    EXPECT_EQ(title(TimerMode::until), u"Bitiş saati"_s);
    EXPECT_EQ(explanation(TimerMode::pomodoro), u"Tur bitince mola kendiliğinden başlar."_s);
    EXPECT_EQ(timerDurationPresets.front(), 1);
    EXPECT_EQ(timerDurationPresets.back(), 480);

    const QStringList ids{u"25-5-1"_s, u"50-10-1"_s, u"90-20-1"_s, u"25-5-4"_s, u"25-5-6"_s};
    const QStringList titles{u"25/5"_s, u"50/10"_s, u"90/20"_s, u"4 tur · 2 sa"_s,
                             u"6 tur · 3 sa"_s};
    // The loop is bounded by the presets and at() needs a valid index, so both lists must hold an
    // entry for each preset, in the same order.
    for (std::size_t index = 0; index < pomodoroPresets.size(); ++index) {
        EXPECT_EQ(pomodoroPresets[index].id(), ids.at(qsizetype(index)));
        EXPECT_EQ(pomodoroPresets[index].title(), titles.at(qsizetype(index)));
    }
    // 2 × (10 + 5) = 30 minutes: the break after the last round counts too, and a zero hour is
    // still written. Zero minutes are left out, as in "2 sa" for 4 × 30.
    EXPECT_EQ((PomodoroPreset{10, 5, 2}).title(), u"2 tur · 0 sa 30 dk"_s);
    EXPECT_EQ((PomodoroPreset{50, 15, 3}).title(), u"3 tur · 3 sa 15 dk"_s);
}

TEST(TimerPlan, StepsFollowTheCurrentMinutes) {
    struct Case {
        std::int64_t minutes;
        std::int64_t by;
        std::int64_t expected;
    };
    // Below 60 a step is 5 minutes, from 60 on it is 15, judged by the value before the step: 59
    // goes to 64, while 60 goes down to 45. Results are held at 1 or more (5 − 5 gives 1), the top
    // preset of 480 is no limit, and the largest integer stays put instead of overflowing.
    const Case cases[] = {
        {55, 1, 60},
        {60, 1, 75},
        {60, -1, 45},
        {59, 1, 64},
        {5, -1, 1},
        {1, -1, 1},
        {3, -1, 1},
        {480, 1, 495},
        {0, 0, 1},
        {std::numeric_limits<std::int64_t>::max(), 1, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& c : cases) {
        EXPECT_EQ(timerStep(c.minutes, c.by), c.expected) << c.minutes << " by " << c.by;
    }
}

TEST(TimerPlan, EndsByMode) {
    const Date now(10000);
    const PomodoroPreset fifty{50, 10, 1};
    // Zero or negative minutes count as one minute, hence 60 seconds.
    EXPECT_EQ(timerEnd(TimerMode::duration, 0, std::nullopt, fifty, now), now + 60);
    EXPECT_EQ(timerEnd(TimerMode::duration, -5, std::nullopt, fifty, now), now + 60);
    // Duration mode ignores the chosen end time: 25 × 60 = 1500.
    EXPECT_EQ(timerEnd(TimerMode::duration, 25, Date(99999), fifty, now), now + 1500);
    // Without a chosen end time, this mode falls back to the minutes.
    EXPECT_EQ(timerEnd(TimerMode::until, 25, std::nullopt, fifty, now), now + 1500);
    // Pomodoro takes the preset's 50 work minutes and ignores both other inputs.
    EXPECT_EQ(timerEnd(TimerMode::pomodoro, 5, Date(99999), fifty, now), now + 3000);
    // The one-minute floor does not apply to a preset's work minutes, so the end equals now.
    EXPECT_EQ(timerEnd(TimerMode::pomodoro, 5, std::nullopt, PomodoroPreset{0, 5, 1}, now), now);

    EXPECT_EQ(timerEnd(TimerMode::until, 1, now + 3600, fifty, now), now + 3600);
    // An end equal to now already counts as passed and moves on by a day.
    EXPECT_EQ(timerEnd(TimerMode::until, 1, now, fifty, now), now + 86400);
    EXPECT_EQ(timerEnd(TimerMode::until, 1, now - 3600, fifty, now), now - 3600 + 86400);
    // Added once only: two days back stays in the past.
    EXPECT_EQ(timerEnd(TimerMode::until, 1, now - 2 * 86400, fifty, now), now - 86400);
}

TEST(TimerPlan, UntilAddsADayOfSecondsEvenAcrossAClockChange) {
    // Berlin springs forward in the night to 2024-03-31: 08:00 on the 30th plus 86,400 seconds is
    // 09:00 on the 31st by the wall clock. The end is kept as seconds on purpose.
    const QTimeZone berlin("Europe/Berlin");
    const Date eight = wallClock(berlin, 2024, 3, 30, 8, 0);
    const Date nine = wallClock(berlin, 2024, 3, 30, 9, 0);
    // With now at 09:00 the chosen 08:00 is an hour past, which triggers the added day.
    const Date end = timerEnd(TimerMode::until, 1, eight, pomodoroPresets[0], nine);
    EXPECT_EQ(end, eight + 86400);
    EXPECT_EQ(end.toQDateTime().toTimeZone(berlin).time(), QTime(9, 0));
}

TEST(TimerPlan, PomodoroPhasesAdvance) {
    const PomodoroPreset single{25, 5, 1};
    const PomodoroState start{Phase::work, 1, single};
    EXPECT_EQ(start.minutes(), 25);
    // Work is followed by rest in the same round; only leaving rest raises the round number.
    const auto rest = pomodoroAdvance(start);
    EXPECT_EQ(rest, (PomodoroState{Phase::rest, 1, single}));
    EXPECT_EQ(rest.minutes(), 5);
    EXPECT_FALSE(rest.isFinished());
    const auto next = pomodoroAdvance(rest);
    EXPECT_EQ(next, (PomodoroState{Phase::work, 2, single}));
    // Round 2 is beyond the preset's single round, so the state is finished even though its phase
    // reads work.
    EXPECT_TRUE(next.isFinished());
    EXPECT_NE(qHash(start), qHash(rest));
}

TEST(TimerPlan, StreaksCountCalendarDays) {
    const QTimeZone istanbul("Europe/Istanbul");
    const Date today = wallClock(istanbul, 2024, 6, 3, 15, 0);
    const Date startOfToday = wallClock(istanbul, 2024, 6, 3, 0, 0);
    struct Case {
        std::int64_t current;
        std::optional<Date> lastDay;
        std::int64_t expected;
        const char* what;
    };
    // The same calendar day keeps the streak but lifts 0 to 1. The day before adds one to at least
    // 1, so 0 becomes 2. A longer gap, a future day, no day or an invalid one restarts at 1.
    const Case cases[] = {
        {5, std::nullopt, 1, "no last day"},
        {3, wallClock(istanbul, 2024, 6, 3, 8, 0), 3, "earlier today"},
        {0, wallClock(istanbul, 2024, 6, 3, 8, 0), 1, "earlier today from 0"},
        {3, wallClock(istanbul, 2024, 6, 2, 23, 59), 4, "yesterday"},
        {0, wallClock(istanbul, 2024, 6, 2, 0, 0), 2, "yesterday from 0"},
        {3, wallClock(istanbul, 2024, 5, 31, 12, 0), 1, "three days ago"},
        {3, wallClock(istanbul, 2024, 6, 4, 9, 0), 1, "in the future"},
        {3, Date(std::nan("")), 1, "a last day that is no date"},
    };
    for (const auto& c : cases) {
        const auto result = pomodoroStreak(c.current, c.lastDay, today, istanbul);
        EXPECT_EQ(result.streak, c.expected) << c.what;
        EXPECT_EQ(result.day, startOfToday) << c.what;
    }
}

TEST(TimerPlan, StreakDaysAreCalendarDaysAcrossDaylightSaving) {
    // The 23-hour day of 2024-03-31 in Berlin still counts as one day.
    const QTimeZone berlin("Europe/Berlin");
    // Only 22 hours 40 minutes pass between these instants, so dividing elapsed seconds by 86,400
    // would find no new day and leave the streak at 2.
    const auto result = pomodoroStreak(2, wallClock(berlin, 2024, 3, 31, 0, 30),
                                       wallClock(berlin, 2024, 4, 1, 0, 10), berlin);
    EXPECT_EQ(result.streak, 3);
    EXPECT_EQ(result.day, wallClock(berlin, 2024, 4, 1, 0, 0));
    // In New York the same instants fall on the 30th and the 31st... of March, a day apart too,
    // but an instant late on the 31st in Berlin is still the 31st in New York.
    const QTimeZone newYork("America/New_York");
    // 21 hours apart but on one local date, so the streak stays as it is.
    const auto sameDay = pomodoroStreak(2, wallClock(newYork, 2024, 3, 31, 1, 0),
                                        wallClock(newYork, 2024, 3, 31, 22, 0), newYork);
    EXPECT_EQ(sameDay.streak, 2);
}
