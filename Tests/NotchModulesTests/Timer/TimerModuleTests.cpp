// The timer on virtual time: starts in every mode, the watch that notices the end, pomodoro
// cycles across a day change and a daylight-saving change, the day streak, the keep-awake session
// it owns, and what it answers the notch.

#include "NotchModules/Timer/TimerModule.h"

#include "AwakeKit/AwakeController.h"
#include "AwakeKit/PowerAssertionKind.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "TestSupport/TestSupport.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Passed explicitly wherever a test builds or reads a local time, so expected dates do not lean on
// the zone of the machine that runs them.
const QTimeZone berlin("Europe/Berlin");

// The wall time is read in Berlin, whatever the process's own zone is. Keep arguments out of 02:00
// to 02:59 on 29 March 2026, an hour that does not exist there.
Date at(int year, int month, int day, int hour, int minute, int second = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlin));
}

// The process's zone for the test's lifetime, so that local times read as in Berlin.
class LocalZone {
public:
    // Members are initialised before the body runs, so TZ already holds the new zone when tzset()
    // makes the C library read it again.
    explicit LocalZone(const char* zone)
        : m_guard("TZ", QByteArray(zone)) {
        ::tzset();
    }

private:
    // Its destructor is the whole point: it calls tzset() at a moment chosen by the member order
    // below, which a destructor body of LocalZone could not do, as that runs before any member is
    // destroyed.
    struct Retzset {
        ~Retzset() { ::tzset(); }
    };
    // Must stay declared before m_guard. Members are destroyed in reverse order, so the guard has
    // finished with TZ when tzset() runs; swapped, the C library would reread the variable too
    // early and keep Berlin for later tests.
    Retzset m_retzset;
    testsupport::EnvironmentGuard m_guard;
};

// Keeps the usage events in the order they were sent. Reading them with names() also empties the
// list, so each expectation covers just the stretch since the previous read, and a test can call
// names() for that effect alone.
class RecordingUsage final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        // The same lock covers the append here and the read with its clearing in names(), so an
        // event sent from another thread lands wholly in one batch or the next.
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // The names sent since the last call.
    QStringList names() {
        std::lock_guard lock(m_mutex);
        QStringList names;
        for (const UsageEvent event : m_events) {
            names << QString::fromLatin1(EnumCases<UsageEvent>::raw(event));
        }
        m_events.clear();
        return names;
    }

private:
    std::mutex m_mutex;
    std::vector<UsageEvent> m_events;
};

// The module on a manual scheduler whose clock is the wall clock from `origin`, plus a jump the
// test can add (a sleep the scheduler did not see, or a clock set by hand).
class TimerTest : public ::testing::Test {
protected:
    // The reporter is global to the process, so the previous one is kept and put back by the
    // destructor; otherwise later tests would go on sending to this fixture's recorder.
    TimerTest()
        : m_previous(Usage::reporter()) {
        Usage::setReporter(usage);
    }
    ~TimerTest() override { Usage::setReporter(m_previous); }

    // Advancing the scheduler moves this clock and the task deadlines together, while changing
    // jump moves the clock alone. Dates taken earlier from now() do not shift, so a jump makes a
    // countdown overdue with its watch still waiting.
    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow() + jump; }
    // Every module made here shares the fixture's scheduler, clock and, unless withAwake is false,
    // its keep-awake controller. Two modules alive at once therefore move on together with each
    // advance.
    std::unique_ptr<TimerModule> make(bool withAwake = true) {
        auto timer = std::make_unique<TimerModule>(
            scheduler, [this] { return now(); }, Calendar(berlin));
        if (withAwake) {
            timer->setAwake(awake);
        }
        return timer;
    }
    // Runs the watch's passes that are due now.
    void settle() { scheduler.advance(0); }

    LocalZone zone{"Europe/Berlin"};
    std::shared_ptr<RecordingUsage> usage = std::make_shared<RecordingUsage>();
    // A whole second on purpose. The watch wakes on whole seconds, so a countdown of whole minutes
    // from here is noticed exactly at its end and advance(60) is enough to finish one minute. With
    // a fraction it would be noticed up to a second late.
    Date origin = at(2026, 3, 10, 10, 0);
    TimeInterval jump = 0;
    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications running;
    // Declared after the scheduler, center and running applications it is built from, since
    // default initialisers run in declaration order. Its clock is now() as well, so a jump reaches
    // the controller and the timer alike.
    std::shared_ptr<AwakeController> awake = std::make_shared<AwakeController>(
        scheduler, [this] { return now(); }, powerAssertionFactory(center), running);

private:
    std::shared_ptr<UsageReporting> m_previous;
};

} // namespace

// MARK: the contract

TEST_F(TimerTest, AnswersTheContractAsTheTimer) {
    auto timer = make();
    EXPECT_EQ(timer->id(), u"timer"_s);
    EXPECT_EQ(timer->displayName(), u"Zamanlayıcı"_s);
    EXPECT_TRUE(timer->isEnabled());
    EXPECT_EQ(timer->expandedMaxWidth(), 300);
    EXPECT_EQ(timer->expandedOrder(), 40);
    EXPECT_EQ(timer->expandedPlacement(), NotchPlacement::band);
    EXPECT_EQ(timer->focusedSize(), QSizeF(880, 250));
    // Asserted before the dereference below: with an empty optional the test stops here and reads
    // nothing.
    ASSERT_TRUE(timer->toolDescriptor());
    EXPECT_EQ(*timer->toolDescriptor(),
              (NotchToolDescriptor{u"Zamanlayıcı"_s, u"timer"_s, NotchToolTint::accent, 10}));
    EXPECT_EQ(timer->toolMeta(), u"1 dk – 8 saat · bitiş saati"_s);
    EXPECT_FALSE(timer->glyph());
    EXPECT_FALSE(timer->pendingEvent());
    EXPECT_EQ(timer->selectedMinutes(), 25);
    EXPECT_EQ(timer->pomodoroPreset(), (PomodoroPreset{25, 5, 1}));
    EXPECT_TRUE(timer->keepsAwake());

    timer->start();
    ASSERT_TRUE(timer->glyph());
    EXPECT_EQ(*timer->glyph(),
              (NotchGlyph{u"timer"_s, NotchPriority::userInitiated, NotchGlyph::Side::trailing}));
    // Minutes only, counted upward, then the end time.
    scheduler.advance(25 * 60 - 130);
    EXPECT_EQ(timer->toolMeta(),
              u"3dk kaldı · "_s + QLocale().toString(QTime(10, 25), QLocale::ShortFormat));
    EXPECT_EQ(timer->remainingText(), u"3dk"_s);
    // Leaves 40 seconds. Under a minute the text changes its unit to seconds.
    scheduler.advance(90);
    EXPECT_EQ(timer->remainingText(), u"40sn"_s);
}

// MARK: starting

TEST_F(TimerTest, EachWayOfStartingEndsWhereItsModeSays) {
    // Durations are cut to whole minutes and then raised to at least one: 179 s gives 2 minutes,
    // 20 s gives 0 and so 1. NaN and minus infinity also end at the one-minute floor. A time at or
    // before now moves to the next day: 600 s ago becomes 86400 - 600 = 85800 s ahead.
    const struct {
        const char* name;
        std::function<void(TimerModule&)> start;
        TimeInterval runs;
        const char* usage;
    } cases[] = {
        {"selected minutes", [](TimerModule& t) { t.start(); }, 1500, "timer_started"},
        {"zero minutes", [](TimerModule& t) { t.startMinutes(0); }, 60, "timer_started"},
        {"negative minutes", [](TimerModule& t) { t.startMinutes(-5); }, 60, "timer_started"},
        {"seconds truncated", [](TimerModule& t) { t.startDuration(179); }, 120, "timer_started"},
        {"under a minute", [](TimerModule& t) { t.startDuration(20); }, 60, "timer_started"},
        {"not a number", [](TimerModule& t) { t.startDuration(std::nan("")); }, 60,
         "timer_started"},
        {"minus infinity",
         [](TimerModule& t) { t.startDuration(-std::numeric_limits<double>::infinity()); }, 60,
         "timer_started"},
        {"later today", [this](TimerModule& t) { t.startUntil(now() + 5000); }, 5000,
         "timer_started"},
        {"earlier: tomorrow", [this](TimerModule& t) { t.startUntil(now() - 600); }, 85800,
         "timer_started"},
        {"exactly now: tomorrow", [this](TimerModule& t) { t.startUntil(now()); }, 86400,
         "timer_started"},
        {"until without a time",
         [](TimerModule& t) {
             // The until mode is chosen but no time is set, so start() falls back on the selected
             // minutes: 7 * 60 = 420.
             t.setMode(TimerMode::until);
             t.setSelectedMinutes(7);
             t.start();
         },
         420, "timer_started"},
        {"pomodoro",
         [](TimerModule& t) {
             t.setMode(TimerMode::pomodoro);
             // The first end is that of the work phase alone, 50 * 60 = 3000, and not of the whole
             // cycle with its rest.
             t.setPomodoroPreset({50, 10, 1});
             t.start();
         },
         3000, "pomodoro_started"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto timer = make();
        each.start(*timer);
        ASSERT_TRUE(timer->endsAt());
        // Exact equality holds because the scheduler does not advance between the start and this
        // line, so both sides use the same now().
        EXPECT_EQ(*timer->endsAt() - now(), each.runs);
        EXPECT_TRUE(timer->isRunning());
        EXPECT_EQ(usage->names(), QStringList{QString::fromLatin1(each.usage)});
        timer->stop();
        // Drops the cancellation that stop() has just reported, so the next row sees its own start
        // event alone.
        usage->names();
    }
}

TEST_F(TimerTest, TheSelectionStepsAndProjectsWithoutTouchingTheRunningCountdown) {
    auto timer = make();
    const struct {
        std::int64_t from;
        std::int64_t by;
        std::int64_t to;
    } steps[] = {{55, 1, 60}, {60, 1, 75}, {5, -1, 1}, {1, -1, 1}, {60, -1, 45}, {25, 1, 30}};
    for (const auto& step : steps) {
        timer->setSelectedMinutes(step.from);
        timer->adjustSelection(step.by);
        EXPECT_EQ(timer->selectedMinutes(), step.to) << step.from << " by " << step.by;
    }

    timer->startMinutes(10);
    // Copied before the selection and the mode change, to show that neither moves the end of a
    // countdown already running.
    const Date end = *timer->endsAt();
    timer->setSelectedMinutes(90);
    timer->setMode(TimerMode::pomodoro);
    EXPECT_EQ(timer->endsAt(), end);
    // The projection follows the mode now selected, here the default 25-minute work phase, and
    // neither the running 10 minutes nor the 90 just chosen.
    EXPECT_EQ(timer->projectedEnd(), now() + 25 * 60);
    EXPECT_EQ(timer->selectedDurationMinutes(), 25);
    timer->setMode(TimerMode::until);
    EXPECT_EQ(timer->selectedDurationMinutes(), 90) << "no time chosen: the minutes rule";
    // 150 s is two and a half minutes and counts as 2; the 30 s below would count as 0 and is
    // raised to 1.
    timer->setUntilDate(now() + 150);
    EXPECT_EQ(timer->selectedDurationMinutes(), 2);
    timer->setUntilDate(now() + 30);
    EXPECT_EQ(timer->selectedDurationMinutes(), 1);
}

// MARK: the watch

TEST_F(TimerTest, TheWatchWakesAtWholeMinutesThenWholeSecondsAndNoticesTheEndOnTime) {
    // Half a second past a whole second, so every boundary is visible.
    origin = at(2026, 3, 10, 10, 0, 30) + 0.5;
    auto timer = make();
    timer->startDuration(150); // two minutes
    ASSERT_EQ(*timer->endsAt(), now() + 120);
    // Runs the first look, which start only scheduled. After it, the one pending task is the wait
    // up to the next boundary, and the loop begins recording there.
    settle();
    struct Wake {
        TimeInterval wait;
        TimeInterval tolerance;
    };
    std::vector<Wake> wakes;
    // The cap of 100 turns a watch that never ends into a failed check at the end instead of an
    // endless loop. The run needs 33 wakes: two long ones and 31 of one second.
    while (timer->isRunning() && wakes.size() < 100) {
        const auto pending = scheduler.pendingTasks();
        ASSERT_EQ(pending.size(), 1U) << "one watch at a time";
        // Read before advancing, because the task is gone once it has run. The deadline is on the
        // scheduler's monotonic clock, so the wait is the difference from monotonicNow() and not
        // from now().
        wakes.push_back({pending[0].deadline - scheduler.monotonicNow(), pending[0].tolerance});
        ASSERT_TRUE(scheduler.advanceToNext());
    }
    // 120 s left: to 10:01:00 (29.5 s), to 10:02:00 (60 s, 60.5 s left, still more than a
    // minute), then 10:02:01 (1 s, 59.5 left) and whole seconds until 10:02:31, the first
    // whole second at or after the end (10:02:30.5).
    ASSERT_GE(wakes.size(), 3U);
    EXPECT_DOUBLE_EQ(wakes[0].wait, 29.5);
    // A tenth of the wait: 2.95 s on 29.5 s, and below 6 s on 60 s.
    EXPECT_DOUBLE_EQ(wakes[0].tolerance, 2.95);
    EXPECT_DOUBLE_EQ(wakes[1].wait, 60);
    EXPECT_DOUBLE_EQ(wakes[1].tolerance, 6);
    // At 10:01:00 there are 90.5 s left and the watch still waits a full minute. At 10:02:00 there
    // are 30.5 s left, so from the third wake on it goes second by second.
    for (std::size_t i = 2; i < wakes.size(); ++i) {
        EXPECT_DOUBLE_EQ(wakes[i].wait, 1) << i;
    }
    EXPECT_TRUE(timer->isFinished());
    // The end was at 10:02:30.5, so it is noticed half a second late, at the first whole second
    // after it.
    EXPECT_EQ(now(), at(2026, 3, 10, 10, 2, 31));
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "no watch once finished";
}

TEST_F(TimerTest, ACountdownThatEndedWhileTheSchedulerSleptFinishesOnTheNextLook) {
    auto timer = make();
    timer->startMinutes(30);
    settle();
    // The machine slept an hour without the scheduler noticing; the wake makes it look again.
    jump = 3600;
    timer->recheck();
    // The end is already past by the clock, yet the timer still runs: finishing is a state that
    // the scheduled look sets, not a comparison made on each call.
    EXPECT_TRUE(timer->isRunning()) << "the look comes from the event loop";
    settle();
    EXPECT_TRUE(timer->isFinished());
    ASSERT_TRUE(timer->pendingEvent());
    EXPECT_EQ(*timer->pendingEvent(),
              (NotchEvent{u"timer.finished"_s, NotchPriority::userInitiated, std::nullopt}));
    EXPECT_EQ(usage->names(), (QStringList{u"timer_started"_s, u"timer_completed"_s}));

    // A look without a countdown does nothing.
    timer->stop();
    timer->recheck();
    settle();
    EXPECT_FALSE(timer->isFinished());
}

TEST_F(TimerTest, TheUntilTimeHoldsAcrossADaylightSavingNight) {
    // 2026-03-29: Berlin's clocks go from 02:00 to 03:00.
    origin = at(2026, 3, 29, 1, 30);
    auto timer = make();
    // Two hours later on the wall but one in real time, since 02:00 to 03:00 is skipped. An end
    // worked out from the clock face would fire an hour late.
    const Date wanted = at(2026, 3, 29, 3, 30);
    timer->startUntil(wanted);
    EXPECT_EQ(*timer->endsAt() - now(), 3600) << "one real hour";
    scheduler.advance(3599);
    EXPECT_TRUE(timer->isRunning());
    scheduler.advance(1);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(QDateTime(now().toQDateTime()).toTimeZone(berlin).time(), QTime(3, 30));
}

// MARK: stopping, finishing, extending

TEST_F(TimerTest, StopFinishAndExtendSendWhatTheUserDid) {
    auto timer = make();
    timer->startMinutes(10);
    timer->stop();
    EXPECT_EQ(usage->names(), (QStringList{u"timer_started"_s, u"timer_cancelled"_s}));
    EXPECT_FALSE(timer->endsAt());
    EXPECT_FALSE(timer->glyph());

    timer->startMinutes(1);
    scheduler.advance(60);
    ASSERT_TRUE(timer->isFinished());
    EXPECT_FALSE(timer->glyph());
    EXPECT_EQ(timer->endsAt(), now()) << "the past end stays";
    // Stopping a finished countdown only puts it away. The list below has the completion but no
    // timer_cancelled, unlike the stop of a running one above.
    timer->stop(); // "Tamam"
    EXPECT_EQ(usage->names(), (QStringList{u"timer_started"_s, u"timer_completed"_s}));
    EXPECT_FALSE(timer->pendingEvent());

    // "+5 dk" two minutes after the end: three minutes to run, the band goes.
    timer->startMinutes(1);
    scheduler.advance(60);
    const Date end = *timer->endsAt();
    scheduler.advance(120);
    // The five minutes are added to the old end, not to now: 300 s minus the 120 s already gone
    // leaves 180 s to run.
    timer->addMinutes(5);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_FALSE(timer->pendingEvent());
    EXPECT_EQ(*timer->endsAt(), end + 300);
    EXPECT_EQ(timer->remaining(), 180);
    EXPECT_TRUE(awake->isActive()) << "the session is taken again";
    // Empties the list, so the later check sees two completions: the one after the 180 s and the
    // one that follows the next extension.
    usage->names();
    // Six minutes after that end, "+5 dk" finishes again at once.
    scheduler.advance(180 + 360);
    ASSERT_TRUE(timer->isFinished());
    timer->addMinutes(5);
    // The event goes at once with the extension, and the second finish comes only from the look
    // that settle() runs. Between the two the timer is neither finished nor showing an event.
    EXPECT_FALSE(timer->pendingEvent());
    settle();
    EXPECT_TRUE(timer->isFinished());
    EXPECT_TRUE(timer->pendingEvent());
    EXPECT_EQ(usage->names(), (QStringList{u"timer_completed"_s, u"timer_completed"_s}));

    // Without a countdown, "+5 dk" starts five minutes.
    timer->stop();
    timer->addMinutes(5);
    EXPECT_EQ(timer->mode(), TimerMode::duration);
    EXPECT_EQ(timer->selectedMinutes(), 5);
    EXPECT_EQ(timer->remaining(), 300);

    // Switched off while running: stopped, reported, the session ended.
    usage->names();
    timer->deactivate();
    EXPECT_FALSE(timer->endsAt());
    EXPECT_FALSE(awake->isActive());
    EXPECT_EQ(usage->names(), QStringList{u"timer_cancelled"_s});
}

// MARK: pomodoro

TEST_F(TimerTest, PomodoroCyclesRunEveryWorkAndRestPhaseAndFinishOnce) {
    const struct {
        PomodoroPreset preset;
        int phases;
    } cases[] = {{{25, 5, 1}, 2}, {{25, 5, 4}, 8}, {{50, 10, 1}, 2}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.preset.id().toStdString());
        auto timer = make();
        timer->setMode(TimerMode::pomodoro);
        timer->setPomodoroPreset(each.preset);
        timer->start();
        int phases = 0;
        QStringList seen;
        while (timer->isRunning()) {
            ASSERT_TRUE(timer->pomodoro());
            const PomodoroState state = *timer->pomodoro();
            seen << QStringLiteral("%1%2")
                        .arg(state.phase == PomodoroState::Phase::work ? u"w"_s : u"r"_s)
                        .arg(state.round);
            // Each phase starts with its full length, which shows that the next one begins exactly
            // where the previous ended and loses no time between them.
            EXPECT_EQ(timer->remaining(), state.minutes() * 60.0);
            EXPECT_FALSE(timer->pendingEvent()) << "phase changes raise nothing";
            EXPECT_TRUE(awake->isActive());
            scheduler.advance(state.minutes() * 60.0);
            ++phases;
        }
        EXPECT_EQ(phases, each.phases);
        EXPECT_EQ(seen.first(), u"w1"_s);
        // The cycle closes with the rest of its last round and not with that round's work.
        EXPECT_EQ(seen.last(), QStringLiteral("r%1").arg(each.preset.rounds));
        EXPECT_TRUE(timer->isFinished());
        EXPECT_FALSE(timer->pomodoro());
        EXPECT_TRUE(timer->pendingEvent());
        EXPECT_FALSE(awake->isActive());
        EXPECT_EQ(timer->roundsToday(), each.preset.rounds);
        QStringList expected{u"pomodoro_started"_s};
        // A round is reported when its work phase ends, so there is one event per round and none
        // for the rests; the completion follows once, after the last rest.
        for (std::int64_t round = 0; round < each.preset.rounds; ++round) {
            expected << u"pomodoro_round_finished"_s;
        }
        expected << u"timer_completed"_s;
        EXPECT_EQ(usage->names(), expected);
        timer->stop();
    }
}

TEST_F(TimerTest, TheStreakCountsDaysAcrossMidnightAndTheDaylightSavingNight) {
    // Work rounds of 25 minutes with 5 of rest, four rounds, starting late on 27 March: the
    // rounds end on the 27th, the 28th, and across the night of the clock change.
    const struct {
        const char* name;
        Date start;
        std::int64_t storedStreak;
        std::optional<Date> storedDay;
        // After each finished work round: the streak and the local day it belongs to.
        std::vector<std::pair<std::int64_t, QDate>> rounds;
    } cases[] = {
        {"first ever, across midnight",
         at(2026, 3, 27, 23, 10),
         0,
         std::nullopt,
         {{1, QDate(2026, 3, 27)},
          {2, QDate(2026, 3, 28)},
          {2, QDate(2026, 3, 28)},
          {2, QDate(2026, 3, 28)}}},
        {"yesterday's streak goes on",
         at(2026, 3, 28, 9, 0),
         5,
         at(2026, 3, 27, 0, 0),
         {{6, QDate(2026, 3, 28)},
          {6, QDate(2026, 3, 28)},
          {6, QDate(2026, 3, 28)},
          {6, QDate(2026, 3, 28)}}},
        {"a two-day gap starts over",
         at(2026, 3, 28, 9, 0),
         5,
         at(2026, 3, 26, 0, 0),
         {{1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)}}},
        {"across the short night",
         at(2026, 3, 28, 23, 10),
         3,
         at(2026, 3, 28, 0, 0),
         {{3, QDate(2026, 3, 28)},
          {4, QDate(2026, 3, 29)},
          {4, QDate(2026, 3, 29)},
          {4, QDate(2026, 3, 29)}}},
        {"a stored zero on the same day counts as one",
         at(2026, 3, 28, 9, 0),
         0,
         at(2026, 3, 28, 0, 0),
         {{1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)},
          {1, QDate(2026, 3, 28)}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh scheduler and clock for each row, because the rows start on different dates. The
        // timer is declared after both and so destroyed before the locals its clock refers to.
        ManualScheduler local;
        const Date start = each.start;
        auto timer = std::make_unique<TimerModule>(
            local, [&] { return start + local.monotonicNow(); }, Calendar(berlin));
        // Restored before the start, so that the first finished round is weighed against the
        // stored day.
        timer->restoreStreak(each.storedStreak, each.storedDay);
        std::vector<std::pair<std::int64_t, Date>> reported;
        timer->setOnStreakChanged(
            [&](std::int64_t streak, Date day) { reported.emplace_back(streak, day); });
        timer->setMode(TimerMode::pomodoro);
        timer->setPomodoroPreset({25, 5, 4});
        timer->start();
        // Four rounds of 25 + 5 minutes in one advance, 7200 s. The scheduler runs the watches on
        // the way, so each round is dated by its own end and not by the final time.
        local.advance(4 * 30 * 60);
        EXPECT_TRUE(timer->isFinished());
        ASSERT_EQ(reported.size(), each.rounds.size()) << "every work round is reported";
        for (std::size_t i = 0; i < reported.size(); ++i) {
            EXPECT_EQ(reported[i].first, each.rounds[i].first) << "round " << i + 1;
            // The reported day is the local midnight that opens it, taken from the calendar with
            // its zone. A midnight in another zone would be a different instant and fail here.
            const Date dayStart = Date::fromQDateTime(each.rounds[i].second.startOfDay(berlin));
            EXPECT_EQ(reported[i].second, dayStart) << "round " << i + 1;
        }
        EXPECT_EQ(timer->streak(), reported.back().first);
        EXPECT_EQ(timer->lastPomodoroDay(), reported.back().second);
        EXPECT_EQ(timer->roundsToday(), 4) << "not reset at midnight";
    }
}

// MARK: keep-awake

TEST_F(TimerTest, TheTimerEndsOnlyTheKeepAwakeSessionItStarted) {
    // The user's hour is replaced by the timer's open-ended session, which its end removes.
    auto timer = make();
    awake->start(AwakeSessionKind::duration(3600), AwakeOptions::defaultValue(), u"1 saat"_s);
    timer->startMinutes(5);
    EXPECT_EQ(awake->kind(), AwakeSessionKind::indefinite());
    // The reason tells whose session is running, and the later checks rely on it, since a session
    // being active says nothing about who started it.
    EXPECT_EQ(awake->reason(), u"Zamanlayıcı"_s);
    EXPECT_TRUE(timer->isHoldingAwake());
    scheduler.advance(300);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_FALSE(awake->isActive());
    EXPECT_FALSE(timer->isHoldingAwake());

    // A session the user starts during the countdown survives its end, its stop and its
    // switching off, and is not taken over by the next pomodoro phase.
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"finish", [&] { scheduler.advance(600); }},
        {"stop", [&] { timer->stop(); }},
        {"deactivate", [&] { timer->deactivate(); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Puts away whatever the previous pass left, finished or switched off, so that each one
        // starts from an idle timer.
        timer->stop();
        timer->startMinutes(10);
        ASSERT_TRUE(timer->isHoldingAwake());
        scheduler.advance(60);
        awake->start(AwakeSessionKind::duration(7200), AwakeOptions::defaultValue(), u"2 saat"_s);
        ending.end();
        EXPECT_TRUE(awake->isActive());
        EXPECT_EQ(awake->reason(), u"2 saat"_s);
        EXPECT_FALSE(timer->isHoldingAwake());
        // Ends the user's session by hand, because the timer rightly left it alone and the next
        // pass must begin without one.
        awake->stop();
    }

    timer->stop();
    timer->setMode(TimerMode::pomodoro);
    timer->start();
    scheduler.advance(60);
    // Open-ended like the timer's own session, so the kind could not tell the two apart and the
    // reason is compared instead.
    awake->start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"Süresiz"_s);
    // 60 + 1500 s puts the test one minute into the rest, past the phase change where a session
    // would be taken again.
    scheduler.advance(25 * 60);
    ASSERT_EQ(timer->pomodoro()->phase, PomodoroState::Phase::rest);
    EXPECT_EQ(awake->reason(), u"Süresiz"_s) << "a held session is not taken again";
    scheduler.advance(5 * 60);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(awake->reason(), u"Süresiz"_s);
}

TEST_F(TimerTest, KeepAwakeFollowsTheSwitchAtEachStartAndNeedsAController) {
    auto timer = make();
    timer->setKeepsAwake(false);
    timer->setMode(TimerMode::pomodoro);
    timer->start();
    EXPECT_FALSE(awake->isActive());
    // Switched on mid-cycle: taken at the next phase, and kept when switched off again.
    timer->setKeepsAwake(true);
    // The switch is read when a phase starts, so turning it on does not act on the phase already
    // running.
    EXPECT_FALSE(awake->isActive());
    scheduler.advance(25 * 60);
    EXPECT_TRUE(awake->isActive());
    timer->setKeepsAwake(false);
    // Switching off does not end a session already taken either; it lasts until the cycle
    // finishes.
    EXPECT_TRUE(awake->isActive());
    scheduler.advance(5 * 60);
    EXPECT_FALSE(awake->isActive());

    auto alone = make(false);
    alone->startMinutes(1);
    EXPECT_FALSE(alone->isHoldingAwake());
    scheduler.advance(60);
    EXPECT_TRUE(alone->isFinished());

    // A controller that holds nothing stays idle; the module still ends its turn cleanly.
    QSet<QString> everyType;
    for (const PowerAssertionKind kind : EnumCases<PowerAssertionKind>::all) {
        everyType.insert(ioKitType(kind));
    }
    // With every assertion type refused, the controller cannot become active, however it is asked.
    center.setRefusedTypes(everyType);
    timer->setKeepsAwake(true);
    timer->startMinutes(1);
    EXPECT_FALSE(awake->isActive());
    // Holding records that the timer asked for a session, not that the machine is kept awake. That
    // is why it is true beside an idle controller and still has to be cleared at the end.
    EXPECT_TRUE(timer->isHoldingAwake());
    scheduler.advance(60);
    EXPECT_FALSE(timer->isHoldingAwake());
}

// MARK: the end on the desktop

namespace {

// The desktop as the timer reaches it: the notices posted, each with its answer, and the
// identifiers withdrawn.
struct RecordingDesktop {
    void wire(TimerModule& timer) {
        timer.setNotices(
            [this](const DesktopNotice& notice, std::function<void()> onAnswered) {
                posted.push_back(notice);
                answers.push_back(std::move(onAnswered));
            },
            [this](const QString& identifier) { withdrawn.append(identifier); });
    }
    std::vector<DesktopNotice> posted;
    std::vector<std::function<void()>> answers;
    QStringList withdrawn;
};

} // namespace

TEST_F(TimerTest, TheEndStaysUntilAnsweredAndIsToldOnTheDesktop) {
    // Written out here, while the next test uses the module's constant, so a changed identifier
    // shows up as a failure.
    const QString identifier = u"orvel.timer.finished"_s;
    // The body says keep-awake ended only when the countdown's own session held the machine.
    const struct {
        const char* name;
        bool withAwake;
        bool keepsAwake;
        std::function<void()> duringCountdown;
        QString body;
    } cases[] = {
        {"its own session", true, true, [] {}, u"Uyanık tutma da sona erdi"_s},
        {"keep-awake switched off", true, false, [] {}, QString()},
        {"no keep-awake controller", false, true, [] {}, QString()},
        {"the user's own session took over", true, true,
         [&] {
             // Replaces the timer's session halfway through. The timer no longer holds one at its
             // end, so the body must not claim that keeping awake is over.
             awake->start(AwakeSessionKind::duration(7200), AwakeOptions::defaultValue(),
                          u"2 saat"_s);
         },
         QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto timer = make(each.withAwake);
        RecordingDesktop desktop;
        desktop.wire(*timer);
        timer->setKeepsAwake(each.keepsAwake);
        timer->startMinutes(1);
        scheduler.advance(30);
        each.duringCountdown();
        EXPECT_TRUE(desktop.posted.empty()) << "nothing while it runs";
        scheduler.advance(30);
        ASSERT_TRUE(timer->isFinished());
        ASSERT_EQ(desktop.posted.size(), 1U);
        EXPECT_EQ(desktop.posted[0],
                  (DesktopNotice{identifier, u"Zamanlayıcı bitti"_s, each.body}));
        EXPECT_TRUE(timer->isNoticePosted());

        // Hours later the event is still there: it has no time of its own.
        scheduler.advance(3 * 3600);
        ASSERT_TRUE(timer->pendingEvent());
        EXPECT_EQ(*timer->pendingEvent(),
                  (NotchEvent{u"timer.finished"_s, NotchPriority::userInitiated, std::nullopt}));
        EXPECT_TRUE(desktop.withdrawn.isEmpty());
        timer->stop(); // "Tamam" in the notch
        EXPECT_EQ(desktop.withdrawn, QStringList{identifier});
        EXPECT_FALSE(timer->isNoticePosted());
        // Leaves the controller idle for the next row, including the one where the user's own
        // session took over.
        awake->stop();
    }
}

TEST_F(TimerTest, AnsweringEitherTheNoticeOrTheEventAnswersBoth) {
    auto timer = make();
    RecordingDesktop desktop;
    desktop.wire(*timer);
    const QString identifier = QString::fromLatin1(TimerModule::finishedNoticeIdentifier);

    // Answered on the desktop: the event goes, and nothing is withdrawn that is already gone.
    timer->startMinutes(1);
    scheduler.advance(60);
    ASSERT_EQ(desktop.answers.size(), 1U);
    desktop.answers[0]();
    EXPECT_FALSE(timer->pendingEvent());
    EXPECT_FALSE(timer->isFinished());
    EXPECT_FALSE(timer->endsAt());
    EXPECT_TRUE(desktop.withdrawn.isEmpty());
    // An answer can arrive again after its notice is settled; by then there is no finished
    // countdown for it to act on.
    desktop.answers[0]();
    EXPECT_FALSE(timer->isRunning()) << "a second answer changes nothing";

    // "+5 dk" in the notch, and switching the module off, withdraw the notice.
    const struct {
        const char* name;
        std::function<void()> answer;
        // Whether the answer leaves a countdown running. All three withdraw the notice, but only
        // the first two go on counting.
        bool runs;
    } answers[] = {
        {"+5 dk", [&] { timer->addMinutes(5); }, true},
        {"a new start", [&] { timer->startMinutes(10); }, true},
        {"switched off", [&] { timer->deactivate(); }, false},
    };
    for (const auto& each : answers) {
        SCOPED_TRACE(each.name);
        timer->stop();
        // After the stop, so the list then holds just what this row's answer withdraws and nothing
        // from the row before.
        desktop.withdrawn.clear();
        timer->startMinutes(1);
        scheduler.advance(60);
        ASSERT_TRUE(timer->isNoticePosted());
        // Adding five minutes right at the end gives 300 s to run, so this answer restarts the
        // countdown and does not finish it again at once.
        each.answer();
        EXPECT_FALSE(timer->pendingEvent());
        EXPECT_EQ(desktop.withdrawn, QStringList{identifier});
        EXPECT_EQ(timer->isRunning(), each.runs);
    }

    // A stop with no notice out withdraws nothing; a pomodoro tells only the end of its cycle.
    timer->stop();
    desktop.withdrawn.clear();
    desktop.posted.clear();
    timer->stop();
    EXPECT_TRUE(desktop.withdrawn.isEmpty());
    timer->setPomodoroPreset(PomodoroPreset{25, 5, 2});
    timer->setMode(TimerMode::pomodoro);
    timer->start();
    // Stops at the end of the second work phase, 55 minutes in, with only the last rest to go.
    // Three phase changes have passed by then and none may post a notice.
    scheduler.advance((25 + 5 + 25) * 60);
    EXPECT_TRUE(desktop.posted.empty()) << "work, rest and work again run on silently";
    scheduler.advance(5 * 60);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(desktop.posted.size(), 1U);

    // Without the desktop wired, the event alone waits.
    auto alone = make();
    alone->startMinutes(1);
    scheduler.advance(60);
    EXPECT_TRUE(alone->pendingEvent());
    EXPECT_FALSE(alone->isNoticePosted());
}
