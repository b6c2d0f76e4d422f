/*
 * Runs the system monitor module together with a real store and a real notch controller, and
 * checks its subscriptions, its alerts and the way it opens the dashboard. Snapshots published by
 * the store reach the module, which evaluates them against its alert rules using its own clock. An
 * alert is handed to the history callback at once, but its display time and quiet period depend on
 * whether the notch's band is free to show it. Summary and detail tokens follow the notch's state
 * and focus once a controller is set. Most alert tests first call metrics.hold(), because without
 * a demand the store makes no pass.
 */
#include "MetricsFixture.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemDashboardView.h"
#include "SystemMonitorUI/SystemMonitorModule.h"
#include "SystemMonitorUI/SystemSummaryCard.h"

#include "NotchKit/NotchController.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::monitortest;

namespace {

ScreenReport screen() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1728, 1117);
    // The top 30 pixels are reserved, which leaves 1117 - 30 = 1087 of the height.
    report.availableGeometry = QRect(0, 30, 1728, 1087);
    report.scale = 1;
    return report;
}

MetricsSnapshot cpuAt(double total) {
    MetricsSnapshot snapshot;
    // With no other reading in the snapshot, rules for memory, disk or battery have nothing to
    // judge and a test sees the processor rule alone.
    snapshot.cpu = CPUReading{total, {}, {}, {}, {}};
    return snapshot;
}

// Two schedulers are at work: the fixture's drives the store, while this clock times the module's
// alerts and the controller. Advancing one does not move the other.
class MonitorModuleTest : public ::testing::Test {
protected:
    MetricsFixture metrics;
    ManualScheduler clock{5000};
    SystemMonitorModule module{metrics.store, clock};
    InProcessScreenList screens{{screen()}, 0};
    NotchController controller{clock, screens};

    // The store publishes `snapshot`, `seconds` after the previous one on the module's clock.
    void publishAfter(TimeInterval seconds, const MetricsSnapshot& snapshot) {
        // The module's clock moves first, so the snapshot is judged at the later time. Publishing
        // first would make every breach look shorter by that step.
        clock.advance(seconds);
        metrics.publish(snapshot);
    }
    // The store publishes `snapshot` every 5 s (the economy pace) for `seconds`.
    void keepPublishing(TimeInterval seconds, const MetricsSnapshot& snapshot) {
        // Steps of 5 s keep the samples close enough together to count as continuous watching. 60
        // seconds make 12 passes, the last one exactly 60 s after the start.
        for (TimeInterval done = 0; done < seconds; done += 5) {
            publishAfter(5, snapshot);
        }
    }
};

} // namespace

TEST_F(MonitorModuleTest, PresentsItselfToTheNotch) {
    EXPECT_EQ(module.id(), QStringLiteral("systemmonitor"));
    EXPECT_EQ(module.displayName(), QStringLiteral("Sistem"));
    EXPECT_TRUE(module.isEnabled());
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::chrome);
    EXPECT_EQ(module.expandedMaxWidth(), 200);
    EXPECT_EQ(module.expandedOrder(), 25);
    EXPECT_EQ(module.focusedSize(), QSizeF(1060, 300));
    EXPECT_EQ(module.toolDescriptor(),
              (NotchToolDescriptor{QStringLiteral("Sistem"),
                                   QStringLiteral("gauge.with.dots.needle.bottom.50percent"),
                                   NotchToolTint::cobalt, 20}));
    EXPECT_FALSE(module.glyph());
    // No snapshot has been published, so both figures of the tool's caption are dashes.
    EXPECT_EQ(module.toolMeta(), QStringLiteral("— · —"));
}

TEST_F(MonitorModuleTest, HoldsAtMostOneTokenOfEachKind) {
    // Ending a kind that was never begun must do nothing; the notch may report a state that the
    // module is already in.
    module.endSummary();
    module.endDetail();
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    module.beginSummary();
    module.beginSummary();
    EXPECT_EQ(metrics.store->subscriptionCount(), 1u);
    // The summary asks for just the three metrics its card shows. With the detail token added, the
    // store works for the union of both demands and at the faster detail pace.
    EXPECT_EQ(metrics.store->demand(),
              MetricDemand::cpu | MetricDemand::memory | MetricDemand::network);
    EXPECT_EQ(metrics.store->pace(), MetricPace::glance);
    module.beginDetail();
    module.beginDetail();
    EXPECT_EQ(metrics.store->subscriptionCount(), 2u);
    EXPECT_EQ(metrics.store->demand(), MetricDemand::all);
    EXPECT_EQ(metrics.store->pace(), MetricPace::detail);
    module.endSummary();
    module.endDetail();
    // Giving back the last token also stops the store's loop, so nothing is sampled while nobody
    // looks.
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    EXPECT_FALSE(metrics.store->isRunning());
}

TEST_F(MonitorModuleTest, AlertsFollowPublishedSnapshotsAndClearAfterFiveSeconds) {
    module.activate();
    EXPECT_TRUE(metrics.store->hasStarted());
    // The pass that hold() waits for carries empty readings, so it cannot raise an alert.
    metrics.hold();
    EXPECT_FALSE(module.currentAlert()) << "no pass at activation";

    // The breach begins at this sample. The twelve passes that follow bring it to 60 s, which the
    // built-in processor rule requires, so the alert is raised by the very last of them.
    publishAfter(1, cpuAt(0.95));
    keepPublishing(60, cpuAt(0.96));
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::cpu);
    EXPECT_EQ(module.pendingEvent(),
              (NotchEvent{QStringLiteral("systemmonitor.alert.cpu"), NotchPriority::system, 5}));
    EXPECT_EQ(module.toolMeta(), QStringLiteral("96% · —"));

    clock.advance(4.9);
    EXPECT_TRUE(module.pendingEvent());
    // 4.9 + 0.4 = 5.3 s after the alert, just past its display time of 5 s. The event and the
    // alert go together.
    clock.advance(0.2 + 0.2);
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.currentAlert());
}

TEST_F(MonitorModuleTest, ASecondAlertReplacesTheFirstForItsOwnFullTime) {
    // With zeros in both fields before the enabled flag, these rules fire on the first breaching
    // pass and need no sustained load.
    const MetricAlertRule cpuRule{
        QUuid::createUuid(), MetricID::cpu, MetricComparison::above, 0.5, 0, 0, true};
    const MetricAlertRule diskRule{
        QUuid::createUuid(), MetricID::disk, MetricComparison::below, 0.1, 0, 0, true};
    module.setAlertRules({diskRule, cpuRule});
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.9));
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::cpu);

    // The processor falls back below its limit while the disk drops to 1 percent free, so this
    // pass raises just the disk alert.
    MetricsSnapshot both = cpuAt(0.1);
    both.disk = DiskReading{{}, 1, 100};
    publishAfter(2, both);
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::disk);
    // The first alert is now 6 s old. If its timer were not replaced, it would already have
    // cleared the second alert, which is 4 s old; at 5.5 s that one ends on its own.
    clock.advance(4);
    EXPECT_TRUE(module.currentAlert()) << "4 s after the second alert";
    clock.advance(1.5);
    EXPECT_FALSE(module.currentAlert());

    // Both rules fire in one pass: only the first of the list is shown.
    MetricsSnapshot safe = cpuAt(0.1);
    safe.disk = DiskReading{{}, 50, 100};
    publishAfter(1, safe);
    MetricsSnapshot breached = cpuAt(0.9);
    breached.disk = DiskReading{{}, 1, 100};
    publishAfter(1, breached);
    ASSERT_TRUE(module.currentAlert());
    // Disk comes first in the list given to setAlertRules(), and that order decides, not the size
    // of the breach.
    EXPECT_EQ(module.currentAlert()->metric, MetricID::disk);
    EXPECT_EQ(module.pendingEvent()->id, QStringLiteral("systemmonitor.alert.disk"));
}

TEST_F(MonitorModuleTest, OnlyDisabledRulesRaiseNothingAndEmptyRulesMeanTheBuiltInOnes) {
    MetricAlertRule disabled{
        QUuid::createUuid(), MetricID::cpu, MetricComparison::above, 0.1, 0, 0, false};
    // A list holding one disabled rule is not empty, so the built-in rules do not step in, and
    // even 0.99 raises nothing.
    module.setAlertRules({disabled});
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.99));
    publishAfter(100, cpuAt(0.99));
    EXPECT_FALSE(module.currentAlert());

    module.setAlertRules({});
    publishAfter(1, cpuAt(0.98));
    keepPublishing(60, cpuAt(0.97));
    ASSERT_TRUE(module.currentAlert());
    // The id shows that the alert came from the built-in list, where the processor rule has index
    // 2.
    EXPECT_EQ(module.currentAlert()->id, MetricAlertRule::defaults()[2].id);
}

TEST_F(MonitorModuleTest, DeactivationClearsAtOnceButKeepsTheCooldowns) {
    module.activate();
    metrics.hold();
    // Together with the fixture's own token there are now three subscriptions; deactivation must
    // return the module's two and leave the third alone.
    module.beginSummary();
    module.beginDetail();
    publishAfter(1, cpuAt(0.95));
    keepPublishing(60, cpuAt(0.95));
    ASSERT_TRUE(module.currentAlert());

    module.deactivate();
    EXPECT_FALSE(module.currentAlert());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.holdsSummary());
    EXPECT_FALSE(module.holdsDetail());
    EXPECT_EQ(metrics.store->subscriptionCount(), 1u) << "only the test's own token is left";
    // The timer that would have ended the alert is cancelled too, so it cannot fire into a later
    // activation.
    EXPECT_TRUE(clock.pendingTasks().empty());
    // While off, snapshots are not evaluated.
    publishAfter(1, cpuAt(0.1));

    module.activate();
    publishAfter(1, cpuAt(0.95));
    publishAfter(100, cpuAt(0.95));
    EXPECT_FALSE(module.currentAlert()) << "the breach before deactivation was never re-armed";
}

// The meeting's band holds the notch while the processor alert fires: the alert waits for the
// band, is shown for its full time once the band frees, and its quiet period starts then.
TEST_F(MonitorModuleTest, AnAlertHiddenByAHigherBandIsShownWhenTheBandFrees) {
    bool bandFree = false;
    // The callback captures the local flag by reference, so setting bandFree later changes the
    // module's next answer without another call.
    module.setBandAvailability([&] { return bandFree; });
    QList<MetricAlert> recorded;
    module.setOnAlert([&](const MetricAlert& alert) { recorded.append(alert); });
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.95));
    keepPublishing(60, cpuAt(0.97));
    ASSERT_TRUE(module.currentAlert());
    // Raised and shown are separate states: currentAlert() already holds the alert and the event
    // is pending, but its display time has not begun.
    EXPECT_FALSE(module.isCurrentAlertShown());
    ASSERT_EQ(recorded.size(), 1) << "the history hears of it at once";
    EXPECT_EQ(recorded.first().metric, MetricID::cpu);

    // 30 s is six times the normal display time, enough to prove that the clearing timer does not
    // run while the band is taken.
    keepPublishing(30, cpuAt(0.97));
    EXPECT_TRUE(module.currentAlert()) << "still waiting, not cleared unseen";
    EXPECT_TRUE(module.pendingEvent());

    bandFree = true;
    const TimeInterval freed = clock.monotonicNow();
    // Nothing tells the module that the band is free; it asks again at a fixed interval. Advancing
    // by slightly more than one interval guarantees that one such check has happened.
    clock.advance(SystemMonitorModule::bandRecheckInterval + 0.2);
    ASSERT_TRUE(module.isCurrentAlertShown());
    // firedAt is moved from the raising to the showing. The fallback 0 lies far below this clock's
    // start of 5000, so a missing entry would fail the comparison.
    const TimeInterval shownAt =
        module.alertState().entries.value(recorded.first().id).firedAt.value_or(0);
    EXPECT_GE(shownAt, freed) << "the quiet period runs from the showing";
    EXPECT_LE(shownAt, clock.monotonicNow());
    // The recheck may fall anywhere within the interval, so the wait is counted from the recorded
    // showing: 4.8 s after it the alert is still there, and 0.6 s later, at 5.4 s, it has gone.
    clock.advance(shownAt + 4.8 - clock.monotonicNow());
    EXPECT_TRUE(module.currentAlert()) << "its full time";
    clock.advance(0.6);
    EXPECT_FALSE(module.currentAlert());
    EXPECT_FALSE(module.pendingEvent());
}

// The load ends while the meeting still holds the notch: the stale alert is withdrawn and does
// not silence the next long loads with a quiet period nobody saw.
TEST_F(MonitorModuleTest, AnAlertNeverSeenLeavesNoQuietPeriod) {
    bool bandFree = false;
    module.setBandAvailability([&] { return bandFree; });
    int recorded = 0;
    module.setOnAlert([&](const MetricAlert&) { ++recorded; });
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.95));
    keepPublishing(60, cpuAt(1.0));
    ASSERT_TRUE(module.currentAlert());
    // The alert was raised but never shown. One reading below the limit withdraws it, together
    // with its pending event and any quiet period.
    publishAfter(2, cpuAt(0.2));
    EXPECT_FALSE(module.currentAlert()) << "the load has passed";
    EXPECT_FALSE(module.pendingEvent());

    // The meeting ends; minutes later the processor is busy for 85 s: that alert is shown.
    bandFree = true;
    // The second alert comes 2 + 300 + 1 + 60 = 363 s after the unseen one. That is still inside
    // the quiet period a shown alert would have left, so it appears only because the first one
    // left none.
    keepPublishing(300, cpuAt(0.2));
    publishAfter(1, cpuAt(1.0));
    keepPublishing(60, cpuAt(1.0));
    EXPECT_EQ(recorded, 2);
    EXPECT_TRUE(module.isCurrentAlertShown());
    keepPublishing(25, cpuAt(1.0));
    publishAfter(1, cpuAt(0.2));

    // The next load within the quiet period of the alert the user saw stays quiet.
    keepPublishing(300, cpuAt(0.2));
    publishAfter(1, cpuAt(1.0));
    // This load lasts long enough to qualify, but reaches its 60 s only 25 + 1 + 300 + 1 + 60 =
    // 387 s after the alert that was shown. The quiet period still covers it, so the count stays
    // at 2.
    keepPublishing(85, cpuAt(1.0));
    EXPECT_EQ(recorded, 2);
}

// Sampling pauses while nobody demands figures: a breach seen before the pause is not known to
// have lasted, so one high sample afterwards is not a long load.
TEST_F(MonitorModuleTest, ABreachDoesNotSpanAPauseInSampling) {
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.95));
    keepPublishing(30, cpuAt(0.95));
    // By timestamps alone the breach would now be over ten minutes long. The gap between samples
    // breaks it, so this sample starts a new one: 55 s later is too early, and the next 5 s
    // complete the 60.
    publishAfter(600, cpuAt(0.99));
    EXPECT_FALSE(module.currentAlert()) << "one sample after ten minutes unwatched";
    keepPublishing(55, cpuAt(0.99));
    EXPECT_FALSE(module.currentAlert());
    keepPublishing(5, cpuAt(0.99));
    EXPECT_TRUE(module.currentAlert()) << "60 s watched";
}

// Every alert of a pass reaches the history, also those the band does not show.
TEST_F(MonitorModuleTest, EveryAlertOfAPassIsHandedOn) {
    const MetricAlertRule cpuRule{
        QUuid::createUuid(), MetricID::cpu, MetricComparison::above, 0.5, 0, 0, true};
    const MetricAlertRule diskRule{
        QUuid::createUuid(), MetricID::disk, MetricComparison::below, 0.1, 0, 0, true};
    module.setAlertRules({diskRule, cpuRule});
    QList<MetricID> recorded;
    module.setOnAlert([&](const MetricAlert& alert) { recorded.append(alert.metric); });
    module.activate();
    metrics.hold();
    MetricsSnapshot breached = cpuAt(0.9);
    breached.disk = DiskReading{{}, 1, 100};
    // Both rules fire in this single pass. The callback receives them in rule order, disk first,
    // while the band takes just the first.
    publishAfter(1, breached);
    EXPECT_EQ(recorded, (QList<MetricID>{MetricID::disk, MetricID::cpu}));
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::disk);
    EXPECT_TRUE(module.isCurrentAlertShown()) << "no band check wired: shown at once";
}

TEST_F(MonitorModuleTest, ToolAndCardOpenTheDashboardThroughTheController) {
    // The card needs a controller to open the dashboard, so without one the view is an empty
    // placeholder with no usable size hint.
    EXPECT_EQ(module.expandedView(nullptr)->sizeHint().width() <= 0, true)
        << "no card without a controller";

    // Opening from the tool uses the controller passed in, so it works before setController() has
    // been called.
    module.activateTool(controller);
    EXPECT_TRUE(module.holdsDetail());
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("systemmonitor"));
    EXPECT_EQ(controller.state(), NotchState::expanded);

    // Both the token and the notch are put back to their closed state, so that the clicks below
    // have to open everything again.
    module.endDetail();
    controller.close();
    module.setController(&controller);
    std::unique_ptr<QWidget> view(module.expandedView(nullptr));
    auto* card = qobject_cast<SystemSummaryCard*>(view.get());
    ASSERT_NE(card, nullptr);
    card->click();
    // The second click finds the dashboard open. The total stays at two, one summary and one
    // detail token, because beginning a held kind adds nothing.
    card->click();
    EXPECT_TRUE(module.holdsDetail());
    EXPECT_TRUE(module.holdsSummary()) << "the notch is expanded";
    EXPECT_EQ(metrics.store->subscriptionCount(), 2u) << "two taps subscribe once";
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("systemmonitor"));
    EXPECT_EQ(controller.focusedSize(), QSizeF(1060, 300));

    std::unique_ptr<QWidget> dashboard(module.focusedView(nullptr));
    EXPECT_NE(qobject_cast<SystemDashboardView*>(dashboard.get()), nullptr);
}

TEST_F(MonitorModuleTest, FollowsTheNotchFocus) {
    module.beginDetail();
    // Connecting a controller brings the tokens in line with the notch's present state, which is
    // why the detail demand taken just before is dropped.
    module.setController(&controller);
    EXPECT_FALSE(module.holdsDetail()) << "the calm notch shows no dashboard";
    EXPECT_FALSE(module.holdsSummary());

    controller.setState(NotchState::expanded);
    EXPECT_TRUE(module.holdsSummary());
    EXPECT_FALSE(module.holdsDetail());

    // Expanding alone gives the summary; focus on this module adds the detail. Clearing the focus
    // and closing the notch undo them one by one, in that order, down to zero subscriptions.
    module.openSystemMonitorDashboard();
    EXPECT_TRUE(module.holdsDetail());
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("systemmonitor"));

    controller.clearFocus();
    EXPECT_FALSE(module.holdsDetail()) << "leaving the dashboard ends the detail demand";
    EXPECT_TRUE(module.holdsSummary());
    controller.close();
    EXPECT_FALSE(module.holdsSummary());
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
}

TEST_F(MonitorModuleTest, EventViewShowsTheCurrentAlert) {
    // Without an alert there is no SystemAlertView to show, so callers must not assume that type.
    std::unique_ptr<QWidget> empty(module.eventView(nullptr));
    EXPECT_EQ(qobject_cast<SystemAlertView*>(empty.get()), nullptr);
    module.activate();
    metrics.hold();
    MetricsSnapshot full = busyMachine();
    // Critical pressure is the one reading here that stands out: the processor is at 34 percent,
    // the disk about 21 percent free and the battery at 76. The alert after 30 s is therefore the
    // memory one.
    full.memory->pressure = MemoryPressure::critical;
    publishAfter(1, full);
    keepPublishing(30, full);
    std::unique_ptr<QWidget> view(module.eventView(nullptr));
    auto* alert = qobject_cast<SystemAlertView*>(view.get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alert().metric, MetricID::memory);
    render(*alert, QStringLiteral("SystemMonitor-MemoryAlert"));
}
