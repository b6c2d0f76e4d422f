/*
 * Drives the environment reader's polling loop by hand. start() hands a probe to the executor, the
 * finished probe posts its sample to the scheduler, and only there does it become current and set
 * the wait for the next poll. Keeping jobs, posted work and time as separate steps lets the tests
 * stop, restart or destroy the reader between any two of them. The last test uses the reader's own
 * worker instead.
 */
#include "AwakeKit/TriggerEnvironmentReader.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

using namespace orvel;

namespace {

// A probe that answers the scripted sample and records the needs it was given; the background
// jobs are held until the test runs them, as a worker would.
class ReaderTest : public ::testing::Test {
protected:
    // The probe copies "script" when its job runs, not when the reader is made, so a test may
    // change the sample up to that moment.
    std::unique_ptr<TriggerEnvironmentReader> make() {
        return std::make_unique<TriggerEnvironmentReader>(
            scheduler,
            [this](EnvironmentNeeds needs) {
                askedNeeds.push_back(needs);
                return script;
            },
            jobs.executor());
    }
    // Runs the waiting probes and delivers their samples.
    void finishProbes() {
        // The order matters: running the jobs is what posts the samples, and the reader sees them
        // only when the posted work runs.
        jobs.runAll();
        scheduler.runPosted();
    }

    ManualScheduler scheduler;
    TriggerEnvironment script = neutralTriggerEnvironment();
    std::vector<EnvironmentNeeds> askedNeeds;
    testsupport::HeldJobs jobs;
};

TEST_F(ReaderTest, BeforeTheFirstSampleTheEnvironmentIsNeutral) {
    auto reader = make();
    EXPECT_EQ(reader->current(), neutralTriggerEnvironment());
    EXPECT_EQ(reader->current().batteryPercent, 100);
    EXPECT_FALSE(reader->hasSample());
    EXPECT_EQ(jobs.pending(), 0U) << "nothing runs before start()";
}

// The interval of 5 counts from a sample's arrival, not from the probe's start. The first probe is
// held for 30 and nothing else is queued meanwhile; its sample arrives at 30, so nothing is due at
// 34.9 and the second probe is queued at 35.
TEST_F(ReaderTest, SamplesAtOnceThenOneIntervalAfterEachSampleArrived) {
    auto reader = make();
    QSignalSpy changed(reader.get(), &TriggerEnvironmentReader::currentChanged);
    reader->setNeeds(EnvironmentNeeds{EnvironmentNeeds::wifi});
    reader->start();
    ASSERT_EQ(jobs.pending(), 1U);
    scheduler.advance(30);
    EXPECT_EQ(jobs.pending(), 1U) << "no second probe while the first runs";
    finishProbes();
    EXPECT_TRUE(reader->hasSample());
    EXPECT_EQ(changed.count(), 1) << "the first sample notifies, even when it looks neutral";
    ASSERT_EQ(askedNeeds.size(), 1U);
    EXPECT_EQ(askedNeeds[0], EnvironmentNeeds{EnvironmentNeeds::wifi});

    scheduler.advance(4.9);
    EXPECT_EQ(jobs.pending(), 0U);
    scheduler.advance(0.1);
    ASSERT_EQ(jobs.pending(), 1U);
    finishProbes();
    EXPECT_EQ(changed.count(), 1) << "an equal sample notifies nobody";

    script.systemIdle = 42;
    // Needs are changed on a running loop without a restart, and the next probe is already given
    // the new ones.
    reader->setNeeds({});
    scheduler.advance(5);
    finishProbes();
    EXPECT_EQ(changed.count(), 2) << "one field differs: one notification";
    EXPECT_EQ(reader->current().systemIdle, 42);
    EXPECT_EQ(askedNeeds.back(), EnvironmentNeeds{}) << "needs are read at every poll";
}

TEST_F(ReaderTest, StopKeepsTheLastSampleAndARestartSamplesAtOnce) {
    auto reader = make();
    script.batteryPercent = 30;
    reader->start();
    finishProbes();
    reader->stop();
    // stop() also cancels the wait for the next poll; a wait left behind would start a probe on a
    // stopped reader.
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    EXPECT_EQ(reader->current().batteryPercent, 30);
    EXPECT_TRUE(reader->hasSample());

    reader->start();
    EXPECT_EQ(jobs.pending(), 1U);
    // The restart does not fall back to neutral: the old sample stays current until the new one
    // arrives.
    EXPECT_EQ(reader->current().batteryPercent, 30);
}

TEST_F(ReaderTest, TheSampleOfAStoppedOrRestartedLoopIsDropped) {
    auto reader = make();
    QSignalSpy changed(reader.get(), &TriggerEnvironmentReader::currentChanged);
    script.isOnPower = true;
    reader->start();
    // The job is already with the executor and still runs; what stop() prevents is the use of its
    // result.
    reader->stop();
    finishProbes();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(reader->hasSample());
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "a dropped sample schedules no next poll";

    reader->start();
    reader->start(); // the first of these two probes belongs to a cancelled loop
    finishProbes();
    EXPECT_EQ(changed.count(), 1);
    // Both probes return the same sample, and an equal sample notifies nobody, so the signal count
    // alone could not show a second loop. A single waiting poll does.
    EXPECT_EQ(scheduler.pendingCount(), 1U) << "one loop, one wait";
}

namespace {

// Passes everything on to the manual scheduler and counts the hand-overs posted to it.
class PostCountingScheduler final : public Scheduler {
public:
    // Keeps a reference only, so the inner scheduler must outlive this one.
    explicit PostCountingScheduler(ManualScheduler& inner)
        : m_inner(inner) {}
    [[nodiscard]] TimeInterval monotonicNow() const override { return m_inner.monotonicNow(); }
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override {
        return m_inner.schedule(delay, tolerance, std::move(work));
    }
    // Counted before being passed on, and apart from schedule(), so that waits for a next poll do
    // not disturb the number.
    void post(std::function<void()> work) override {
        ++posts;
        m_inner.post(std::move(work));
    }

    // Atomic because post() is the call by which finished background work is handed over, and that
    // may come from another thread.
    std::atomic<int> posts{0};

private:
    ManualScheduler& m_inner;
};

} // namespace

// Both readers share one job queue and end at the same manual scheduler, but only the destroyed
// one posts through the counting scheduler. A count of zero therefore speaks for that reader
// alone.
TEST_F(ReaderTest, ASampleArrivingAfterTheReaderWentIsDropped) {
    PostCountingScheduler counting(scheduler);
    auto gone = std::make_unique<TriggerEnvironmentReader>(
        counting, [this](EnvironmentNeeds) { return script; }, jobs.executor());
    gone->start();
    ASSERT_EQ(jobs.pending(), 1U);
    gone.reset();

    // A reader that lives on the same scheduler, still waiting for its own first sample.
    auto live = make();
    QSignalSpy changed(live.get(), &TriggerEnvironmentReader::currentChanged);
    live->start();
    // Differs from the neutral sample, so a delivery to the wrong reader would show in current().
    script.systemIdle = 42;
    jobs.runOldest(); // the probe of the reader that went
    EXPECT_EQ(counting.posts.load(), 0) << "the late sample is not handed over at all";
    scheduler.runPosted();
    EXPECT_FALSE(live->hasSample());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(live->current(), neutralTriggerEnvironment());
}

TEST(ReaderGone, AProbeThatFinishesAfterTheReaderAndItsSchedulerTouchesNeither) {
    // Outlives the scope below, so the job can be run when the reader and its scheduler are both
    // gone. The probe captures nothing, which leaves the reader's own job as the only thing that
    // could touch them.
    std::deque<std::function<void()>> jobs;
    {
        ManualScheduler scheduler;
        TriggerEnvironmentReader reader(
            scheduler, [](EnvironmentNeeds) { return neutralTriggerEnvironment(); },
            [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
        reader.start();
    }
    // The worker finishes its probe after the application has shut down: the sample is
    // dropped, not posted to the scheduler that went with it (the sanitizers watch this).
    ASSERT_EQ(jobs.size(), 1U);
    jobs.front()();
}

// No executor is passed, so this covers the default one, which has to run the probe on a thread
// other than the caller's.
TEST(ReaderOnAWorker, TheProbeRunsOffTheInterfaceThread) {
    ManualScheduler scheduler;
    // Starts as true so that a probe that never ran cannot pass for one that ran elsewhere.
    std::atomic<bool> onInterfaceThread{true};
    const Qt::HANDLE interfaceThread = QThread::currentThreadId();
    TriggerEnvironmentReader reader(scheduler, [&](EnvironmentNeeds) {
        onInterfaceThread = QThread::currentThreadId() == interfaceThread;
        TriggerEnvironment sample = neutralTriggerEnvironment();
        sample.externalDisplays = 2;
        return sample;
    });
    reader.start();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The manual scheduler delivers nothing by itself, so the posted work has to be run on
        // each try or the sample would never arrive.
        scheduler.runPosted();
        return reader.hasSample();
    }));
    EXPECT_FALSE(onInterfaceThread.load());
    EXPECT_EQ(reader.current().externalDisplays, 2);
}

} // namespace
