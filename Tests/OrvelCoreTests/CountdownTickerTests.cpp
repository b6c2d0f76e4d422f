/*
 * Checks when a countdown ticker fires, with a hand-driven scheduler in place of real waiting. A
 * test picks a wall-clock start with startClockAt, builds the ticker on clock() and moves time
 * with scheduler.advance; the clock is the origin plus the scheduler's monotonic time, so both
 * move together. recordTick stores the clock reading of a tick, which lets tests compare instants,
 * while pendingTasks exposes the deadline and tolerance the ticker asked for. The first callback
 * given to start supplies the seconds left, and that value decides between minute boundaries,
 * one-second steps and a plain interval.
 */
#include "MeetingFixtures.h"

#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/CountdownTicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvel;
using testsupport::at;

namespace {

// Virtual time: the ticker's clock follows the manual scheduler from a chosen wall-clock instant.
class CountdownTickerTest : public ::testing::Test {
protected:
    // The origin stands for monotonic time zero, so set it before the scheduler advances; set
    // later, now() would already lie past the chosen instant.
    void startClockAt(const char* iso) { m_origin = at(iso); }
    Date now() const { return m_origin + scheduler.monotonicNow(); }
    // The closure reads the time on each call through the fixture pointer, so it is valid only
    // while the fixture lives.
    CountdownTicker::Clock clock() {
        return [this] { return now(); };
    }
    std::function<void()> recordTick() {
        return [this] { ticks.push_back(now()); };
    }

    ManualScheduler scheduler;
    std::vector<Date> ticks;

private:
    Date m_origin;
};

} // namespace

TEST_F(CountdownTickerTest, FirstMinuteBoundaryWithToleranceAndNoTickAtStart) {
    startClockAt("2026-03-02T12:00:30.400");
    CountdownTicker ticker(scheduler, clock());
    ticker.start([] { return 3600.0; }, 60, recordTick());

    EXPECT_TRUE(ticks.empty());
    const auto pending = scheduler.pendingTasks();
    ASSERT_EQ(pending.size(), 1U);
    // 12:00:30.400 is 29.6 s short of 12:01:00, and the tolerance is a tenth of that wait, 2.96 s.
    EXPECT_NEAR(pending[0].deadline, 29.6, 1e-6);
    EXPECT_NEAR(pending[0].tolerance, 2.96, 0.0011);

    scheduler.advance(29.5);
    EXPECT_TRUE(ticks.empty());
    // 29.5 + 0.2 = 29.7 s passes the 29.6 s deadline, yet the tick must read 12:01:00: advance has
    // to run a task with the time standing at its deadline, not at the end of the step.
    scheduler.advance(0.2);
    ASSERT_EQ(ticks.size(), 1U);
    EXPECT_NEAR(ticks[0].since(at("2026-03-02T12:01:00")), 0, 1e-6);

    // Then on every whole minute.
    scheduler.advance(120);
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_NEAR(ticks[2].since(at("2026-03-02T12:03:00")), 0, 1e-6);
    EXPECT_NEAR(scheduler.pendingTasks()[0].tolerance, 6.0, 0.0011);
}

TEST_F(CountdownTickerTest, SwitchesToSecondsWhenTheMeetingDrawsNear) {
    startClockAt("2026-03-02T12:00:00");
    const Date start = at("2026-03-02T12:02:00");
    CountdownTicker ticker(scheduler, clock());
    ticker.start([&] { return start - now(); }, 60, recordTick());

    scheduler.advance(60); // 12:01:00, 60 s left: the threshold is inclusive
    ASSERT_EQ(ticks.size(), 1U);
    const auto pending = scheduler.pendingTasks();
    ASSERT_EQ(pending.size(), 1U);
    // Deadlines are monotonic times, so the current reading is subtracted to get the wait itself:
    // one second, again with a tenth of it as tolerance.
    EXPECT_NEAR(pending[0].deadline - scheduler.monotonicNow(), 1.0, 1e-6);
    EXPECT_NEAR(pending[0].tolerance, 0.1, 1e-9);

    scheduler.advance(5);
    EXPECT_EQ(ticks.size(), 6U);
}

TEST_F(CountdownTickerTest, NothingFollowedTicksEverySixtySecondsFromStart) {
    startClockAt("2026-03-02T12:00:17.250");
    CountdownTicker ticker(scheduler, clock());
    // Zero seconds left selects the plain interval, counted from the start instead of aligned to
    // whole minutes.
    ticker.start([] { return 0.0; }, 60, recordTick());
    scheduler.advance(180);
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_NEAR(ticks[0].since(at("2026-03-02T12:01:17.250")), 0, 1e-6);
    EXPECT_NEAR(ticks[2].since(at("2026-03-02T12:03:17.250")), 0, 1e-6);
}

TEST_F(CountdownTickerTest, SecondStartReplacesTheLoop) {
    startClockAt("2026-03-02T12:00:30");
    CountdownTicker ticker(scheduler, clock());
    int firstLoop = 0;
    int secondLoop = 0;
    ticker.start([] { return 3600.0; }, 60, [&] { ++firstLoop; });
    ticker.start([] { return 3600.0; }, 60, [&] { ++secondLoop; });
    EXPECT_EQ(scheduler.pendingCount(), 1U);
    // 300 s from 12:00:30 cross the five boundaries 12:01 to 12:05; a surviving first loop would
    // count them as well.
    scheduler.advance(300);
    EXPECT_EQ(firstLoop, 0);
    EXPECT_EQ(secondLoop, 5);
}

TEST_F(CountdownTickerTest, SilentAfterStopAndStopWithoutStartIsHarmless) {
    startClockAt("2026-03-02T12:00:30");
    CountdownTicker ticker(scheduler, clock());
    ticker.stop();
    EXPECT_FALSE(ticker.isRunning());
    ticker.start([] { return 3600.0; }, 60, recordTick());
    EXPECT_TRUE(ticker.isRunning());
    // The boundary lies exactly 30 s ahead, so a task due at the very end of an advance must run
    // too.
    scheduler.advance(30);
    EXPECT_EQ(ticks.size(), 1U);
    ticker.stop();
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    scheduler.advance(600);
    EXPECT_EQ(ticks.size(), 1U);
}

TEST_F(CountdownTickerTest, TickMayStopRestartOrDestroyTheTicker) {
    startClockAt("2026-03-02T12:00:00");
    // Held by pointer so that a tick can destroy the ticker from inside its own callback.
    auto ticker = std::make_unique<CountdownTicker>(scheduler, clock());
    int stopping = 0;
    ticker->start([] { return 0.0; }, 60,
                  [&] {
                      ++stopping;
                      // The loop must notice the stop once the callback returns; if it rescheduled
                      // regardless, 600 s would give ten ticks.
                      ticker->stop();
                  });
    scheduler.advance(600);
    EXPECT_EQ(stopping, 1);

    int restarted = 0;
    int replacement = 0;
    ticker->start([] { return 0.0; }, 60,
                  [&] {
                      ++restarted;
                      ticker->start([] { return 0.0; }, 60, [&] { ++replacement; });
                  });
    scheduler.advance(60);
    // Only the replacement may be pending: the outer loop must not schedule its next tick after
    // its callback has started another.
    EXPECT_EQ(scheduler.pendingCount(), 1U);
    scheduler.advance(120);
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(replacement, 2);

    // This start also replaces the loop left running above. Ticker code that runs after the
    // callback returns has to cope with the object being gone.
    ticker->start([] { return 0.0; }, 60, [&] { ticker.reset(); });
    scheduler.advance(60);
    EXPECT_EQ(ticker, nullptr);
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(CountdownTickerTest, DestroyingTheTickerEndsItsLoop) {
    startClockAt("2026-03-02T12:00:00");
    {
        CountdownTicker ticker(scheduler, clock());
        ticker.start([] { return 0.0; }, 60, recordTick());
    }
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    scheduler.advance(600);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(CountdownTickerTest, ResynchronizeTicksAtOnceThenFollowsTheBoundaries) {
    startClockAt("2026-03-02T12:00:45");
    CountdownTicker ticker(scheduler, clock());
    // The first tick comes before resynchronize returns, at 12:00:45; the next falls on 12:01:00,
    // 15 s later.
    ticker.resynchronize([] { return 3600.0; }, 60, recordTick());
    ASSERT_EQ(ticks.size(), 1U);
    scheduler.advance(15);
    EXPECT_EQ(ticks.size(), 2U);
    EXPECT_EQ(scheduler.pendingCount(), 1U);
}
