/*
 * Drives the battery module with readings pushed into a real BatterySource that was built on a
 * null argument, so the tests choose what it reports. A reading travels from the source to the
 * module as a posted task, and time for the hints passes on the same ManualScheduler, so nothing
 * changes until a test runs or advances that clock. The tests follow charger hints across
 * activation, the charge thresholds behind glyph and symbol, the remaining time texts, and what is
 * left once the battery disappears.
 */
#include "MetricsFixture.h"
#include "NotchModules/Battery/BatteryModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "SystemMetrics/BatterySource.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::monitortest;

namespace {

// The clock and the source are declared before the module because it is constructed from both;
// members are destroyed in reverse, so both also outlive it.
class BatteryModuleTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    std::shared_ptr<BatterySource> source = std::make_shared<BatterySource>(nullptr);
    BatteryModule module{source, clock};

    // The source changes; the module hears of it on the interface thread.
    void apply(int percentage, bool charging, std::optional<int> minutes = std::nullopt,
               bool present = true) {
        // Applying to the source alone is not enough: the module keeps its old state until
        // runPosted() delivers the change. Tests that need the moment in between call the two
        // steps themselves.
        source->apply(BatteryReading{percentage, charging, present, minutes});
        clock.runPosted();
    }
};

} // namespace

TEST_F(BatteryModuleTest, ChargerChangesRaiseATwoSecondHint) {
    EXPECT_EQ(module.id(), QStringLiteral("battery"));
    EXPECT_EQ(module.displayName(), QStringLiteral("Pil"));
    EXPECT_EQ(module.expandedOrder(), 10);
    EXPECT_FALSE(module.focusedSize());
    EXPECT_FALSE(module.toolDescriptor());

    // The reading is in place before activation, so activate() picks it up as the baseline,
    // without a previous state to compare with and hence without a hint.
    source->apply(BatteryReading{80, true, true, 30});
    module.activate();
    EXPECT_EQ(module.percentage(), 80);
    EXPECT_FALSE(module.pendingEvent()) << "the first reading only records the state";

    clock.advance(10);
    apply(80, false);
    EXPECT_EQ(module.pendingEvent(),
              (NotchEvent{QStringLiteral("battery.power"), NotchPriority::system, 2}));
    // The first hint is 1 s old when the charger returns. After 1.5 s more it would be 2.5 s old
    // and gone, while the second is at 1.5 s; another 0.6 s takes the second to 2.1 s, past its
    // limit.
    clock.advance(1);
    apply(80, true);
    clock.advance(1.5);
    EXPECT_TRUE(module.pendingEvent()) << "the second change counts its own 2 s";
    clock.advance(0.6);
    EXPECT_FALSE(module.pendingEvent());

    apply(80, true);
    EXPECT_FALSE(module.pendingEvent()) << "no change, no hint";
}

TEST_F(BatteryModuleTest, AChangeWhileOffIsAnnouncedOnTheNextActivation) {
    module.activate();
    apply(50, false);
    module.deactivate();
    // Posted work is run as well, to show that the module ignores the change and is not merely
    // waiting for delivery. On the next activation the source says charging while the module last
    // recorded not charging, and that difference raises the hint.
    source->apply(BatteryReading{50, true, true, {}});
    clock.runPosted();
    EXPECT_FALSE(module.isCharging()) << "not following while off";
    module.activate();
    EXPECT_TRUE(module.pendingEvent());
    module.deactivate();
    EXPECT_FALSE(module.pendingEvent());
}

TEST_F(BatteryModuleTest, LowChargeAndChargingShowTheGlyph) {
    module.activate();
    struct Case {
        int percentage;
        bool charging;
        bool glyph;
        bool attention;
        QString symbol;
    };
    // The pairs sit on both sides of each limit: attention up to 20, and symbol steps at 10, 35,
    // 60 and 85. Charging overrides the level, so 5 percent on the charger gets the bolt symbol
    // and a glyph but no attention.
    const Case cases[] = {
        {20, false, true, true, QStringLiteral("battery.25percent")},
        {21, false, false, false, QStringLiteral("battery.25percent")},
        {9, false, true, true, QStringLiteral("battery.0percent")},
        {10, false, true, true, QStringLiteral("battery.25percent")},
        {34, false, false, false, QStringLiteral("battery.25percent")},
        {35, false, false, false, QStringLiteral("battery.50percent")},
        {59, false, false, false, QStringLiteral("battery.50percent")},
        {60, false, false, false, QStringLiteral("battery.75percent")},
        {84, false, false, false, QStringLiteral("battery.75percent")},
        {85, false, false, false, QStringLiteral("battery.100percent")},
        {5, true, true, false, QStringLiteral("battery.100percent.bolt")},
        {95, true, true, false, QStringLiteral("battery.100percent.bolt")},
    };
    for (const Case& c : cases) {
        apply(c.percentage, c.charging);
        EXPECT_EQ(module.glyph().has_value(), c.glyph) << c.percentage;
        EXPECT_EQ(module.needsAttention(), c.attention) << c.percentage;
        EXPECT_EQ(module.symbolName(), c.symbol) << c.percentage;
    }
    apply(95, true);
    EXPECT_EQ(module.glyph(), (NotchGlyph{QStringLiteral("battery"), NotchPriority::system,
                                          NotchGlyph::Side::trailing}));
}

TEST_F(BatteryModuleTest, RemainingTimeTexts) {
    module.activate();
    // 125 minutes split into 2 hours and 5 minutes. Below 60 the hour part is dropped, while
    // exactly 60 keeps a zero minute part. Without an estimate the text falls back to the module's
    // name.
    apply(40, false, 125);
    EXPECT_EQ(module.remainingText(), QStringLiteral("2sa 5dk kaldı"));
    apply(40, true, 59);
    EXPECT_EQ(module.remainingText(), QStringLiteral("dolmasına 59dk"));
    apply(40, true, std::nullopt);
    EXPECT_EQ(module.remainingText(), QStringLiteral("Pil"));
    EXPECT_EQ(BatteryModule::timeText(60), QStringLiteral("1sa 0dk"));
    EXPECT_EQ(BatteryModule::timeText(1234), QStringLiteral("20sa 34dk"));
}

TEST_F(BatteryModuleTest, LosingTheBatteryHidesTheModule) {
    module.activate();
    apply(64, true, 40);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::chrome);
    // Built without a parent, the view belongs to the unique_ptr. render() borrows it for a
    // temporary frame and unparents it before that frame dies, so it is deleted once.
    std::unique_ptr<QWidget> expanded(module.expandedView(nullptr));
    render(*expanded, QStringLiteral("SystemMonitor-BatteryExpanded"));
    std::unique_ptr<QWidget> event(module.eventView(nullptr));
    render(*event, QStringLiteral("SystemMonitor-BatteryEvent"));

    // The reading says not charging, yet the module keeps its earlier charging state when no
    // battery is present. The disappearance therefore does not count as unplugging and raises no
    // hint.
    apply(0, false, std::nullopt, false);
    EXPECT_FALSE(module.isPresent());
    EXPECT_FALSE(module.percentage());
    EXPECT_FALSE(module.minutesRemaining());
    EXPECT_TRUE(module.isCharging()) << "kept";
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::none);
    EXPECT_FALSE(module.glyph());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_EQ(module.symbolName(), QStringLiteral("bolt.slash"));
    std::unique_ptr<QWidget> empty(module.expandedView(nullptr));
    EXPECT_TRUE(empty->findChildren<NotchText*>().isEmpty());

    // A module that has gone away ignores refreshes already queued.
    auto other = std::make_unique<BatteryModule>(source, clock);
    other->activate();
    source->apply(BatteryReading{10, false, true, {}});
    // The order matters: apply() queues the refresh, reset() destroys its receiver, and
    // runPosted() then runs the queue. The check is that this completes without touching the
    // destroyed module.
    other.reset();
    clock.runPosted();
}
