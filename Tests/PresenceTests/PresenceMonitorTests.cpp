/*
 * Drives a PresenceMonitor by hand: a ManualScheduler supplies the time, in-process fakes supply
 * lock, focus, full-screen and capture answers, and a worker hook decides when a probe pass runs.
 * A pass goes out through that hook, and its result takes effect once the scheduler runs its
 * posted work, so most tests call runPosted() or advance() before they look at the flags. The poll
 * loop feeds the camera, microphone and capture flags, while currentContext() also reports lock,
 * focus and full-screen state. One test swaps the hook for a real thread pool to check which
 * thread the devices are asked on.
 */
#include "Presence/PresenceMonitor.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include "TestSupport/TestSupport.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvel;

namespace {

// Capture devices whose answers the test sets, a virtual clock, in-memory desktop services, and
// probe passes that run when the test lets them (or at once).
class PresenceMonitorTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    InProcessScreenLockSource screenLock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    InProcessCaptureDevices devices;
    bool holdsPasses = false;
    // Filled only while holdsPasses is true, in the order the passes were handed out.
    std::vector<std::function<void()>> heldPasses;

    // The worker hook reads holdsPasses on each call, so a test can begin or end holding in the
    // middle of a run. It captures the fixture, which therefore has to outlive any monitor built
    // from it.
    PresenceMonitor::Environment environment() {
        return {&scheduler, &screenLock, &focus, &fullScreen, [this](std::function<void()> work) {
                    if (holdsPasses) {
                        heldPasses.push_back(std::move(work));
                    } else {
                        work();
                    }
                }};
    }
    std::unique_ptr<PresenceMonitor> makeMonitor() {
        return std::make_unique<PresenceMonitor>(devices, environment());
    }
    // Each pass asks for the camera once.
    [[nodiscard]] int passes() const { return devices.cameraQueryCount(); }
    // Emptying the list before running it keeps the loop valid if a pass hands out further work,
    // which then lands in the fresh list. The closing runPosted() lets results that were posted
    // back take effect.
    void runHeldPasses() {
        auto held = std::exchange(heldPasses, {});
        for (auto& pass : held) {
            pass();
        }
        scheduler.runPosted();
    }

    // Declared last, because it takes the addresses of the members above: they are built before it
    // and destroyed after it.
    std::unique_ptr<PresenceMonitor> monitor = makeMonitor();
};

struct SignalCounts {
    int camera = 0;
    int microphone = 0;
    int capture = 0;
};

// The lambdas hold counts by reference, so no signal may fire once counts has gone out of scope.
void countSignals(PresenceMonitor& monitor, SignalCounts& counts) {
    QObject::connect(&monitor, &PresenceMonitor::isCameraInUseChanged, [&] { ++counts.camera; });
    QObject::connect(&monitor, &PresenceMonitor::isMicrophoneInUseChanged,
                     [&] { ++counts.microphone; });
    QObject::connect(&monitor, &PresenceMonitor::isCaptureActiveChanged, [&] { ++counts.capture; });
}

} // namespace

TEST_F(PresenceMonitorTest, TheFirstPassRunsAtOnceAndTheCameraAloneMeansInUse) {
    devices.setCameraInUse(true);
    monitor->start();
    scheduler.runPosted();
    EXPECT_TRUE(monitor->isCameraInUse());
    EXPECT_FALSE(monitor->isMicrophoneInUse());
    EXPECT_TRUE(monitor->isCaptureActive());
    EXPECT_TRUE(monitor->currentContext({}).isCameraOrScreenInUse);
}

// isCaptureActive covers either device, but isCameraOrScreenInUse must not follow the microphone.
TEST_F(PresenceMonitorTest, AMicrophoneAloneIsCaptureButNotCameraOrScreen) {
    devices.setMicrophoneInUse(true);
    monitor->start();
    scheduler.runPosted();
    EXPECT_TRUE(monitor->isCaptureActive());
    EXPECT_FALSE(monitor->currentContext({}).isCameraOrScreenInUse);
}

TEST_F(PresenceMonitorTest, ProbesEveryPollIntervalAndPublishesOnlyChanges) {
    SignalCounts counts;
    countSignals(*monitor, counts);
    monitor->start();
    scheduler.runPosted();
    EXPECT_EQ(passes(), 1);
    ASSERT_EQ(scheduler.pendingTasks().size(), 1u);
    // The clock still reads 0, so a deadline of 5 is the default interval counted from the first
    // pass.
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 5);
    EXPECT_EQ(scheduler.pendingTasks().front().tolerance, 0);
    EXPECT_EQ(counts.camera + counts.microphone + counts.capture, 0)
        << "unchanged flags stay quiet";

    devices.setCameraInUse(true);
    // 4.9 stops just short of the deadline and the further 0.1 reaches it, which pins the interval
    // from both sides.
    scheduler.advance(4.9);
    EXPECT_FALSE(monitor->isCameraInUse());
    scheduler.advance(0.1);
    EXPECT_TRUE(monitor->isCameraInUse());
    EXPECT_EQ(passes(), 2);

    devices.setMicrophoneInUse(true);
    // The clock reaches 10 for the third pass. Only the microphone flag changes, so the capture
    // count stays at 1.
    scheduler.advance(5);
    EXPECT_EQ((std::array{counts.camera, counts.microphone, counts.capture}), (std::array{1, 1, 1}))
        << "capture was already active when the microphone joined";
    // The fourth pass, at 15, finds the same answers and must raise no signal.
    scheduler.advance(5);
    EXPECT_EQ(passes(), 4);
    EXPECT_EQ((std::array{counts.camera, counts.microphone, counts.capture}),
              (std::array{1, 1, 1}));
}

// The next pass is scheduled when the previous result comes in, not when that pass went out. Here
// the pass starts at 0 and returns at 60, so the next is due at 60 + 5 = 65.
TEST_F(PresenceMonitorTest, ASlowPassStretchesThePeriodInsteadOfOverlapping) {
    holdsPasses = true;
    monitor->start();
    scheduler.advance(60);
    EXPECT_EQ(heldPasses.size(), 1u) << "no second pass while the first is out";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    runHeldPasses();
    ASSERT_EQ(scheduler.pendingTasks().size(), 1u);
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 65);
}

TEST_F(PresenceMonitorTest, StopEndsTheLoopDropsAPassInFlightAndKeepsTheFlags) {
    devices.setCameraInUse(true);
    monitor->start();
    scheduler.runPosted();
    ASSERT_TRUE(monitor->isCameraInUse());

    // Holding has to begin before the clock moves, so that the pass due at 5 is still out when
    // stop() is called. The camera is off by then, so applying the late result would turn the flag
    // false.
    holdsPasses = true;
    devices.setCameraInUse(false);
    scheduler.advance(5);
    monitor->stop();
    runHeldPasses();
    EXPECT_TRUE(monitor->isCameraInUse()) << "the result of a stopped loop is not applied";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Twelve default intervals go by, enough to reveal a loop that had survived stop().
    scheduler.advance(60);
    EXPECT_TRUE(heldPasses.empty());
    EXPECT_FALSE(monitor->isStarted());
}

TEST_F(PresenceMonitorTest, StartingAgainLeavesOneLoopAndOneLockObservation) {
    monitor->start();
    monitor->start();
    scheduler.runPosted();
    // Each start() takes a pass of its own, hence two, yet only one follow-up may remain pending.
    EXPECT_EQ(passes(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(screenLock.observerCount(), 1u);

    monitor->stop();
    monitor->start();
    scheduler.runPosted();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(screenLock.observerCount(), 1u);
    monitor->stop();
    EXPECT_EQ(screenLock.observerCount(), 0u);
}

TEST_F(PresenceMonitorTest, FollowsLockAndUnlockOnlyWhileStarted) {
    monitor->start();
    screenLock.setLocked(true);
    EXPECT_TRUE(monitor->currentContext({}).isScreenLocked);
    screenLock.setLocked(false);
    EXPECT_FALSE(monitor->currentContext({}).isScreenLocked);

    monitor->stop();
    screenLock.setLocked(true);
    // The last state seen before stop() was unlocked, so false here shows that the later lock went
    // unnoticed.
    EXPECT_FALSE(monitor->currentContext({}).isScreenLocked);
}

TEST_F(PresenceMonitorTest, AMonitorStartedOnALockedScreenKnowsItIsLocked) {
    screenLock.setQueryAnswer(true);
    monitor->start();
    // The single query made by start() is already answered when it returns, so no posted work has
    // to run first.
    EXPECT_EQ(screenLock.queryCount(), 1);
    EXPECT_TRUE(monitor->currentContext({}).isScreenLocked);
}

TEST_F(PresenceMonitorTest, AnAnnouncementBeatsALockAnswerThatArrivesAfterIt) {
    screenLock.setHoldsQueries(true);
    monitor->start();
    // The announced state equals the one the monitor began with. What must void the pending answer
    // is that an announcement came, not that the state changed.
    screenLock.setLocked(false);
    screenLock.answerHeldQueries(true); // asked before the unlock, so out of date
    EXPECT_FALSE(monitor->currentContext({}).isScreenLocked);
}

TEST_F(PresenceMonitorTest, NoLockAnswerLeavesTheStateAsItWas) {
    // An empty optional means the state is unknown, which must not be read as locked. The monitor
    // keeps its initial unlocked state.
    screenLock.setQueryAnswer(std::nullopt);
    monitor->start();
    EXPECT_FALSE(monitor->currentContext({}).isScreenLocked);
}

TEST_F(PresenceMonitorTest, AnAnswerForAStoppedMonitorIsIgnored) {
    screenLock.setHoldsQueries(true);
    monitor->start();
    monitor->stop();
    screenLock.answerHeldQueries(true);
    EXPECT_FALSE(monitor->currentContext({}).isScreenLocked);
}

TEST_F(PresenceMonitorTest, FocusCountsOnlyWhenTheDesktopSaysSo) {
    const struct {
        std::optional<bool> focused;
        bool active;
    } cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    // An unknown focus state counts as not active, just like a plain false. The monitor is never
    // started here, so focus does not depend on the poll loop.
    for (const auto& testCase : cases) {
        focus.setFocused(testCase.focused);
        EXPECT_EQ(monitor->currentContext({}).isFocusActive, testCase.active);
    }
}

TEST_F(PresenceMonitorTest, FullScreenIsCheckedOnlyWhenTracked) {
    fullScreen.setFullScreen(true);
    EXPECT_TRUE(monitor->tracksFullScreen());
    EXPECT_TRUE(monitor->currentContext({}).isFrontmostAppFullScreen);
    // The probe still answers true, so the false below comes from the switch alone.
    monitor->setTracksFullScreen(false);
    EXPECT_FALSE(monitor->currentContext({}).isFrontmostAppFullScreen);
    fullScreen.setFullScreen(false);
    monitor->setTracksFullScreen(true);
    EXPECT_FALSE(monitor->currentContext({}).isFrontmostAppFullScreen);
}

TEST_F(PresenceMonitorTest, LastJoinedAtComesBackUnchanged) {
    EXPECT_TRUE(monitor->currentContext({}).lastJoinedAt.isEmpty());
    // The negative date checks that values are handed through without clamping or filtering.
    const QHash<QString, Date> joined{{QStringLiteral("E1"), Date(100)},
                                      {QStringLiteral("E2"), Date(-5)}};
    EXPECT_EQ(monitor->currentContext(joined).lastJoinedAt, joined);
}

// The running loop keeps the interval it started with: the pass at 5 schedules the next for 10,
// not 7. Starting again at 5 picks up the new value, giving 5 + 2 = 7.
TEST_F(PresenceMonitorTest, ANewIntervalAppliesFromTheNextStart) {
    monitor->start();
    scheduler.runPosted();
    monitor->setPollInterval(2);
    scheduler.advance(5);
    ASSERT_EQ(scheduler.pendingTasks().size(), 1u);
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 10);
    monitor->start();
    scheduler.runPosted();
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 7);
}

TEST_F(PresenceMonitorTest, APassReturningAfterTheMonitorIsGoneDoesNothing) {
    holdsPasses = true;
    monitor->start();
    // The monitor is destroyed without stop() while its pass is still held, so the pass must cope
    // with its owner being gone and schedule nothing.
    monitor.reset();
    runHeldPasses();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

namespace {

// Capture devices that note whether they were asked on the interface thread.
class ThreadNotingCaptureDevices final : public CaptureDevices {
public:
    explicit ThreadNotingCaptureDevices(std::thread::id interfaceThread)
        : m_interfaceThread(interfaceThread) {}
    // True differs from the monitor's initial flag, which gives the test a visible change to wait
    // for.
    bool isCameraInUse() override {
        note();
        return true;
    }
    bool isMicrophoneInUse() override {
        note();
        return false;
    }
    // The counters are atomic because pool threads raise them while the test thread reads them.
    std::atomic<int> askedOnInterfaceThread{0};
    std::atomic<int> askedElsewhere{0};

private:
    // The conditional picks one of the two counters by reference, and the increment applies to
    // that one.
    void note() {
        ++(std::this_thread::get_id() == m_interfaceThread ? askedOnInterfaceThread
                                                           : askedElsewhere);
    }
    std::thread::id m_interfaceThread;
};

} // namespace

// With the real thread pool: the devices are asked on another thread and their answers arrive on
// ours.
TEST(PresenceMonitorThreads, ProbesRunOffTheInterfaceThread) {
    ManualScheduler scheduler;
    InProcessScreenLockSource screenLock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    ThreadNotingCaptureDevices devices(std::this_thread::get_id());
    // Declared outside the monitor's block so that the pool outlives the monitor that hands it
    // work.
    QThreadPool pool;
    {
        PresenceMonitor monitor(
            devices, {&scheduler, &screenLock, &focus, &fullScreen,
                      [&pool](std::function<void()> work) { pool.start(std::move(work)); }});
        monitor.start();
        // Results wait in the manual scheduler until this thread runs them, so each try has to
        // call runPosted() before checking the flag.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return monitor.isCameraInUse();
        }));
        EXPECT_EQ(devices.askedOnInterfaceThread, 0);
        // The virtual clock never advances, so exactly one pass runs.
        EXPECT_EQ(devices.askedElsewhere, 2) << "one camera and one microphone question";
        monitor.stop();
    }
    pool.waitForDone();
}

// On demand the probe loop runs only while someone holds a demand and the monitor is started:
// the first demand takes a pass at once, the last one released ends the loop (the flags keep
// their values), and a pass still running when the loop ended publishes nothing.
TEST_F(PresenceMonitorTest, OnDemandPassesRunOnlyWhileADemandIsHeld) {
    monitor->setPollsOnDemand(true);
    monitor->start();
    scheduler.advance(60);
    EXPECT_EQ(passes(), 0);
    EXPECT_FALSE(monitor->isPolling());

    devices.setCameraInUse(true);
    auto first = monitor->demand();
    auto second = monitor->demand();
    scheduler.runPosted();
    EXPECT_EQ(passes(), 1) << "two demands, one loop";
    EXPECT_TRUE(monitor->isCameraInUse());
    // The demand's first pass ran at 60, and the clock now goes to 70: passes at 65 and 70 bring
    // the count to 3.
    scheduler.advance(10);
    EXPECT_EQ(passes(), 3);

    first.reset();
    scheduler.advance(5);
    EXPECT_EQ(passes(), 4) << "one demand still holds";
    second.reset();
    devices.setCameraInUse(false);
    scheduler.advance(60);
    EXPECT_EQ(passes(), 4);
    EXPECT_TRUE(monitor->isCameraInUse()) << "the last value stands";

    // A pass under way when the demand ends is dropped.
    holdsPasses = true;
    auto third = monitor->demand();
    // The demand is released before its pass runs. That pass would report the camera off, so the
    // flag staying true shows the result was dropped.
    third.reset();
    runHeldPasses();
    EXPECT_TRUE(monitor->isCameraInUse());

    // Stopped, a demand starts nothing; started again, the held demand polls at once.
    monitor->stop();
    holdsPasses = false;
    auto held = monitor->demand();
    scheduler.advance(10);
    EXPECT_EQ(passes(), 5) << "only the dropped pass ran";
    monitor->start();
    scheduler.runPosted();
    EXPECT_EQ(passes(), 6);
    // The camera has been off since the demands ended, and this is the first pass since then whose
    // result is applied.
    EXPECT_FALSE(monitor->isCameraInUse());

    // A demand may outlive its monitor.
    monitor.reset();
    // Releasing the demand now must not reach into the destroyed monitor.
    held.reset();
}

TEST_F(PresenceMonitorTest, SwitchedToOnDemandTheLoopEndsUntilDemanded) {
    monitor->start();
    scheduler.runPosted();
    EXPECT_TRUE(monitor->isPolling());
    monitor->setPollsOnDemand(true);
    EXPECT_FALSE(monitor->isPolling());
    scheduler.advance(30);
    EXPECT_EQ(passes(), 1);
    // Leaving on-demand mode restarts the loop with an immediate pass: the count rises without the
    // clock moving.
    monitor->setPollsOnDemand(false);
    scheduler.runPosted();
    EXPECT_EQ(passes(), 2);
}
