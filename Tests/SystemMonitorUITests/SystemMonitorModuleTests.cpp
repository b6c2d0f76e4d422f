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
    report.availableGeometry = QRect(0, 30, 1728, 1087);
    report.scale = 1;
    return report;
}

MetricsSnapshot cpuAt(double total) {
    MetricsSnapshot snapshot;
    snapshot.cpu = CPUReading{total, {}, {}, {}, {}};
    return snapshot;
}

class MonitorModuleTest : public ::testing::Test {
protected:
    MetricsFixture metrics;
    ManualScheduler clock{5000};
    SystemMonitorModule module{metrics.store, clock};
    InProcessScreenList screens{{screen()}, 0};
    NotchController controller{clock, screens};

    // The store publishes `snapshot`, `seconds` after the previous one on the module's clock.
    void publishAfter(TimeInterval seconds, const MetricsSnapshot& snapshot) {
        clock.advance(seconds);
        metrics.publish(snapshot);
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
    EXPECT_EQ(module.toolMeta(), QStringLiteral("— · —"));
}

TEST_F(MonitorModuleTest, HoldsAtMostOneTokenOfEachKind) {
    module.endSummary();
    module.endDetail();
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    module.beginSummary();
    module.beginSummary();
    EXPECT_EQ(metrics.store->subscriptionCount(), 1u);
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
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    EXPECT_FALSE(metrics.store->isRunning());
}

TEST_F(MonitorModuleTest, AlertsFollowPublishedSnapshotsAndClearAfterFiveSeconds) {
    module.activate();
    EXPECT_TRUE(metrics.store->hasStarted());
    metrics.hold();
    EXPECT_FALSE(module.currentAlert()) << "no pass at activation";

    publishAfter(1, cpuAt(0.95));
    publishAfter(60, cpuAt(0.96));
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::cpu);
    EXPECT_EQ(module.pendingEvent(),
              (NotchEvent{QStringLiteral("systemmonitor.alert.cpu"), NotchPriority::system, 5}));
    EXPECT_EQ(module.toolMeta(), QStringLiteral("96% · —"));

    clock.advance(4.9);
    EXPECT_TRUE(module.pendingEvent());
    clock.advance(0.2 + 0.2);
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.currentAlert());
}

TEST_F(MonitorModuleTest, ASecondAlertReplacesTheFirstForItsOwnFullTime) {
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

    MetricsSnapshot both = cpuAt(0.1);
    both.disk = DiskReading{{}, 1, 100};
    publishAfter(2, both);
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->metric, MetricID::disk);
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
    EXPECT_EQ(module.currentAlert()->metric, MetricID::disk);
    EXPECT_EQ(module.pendingEvent()->id, QStringLiteral("systemmonitor.alert.disk"));
}

TEST_F(MonitorModuleTest, OnlyDisabledRulesRaiseNothingAndEmptyRulesMeanTheBuiltInOnes) {
    MetricAlertRule disabled{
        QUuid::createUuid(), MetricID::cpu, MetricComparison::above, 0.1, 0, 0, false};
    module.setAlertRules({disabled});
    module.activate();
    metrics.hold();
    publishAfter(1, cpuAt(0.99));
    publishAfter(100, cpuAt(0.99));
    EXPECT_FALSE(module.currentAlert());

    module.setAlertRules({});
    publishAfter(1, cpuAt(0.98));
    publishAfter(61, cpuAt(0.97));
    ASSERT_TRUE(module.currentAlert());
    EXPECT_EQ(module.currentAlert()->id, MetricAlertRule::defaults()[2].id);
}

TEST_F(MonitorModuleTest, DeactivationClearsAtOnceButKeepsTheCooldowns) {
    module.activate();
    metrics.hold();
    module.beginSummary();
    module.beginDetail();
    publishAfter(1, cpuAt(0.95));
    publishAfter(60, cpuAt(0.95));
    ASSERT_TRUE(module.currentAlert());

    module.deactivate();
    EXPECT_FALSE(module.currentAlert());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(module.holdsSummary());
    EXPECT_FALSE(module.holdsDetail());
    EXPECT_EQ(metrics.store->subscriptionCount(), 1u) << "only the test's own token is left";
    EXPECT_TRUE(clock.pendingTasks().empty());
    // While off, snapshots are not evaluated.
    publishAfter(1, cpuAt(0.1));

    module.activate();
    publishAfter(1, cpuAt(0.95));
    publishAfter(100, cpuAt(0.95));
    EXPECT_FALSE(module.currentAlert()) << "the breach before deactivation was never re-armed";
}

TEST_F(MonitorModuleTest, ToolAndCardOpenTheDashboardThroughTheController) {
    EXPECT_EQ(module.expandedView(nullptr)->sizeHint().width() <= 0, true)
        << "no card without a controller";

    module.activateTool(controller);
    EXPECT_TRUE(module.holdsDetail());
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("systemmonitor"));
    EXPECT_EQ(controller.state(), NotchState::expanded);

    module.endDetail();
    controller.close();
    module.setController(&controller);
    std::unique_ptr<QWidget> view(module.expandedView(nullptr));
    auto* card = qobject_cast<SystemSummaryCard*>(view.get());
    ASSERT_NE(card, nullptr);
    card->click();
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
    module.setController(&controller);
    EXPECT_FALSE(module.holdsDetail()) << "the calm notch shows no dashboard";
    EXPECT_FALSE(module.holdsSummary());

    controller.setState(NotchState::expanded);
    EXPECT_TRUE(module.holdsSummary());
    EXPECT_FALSE(module.holdsDetail());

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
    std::unique_ptr<QWidget> empty(module.eventView(nullptr));
    EXPECT_EQ(qobject_cast<SystemAlertView*>(empty.get()), nullptr);
    module.activate();
    metrics.hold();
    MetricsSnapshot full = busyMachine();
    full.memory->pressure = MemoryPressure::critical;
    publishAfter(1, full);
    publishAfter(31, full);
    std::unique_ptr<QWidget> view(module.eventView(nullptr));
    auto* alert = qobject_cast<SystemAlertView*>(view.get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alert().metric, MetricID::memory);
    render(*alert, QStringLiteral("SystemMonitor-MemoryAlert"));
}
