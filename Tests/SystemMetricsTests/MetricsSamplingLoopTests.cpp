/*
 * Checks how often a MetricsSamplingLoop wakes and what it publishes, using a real sampler thread
 * and a clock that moves when the test moves it. In a pass the loop asks the sampler, the
 * sampler's thread has the source fill a snapshot, and the answer is posted to a scheduler, whose
 * runPosted() delivers it to the loop's callback. Tests therefore advance the clock first and
 * settle() second; pending waits are read after that, because the loop schedules its next wait
 * once the answer is in.
 */
#include "SystemMetrics/MetricsSampler.h"
#include "SystemMetrics/MetricsSamplingLoop.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace orvel;

namespace {

class CountingSource final : public MetricSource {
public:
    MetricID id() const override { return MetricID::cpu; }
    TimeInterval interval(MetricPace) const override { return 0; }
    void sample(MetricsSnapshot& snapshot) override {
        snapshot.cpu = CPUReading{0.5, {}, {}, {}, {}};
        ++samples;
    }
    // Atomic because the sampler's thread increments it while the test's thread reads it.
    std::atomic<int> samples = 0;
};

// A loop over a real sampler thread on virtual time: between two wake-ups the test waits for
// the sampler's answer, so that the loop has scheduled its next wait.
class SamplingLoopTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the loop goes first, then the list and the request
    // that its callbacks use, then the sampler, and the scheduler last.
    ManualScheduler scheduler{1000};
    MetricsSampler sampler{{std::make_shared<CountingSource>()}, scheduler};
    SamplingRequest request{MetricDemand::cpu, MetricPace::glance, false};
    std::vector<MetricsSnapshot> published;
    MetricsSamplingLoop loop{
        scheduler, sampler, [this] { return request; },
        [this](const MetricsSnapshot& snapshot) { published.push_back(snapshot); }};

    // Waits for every pass under way to answer.
    void settle(std::size_t passes) {
        // The answer comes from another thread in real time, so runPosted() is repeated until
        // enough snapshots have arrived. The count runs from the start of the test, not from this
        // call.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return published.size() >= passes;
        })) << "waiting for pass "
            << passes;
    }

    // Runs one simulated minute; returns how often the loop woke (timers that ran) and the
    // most waits that were pending at once.
    std::pair<int, std::size_t> runOneMinute() {
        const TimeInterval end = scheduler.monotonicNow() + 60;
        int wakeUps = 0;
        std::size_t mostPending = scheduler.pendingCount();
        for (;;) {
            const auto pending = scheduler.pendingTasks();
            mostPending = std::max(mostPending, pending.size());
            // A deadline exactly at the end still counts. With the clock on a wake-up at 1179 and
            // 2 s waits, the deadlines 1181 to 1239 give 30 wake-ups.
            if (pending.empty() || pending.front().deadline > end) {
                break;
            }
            const std::size_t before = published.size();
            scheduler.advanceToNext();
            ++wakeUps;
            settle(before + 1);
        }
        return {wakeUps, mostPending};
    }
};

} // namespace

TEST_F(SamplingLoopTest, WakeUpsPerSimulatedMinuteFollowTheSlowestWait) {
    const struct {
        const char* name;
        MetricPace pace;
        bool economy;
        int wakeUps;
    } cases[] = {
        {"detail", MetricPace::detail, false, 60},
        {"glance", MetricPace::glance, false, 30},
        {"glance with economy pace", MetricPace::glance, true, 12},
        {"economy pace does not slow the detail pace", MetricPace::detail, true, 60},
    };
    loop.start();
    settle(1);
    for (const auto& testCase : cases) {
        request.pace = testCase.pace;
        request.isEconomyPace = testCase.economy;
        runOneMinute(); // the wait chosen under the previous request ends first
        const auto [wakeUps, mostPending] = runOneMinute();
        EXPECT_EQ(wakeUps, testCase.wakeUps) << testCase.name;
        EXPECT_LE(wakeUps, 60) << testCase.name << ": never more than once a second";
        EXPECT_EQ(mostPending, 1u) << testCase.name;
    }
}

TEST_F(SamplingLoopTest, TheFirstPassRunsAtOnceAndEachWaitHasTheTolerance) {
    loop.start();
    EXPECT_TRUE(loop.isRunning());
    settle(1);
    ASSERT_EQ(published.front().timestamp, 1000.0) << "the pass's instant is the scheduler's";
    const auto pending = scheduler.pendingTasks();
    ASSERT_EQ(pending.size(), 1u);
    // The glance pace waits 2 s, counted from the clock's start at 1000.
    EXPECT_EQ(pending.front().deadline, 1002.0);
    EXPECT_EQ(pending.front().tolerance, MetricsSamplingLoop::waitTolerance);
    loop.start();
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "starting a running loop changes nothing";
}

TEST_F(SamplingLoopTest, AStoppedLoopWakesNoMoreButItsPassUnderWayStillPublishes) {
    loop.start();
    loop.stop();
    settle(1);
    EXPECT_FALSE(loop.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    loop.start();
    settle(2);
    // Ends the 2 s wait and so starts the third pass, which stop() then finds under way.
    scheduler.advance(2);
    loop.stop();
    settle(3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(600);
    EXPECT_EQ(published.size(), 3u);
}

TEST(MetricsSamplingLoop, AnAnswerThatArrivesAfterTheLoopIsGoneIsDropped) {
    ManualScheduler scheduler;
    ManualScheduler replies; // run by hand, once the loop is gone
    int published = 0;
    {
        const auto source = std::make_shared<CountingSource>();
        MetricsSampler sampler({source}, replies);
        {
            MetricsSamplingLoop loop(
                scheduler, sampler, [] { return SamplingRequest{MetricDemand::cpu}; },
                [&](const MetricsSnapshot&) { ++published; });
            loop.start();
            // Makes sure a sample was really taken before the loop is destroyed; otherwise a count
            // of zero could simply mean that no pass had run.
            ASSERT_TRUE(testsupport::waitUntil([&] { return source->samples.load() == 1; }));
        }
    } // the sampler's thread has ended, so its answer is queued
    replies.runPosted();
    EXPECT_EQ(published, 0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
