/*
 * Follows a machine sample from the probe to the awake session it causes. The reader samples the
 * environment, the coordinator looks for the first enabled trigger whose conditions hold, and a
 * change of that winner starts, replaces or stops the controller's session. Here the probe returns
 * a scripted environment and its job runs inline, but the sample is delivered as posted work, so a
 * test has to run the scheduler before it sees any effect. The controller is shared with sessions
 * the user starts, and several tests fix which side wins.
 */
#include "AwakeKit/AwakeController.h"
#include "AwakeKit/AwakeTriggerCoordinator.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "UsageRecorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// The date at virtual time zero, from which the controller and the fixture's coordinator both
// count.
constexpr Date origin(800000000);

AwakeCondition idleAtMost(double seconds) {
    return {AwakeCondition::SystemIdleAtMost{seconds}};
}
AwakeCondition batteryAtMost(std::int64_t percent) {
    return {AwakeCondition::BatteryAtMost{percent}};
}
AwakeCondition external() {
    return {AwakeCondition::ExternalDisplayConnected{}};
}
AwakeCondition onPower() {
    return {AwakeCondition::PowerAdapterConnected{}};
}

// All conditions of such a trigger have to hold. Its name, "Tetik " plus the id, becomes the
// session's reason, which is how tests tell whose session is running.
AwakeTrigger trigger(const QString& id, QList<AwakeCondition> conditions,
                     AwakeOptions options = AwakeOptions::defaultValue(), bool enabled = true) {
    return AwakeTrigger{
        id, u"Tetik "_s + id, enabled, std::move(conditions), TriggerMatchMode::all, options};
}

// A coordinator over the in-process assertions, with a reader whose probe answers the
// scripted environment; the probe's jobs run at once and their samples arrive when the
// scheduler runs what was posted.
class CoordinatorTest : public ::testing::Test {
protected:
    CoordinatorTest() {
        // The probe reads `environment` at the moment of sampling, so a test changes that member
        // and then takes a sample. It ignores the needs it is passed and returns every field.
        auto reader = std::make_unique<TriggerEnvironmentReader>(
            scheduler, [this](EnvironmentNeeds) { return environment; },
            [](std::function<void()> job) { job(); });
        // The coordinator takes over the reader; from here on tests reach it through
        // coordinator->reader().
        coordinator = std::make_unique<AwakeTriggerCoordinator>(controller, std::move(reader),
                                                                [this] { return now(); });
    }

    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow(); }
    // Lets the reader take its next sample (or its first) and evaluates it.
    void nextSample() {
        // Delivers a sample that is already posted, such as the first one after a start. One
        // interval later the reader probes again, and the last call delivers that sample; without
        // it the new values would not have been evaluated yet.
        scheduler.runPosted();
        scheduler.advance(coordinator->reader().pollInterval());
        scheduler.runPosted();
    }

    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications applications;
    AwakeController controller{scheduler, [this] { return now(); }, powerAssertionFactory(center),
                               applications};
    TriggerEnvironment environment = neutralTriggerEnvironment();
    testsupport::UsageRecorder usage;
    // Declared last, so it is destroyed first, while the controller and the environment it uses
    // still exist.
    std::unique_ptr<AwakeTriggerCoordinator> coordinator;
};

} // namespace

TEST_F(CoordinatorTest, TheEarliestSatisfiedTriggerWinsAndEachStartIsOneEvent) {
    // The two triggers read different inputs, so each can be switched alone, and they carry
    // different options, so the held kinds show whose session is running.
    coordinator->setTriggers({trigger(u"A"_s, {external()}, {false, false, false}),
                              trigger(u"B"_s, {onPower()}, {true, false, true})});
    environment.externalDisplays = 1;
    environment.isOnPower = true;
    coordinator->start();
    scheduler.runPosted();
    EXPECT_EQ(coordinator->activeTriggerID(), u"A"_s);
    EXPECT_TRUE(controller.isActive());
    EXPECT_EQ(controller.reason(), u"Tetik A"_s);
    EXPECT_EQ(controller.kind(), AwakeSessionKind::indefinite());
    EXPECT_EQ(usage.events(), QStringList{u"awake_trigger_fired"_s});

    // Samples in which both keep holding start nothing.
    environment.systemIdle = 3;
    // The idle time differs from sample to sample, but neither trigger reads it. A stays the
    // winner and the event count stays at one.
    nextSample();
    environment.systemIdle = 4;
    nextSample();
    EXPECT_EQ(usage.events().size(), 1);

    // A stops holding while B holds: B's session, with B's options.
    environment.externalDisplays = 0;
    nextSample();
    EXPECT_EQ(coordinator->activeTriggerID(), u"B"_s);
    EXPECT_EQ(controller.reason(), u"Tetik B"_s);
    // A's options are all off, so the disk kind can only come from B's.
    EXPECT_EQ(controller.activeKinds().count(PowerAssertionKind::diskIdle), 1U);
    EXPECT_EQ(usage.events().size(), 2);

    // A holds again: it comes first, so its session replaces B's.
    environment.externalDisplays = 2;
    nextSample();
    EXPECT_EQ(coordinator->activeTriggerID(), u"A"_s);
    // The events so far are A, B and A again: a trigger that wins a second time counts again.
    EXPECT_EQ(usage.events().size(), 3);

    // Neither holds: the controller stops.
    environment.externalDisplays = 0;
    environment.isOnPower = false;
    nextSample();
    EXPECT_EQ(coordinator->activeTriggerID(), std::nullopt);
    EXPECT_FALSE(controller.isActive());
}

TEST_F(CoordinatorTest, NothingIsEvaluatedBeforeTheFirstRealSample) {
    // On the neutral placeholder (idle 0) this trigger would hold; the real machine has been
    // idle for ten minutes.
    coordinator->setTriggers({trigger(u"idle"_s, {idleAtMost(60)})});
    // 600 seconds is over the trigger's limit of 60, so the real sample must not start it.
    environment.systemIdle = 600;
    coordinator->start();
    EXPECT_FALSE(controller.isActive()) << "evaluated on the placeholder";
    EXPECT_TRUE(usage.events().isEmpty());
    scheduler.runPosted(); // the first sample
    EXPECT_TRUE(coordinator->reader().hasSample());
    EXPECT_FALSE(controller.isActive());
    EXPECT_TRUE(usage.events().isEmpty());

    // A first sample equal to the placeholder is still a sample: a trigger that holds in it
    // starts.
    coordinator->stop();
    // This probe returns the placeholder's own values, so comparing values could not tell that a
    // sample has arrived.
    auto reader = std::make_unique<TriggerEnvironmentReader>(
        scheduler, [](EnvironmentNeeds) { return neutralTriggerEnvironment(); },
        [](std::function<void()> job) { job(); });
    // It drives the same controller as the fixture's coordinator, which is why that one was
    // stopped first.
    AwakeTriggerCoordinator second(controller, std::move(reader), [this] { return now(); });
    second.setTriggers(
        {trigger(u"idle"_s, {idleAtMost(60)}), trigger(u"low"_s, {batteryAtMost(50)})});
    second.start();
    // The sample has been neither delivered nor evaluated at this point, even though its values
    // would satisfy the trigger.
    EXPECT_FALSE(controller.isActive());
    scheduler.runPosted();
    EXPECT_EQ(second.activeTriggerID(), u"idle"_s);
    second.stop();
}

TEST_F(CoordinatorTest, ARestartEvaluatesTheKeptSampleAtOnce) {
    coordinator->setTriggers({trigger(u"A"_s, {external()})});
    environment.externalDisplays = 1;
    coordinator->start();
    scheduler.runPosted();
    coordinator->stop();
    EXPECT_FALSE(controller.isActive());
    coordinator->start();
    // The scheduler does not run between the restart and this check, so the result can only come
    // from the sample kept over the stop.
    EXPECT_EQ(coordinator->activeTriggerID(), u"A"_s) << "the kept sample is real";
}

TEST_F(CoordinatorTest, DisabledTriggersAreIgnoredAndAddNoNeeds) {
    // The display condition adds no need of its own: the expected needs below are just Wi-Fi and
    // processes.
    const AwakeTrigger wifiAndProcess =
        trigger(u"W"_s, {{AwakeCondition::WifiNetwork{u"Ev"_s}},
                         {AwakeCondition::ProcessRunning{u"ffmpeg"_s}},
                         external()});
    // Its one condition is made true further down, so that nothing but the enabled flag keeps this
    // trigger from starting.
    AwakeTrigger disabled = wifiAndProcess;
    disabled.isEnabled = false;
    disabled.conditions = {external()};

    const struct {
        const char* what;
        QList<AwakeTrigger> triggers;
        // The expected bit mask: the needs of all enabled triggers combined, or 0 when there are
        // none.
        int needs;
    } cases[] = {
        {"none", {}, 0},
        {"wifi and process",
         {wifiAndProcess},
         EnvironmentNeeds::wifi | EnvironmentNeeds::processes},
        {"disabled",
         {[&] {
             // Copies the trigger and switches the copy off within the table. It still names a
             // network and a process, yet must ask for neither.
             AwakeTrigger t = wifiAndProcess;
             t.isEnabled = false;
             return t;
         }()},
         0},
        {"bluetooth and audio",
         {trigger(u"X"_s, {{AwakeCondition::BluetoothDeviceConnected{u"K"_s}},
                           {AwakeCondition::AudioOutputActive{}}})},
         EnvironmentNeeds::bluetooth | EnvironmentNeeds::audio},
    };
    for (const auto& c : cases) {
        // The coordinator has not been started here, so the needs follow the list and not the
        // running state. Each assignment replaces the needs of the case before.
        coordinator->setTriggers(c.triggers);
        EXPECT_EQ(coordinator->reader().needs().rawValue, c.needs) << c.what;
    }

    coordinator->setTriggers({disabled});
    environment.externalDisplays = 1;
    coordinator->start();
    scheduler.runPosted();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(coordinator->activeTriggerID(), std::nullopt);
}

TEST_F(CoordinatorTest, AssigningTheSameListNotifiesNobodyButRecomputesTheNeeds) {
    const QList<AwakeTrigger> list{trigger(u"W"_s, {{AwakeCondition::WifiNetwork{u"Ev"_s}}})};
    QSignalSpy changed(coordinator.get(), &AwakeTriggerCoordinator::triggersChanged);
    coordinator->setTriggers(list);
    EXPECT_EQ(changed.count(), 1);
    // Clears the needs behind the coordinator's back. The second, equal assignment must bring them
    // back even though it signals nothing.
    coordinator->reader().setNeeds({});
    coordinator->setTriggers(list);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(coordinator->reader().needs().rawValue, EnvironmentNeeds::wifi);
}

TEST_F(CoordinatorTest, UserSessionsAreLeftAloneUntilATriggerTakesOver) {
    coordinator->setTriggers({trigger(u"A"_s, {external()})});
    coordinator->start();
    scheduler.runPosted();
    // Started directly on the controller, as a user would, while no trigger holds. The sample that
    // follows leaves the winner at none, so the coordinator has no reason to touch it.
    controller.start(AwakeSessionKind::duration(3600), AwakeOptions::defaultValue(), u"1 saat"_s);
    environment.systemIdle = 8;
    nextSample();
    EXPECT_EQ(controller.reason(), u"1 saat"_s) << "no trigger holds: the user's session stays";

    environment.externalDisplays = 1;
    nextSample();
    EXPECT_EQ(controller.reason(), u"Tetik A"_s);
    // The user's one-hour session has been replaced and not merged: the trigger's own session has
    // no end.
    EXPECT_EQ(controller.kind(), AwakeSessionKind::indefinite());

    // The user ends it by hand: not restarted while the trigger keeps holding.
    controller.stop();
    environment.systemIdle = 9;
    // A is still the winner in this sample. Sessions start when the winner changes, so one that
    // was stopped by hand is not started again.
    nextSample();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(coordinator->activeTriggerID(), u"A"_s);

    // The user starts a session of their own; it ends when the trigger stops holding.
    controller.start(AwakeSessionKind::duration(600), AwakeOptions::defaultValue(), u"kendi"_s);
    environment.externalDisplays = 0;
    // The winner goes from A to none, and that stops the controller whatever session it is
    // running, here the user's own.
    nextSample();
    EXPECT_FALSE(controller.isActive());
}

TEST_F(CoordinatorTest, StopEndsOnlyASessionATriggerStarted) {
    coordinator->setTriggers({trigger(u"A"_s, {external()})});
    environment.externalDisplays = 1;
    coordinator->start();
    scheduler.runPosted();
    ASSERT_TRUE(controller.isActive());
    coordinator->stop();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(coordinator->activeTriggerID(), std::nullopt);
    // An untimed session has no expiry watch, so a pending entry here could only come from the
    // polling.
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "the reader stopped polling too";

    controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"el"_s);
    // No trigger is active at this second stop, so the coordinator leaves the running session
    // alone.
    coordinator->stop();
    EXPECT_TRUE(controller.isActive()) << "a user session survives a stop with no trigger session";
}

TEST_F(CoordinatorTest, ScheduleConditionsReadTheInjectedClock) {
    // Saturday 2026-05-02 10:00 UTC is minute 600 of weekday 7.
    const Date saturday = Date::fromUnix(1777716000);
    // This coordinator gets a fixed clock of its own, while the controller stays on virtual time.
    // A match therefore has to come from the injected date.
    AwakeTriggerCoordinator timed(controller,
                                  std::make_unique<TriggerEnvironmentReader>(
                                      scheduler,
                                      [](EnvironmentNeeds) { return neutralTriggerEnvironment(); },
                                      [](std::function<void()> job) { job(); }),
                                  [&] { return saturday; });
    // Minutes 540 to 660 are 09:00 to 11:00 in UTC, so minute 600 on weekday 7 lies inside the
    // window.
    timed.setTriggers({trigger(u"S"_s, {{AwakeCondition::Schedule{{7}, 540, 660, u"UTC"_s}}})});
    timed.start();
    scheduler.runPosted();
    EXPECT_EQ(timed.activeTriggerID(), u"S"_s);
    timed.stop();
}

// Sampling costs a pass over the machine every five seconds: with no trigger enabled nothing
// reads it, so it is not taken, and switching the last trigger off ends the polling and the
// session the trigger held.
TEST_F(CoordinatorTest, TheEnvironmentIsPolledOnlyWhileSomeTriggerIsEnabled) {
    int probes = 0;
    auto reader = std::make_unique<TriggerEnvironmentReader>(
        scheduler,
        [&](EnvironmentNeeds) {
            ++probes;
            return environment;
        },
        [](std::function<void()> job) { job(); });
    AwakeTriggerCoordinator watched(controller, std::move(reader), [this] { return now(); });
    AwakeTrigger off = trigger(u"A"_s, {external()});
    off.isEnabled = false;
    // Delivers what is posted, lets sixty seconds pass, which covers several poll intervals, and
    // delivers the last sample as well.
    const auto aMinute = [&] {
        scheduler.runPosted();
        scheduler.advance(60);
        scheduler.runPosted();
    };

    watched.setTriggers({off});
    watched.start();
    aMinute();
    // The coordinator was started, but with its one trigger off it must not take even a first
    // sample.
    EXPECT_EQ(probes, 0);
    EXPECT_FALSE(watched.reader().isPolling());

    environment.externalDisplays = 1;
    watched.setTriggers({trigger(u"A"_s, {external()})});
    // Runs posted work without moving the clock, so the single probe comes from the new list and
    // not from a poll interval.
    scheduler.runPosted();
    EXPECT_EQ(probes, 1) << "switched on: a sample at once";
    EXPECT_EQ(watched.activeTriggerID(), u"A"_s);
    aMinute();
    EXPECT_GT(probes, 1) << "and then one per interval";

    const int whileOn = probes;
    // The display is still connected, so the session ends because the trigger is switched off, not
    // because its condition fails.
    watched.setTriggers({off});
    aMinute();
    // An unchanged count after a whole minute shows that the polling itself ended, not just the
    // session.
    EXPECT_EQ(probes, whileOn);
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(watched.activeTriggerID(), std::nullopt);

    // Stopped, a change of the list starts nothing.
    watched.stop();
    // The trigger is enabled and its condition still holds, so being stopped is the one thing that
    // keeps the coordinator from sampling.
    watched.setTriggers({trigger(u"A"_s, {external()})});
    aMinute();
    EXPECT_EQ(probes, whileOn);
}
