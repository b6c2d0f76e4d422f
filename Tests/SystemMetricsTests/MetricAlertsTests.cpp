/*
 * Plays timed snapshots through evaluate and checks when an alert rule fires, stays quiet and
 * becomes ready again. The fixture holds the clock, the rule list and the AlertState that evaluate
 * carries from one call to the next, so what a step yields depends on the steps before it, and
 * times within a test must rise. A rule fires once its breach has lasted long enough, then needs
 * both a recovery and the end of its cooldown before it can fire again.
 */
#include "OrvelBase/ManualScheduler.h"
#include "SystemMetrics/MetricAlerts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

namespace {

MetricAlertRule builtIn(MetricID metric) {
    for (const MetricAlertRule& rule : MetricAlertRule::defaults()) {
        if (rule.metric == metric) {
            return rule;
        }
    }
    ADD_FAILURE() << "no built-in rule";
    // ADD_FAILURE marks the test as failed without leaving the function; a fatal ASSERT cannot be
    // used in a function that returns a value. The test goes on with a default rule.
    return {};
}

MetricsSnapshot cpuAt(double total) {
    MetricsSnapshot snapshot;
    snapshot.cpu = CPUReading{.total = total};
    return snapshot;
}

MetricsSnapshot memoryAt(MemoryPressure pressure) {
    MetricsSnapshot snapshot;
    snapshot.memory = MemoryReading{.used = 1, .total = 2, .pressure = pressure};
    return snapshot;
}

MetricsSnapshot diskAt(std::int64_t free, std::int64_t total) {
    MetricsSnapshot snapshot;
    snapshot.disk = DiskReading{.free = free, .total = total};
    return snapshot;
}

// Drives the evaluation on a manual clock, as the monitor module does on each snapshot.
class AlertTimeline : public ::testing::Test {
protected:
    QList<MetricAlert> at(TimeInterval time, const MetricsSnapshot& snapshot) {
        // The time is absolute within the test, so only the difference goes to advance: at(30)
        // after at(0) moves the clock by 30.
        clock.advance(time - clock.monotonicNow());
        return evaluate(rules, snapshot, state, clock.monotonicNow());
    }

    ManualScheduler clock;
    QList<MetricAlertRule> rules;
    AlertState state;
};

} // namespace

TEST_F(AlertTimeline, ProcessorRuleSustainsFiresOnceAndRearmsAfterCooldown) {
    const MetricAlertRule rule = builtIn(MetricID::cpu);
    rules = {rule};
    EXPECT_TRUE(at(0, cpuAt(0.95)).isEmpty());
    EXPECT_TRUE(at(30, cpuAt(0.97)).isEmpty());
    // The breach began at 0, so its 60 s are complete here. The alert carries the value of this
    // snapshot, 0.96, not the peak of 0.97.
    EXPECT_EQ(at(60, cpuAt(0.96)), QList<MetricAlert>({{rule.id, MetricID::cpu, 0.96}}));
    // Still in the same breach: no second alert, even long after the cooldown.
    EXPECT_TRUE(at(90, cpuAt(0.99)).isEmpty());
    // One value inside the limit ends the breach and marks the rule recovered, although the
    // cooldown that began at 60 s is still running.
    EXPECT_TRUE(at(100, cpuAt(0.5)).isEmpty());
    EXPECT_TRUE(state.entries.value(rule.id).recovered);

    // A new breach from 200 s: held long enough from 260 s, but the cooldown runs to 1860 s.
    for (TimeInterval t = 200; t < 1860; t += 7) {
        ASSERT_TRUE(at(t, cpuAt(0.95)).isEmpty()) << t;
    }
    // The last pass of the loop is at 1859 s, one second before the cooldown ends, so this is the
    // first pass with both waits behind it.
    EXPECT_EQ(at(1861, cpuAt(0.93)).size(), 1);
}

TEST_F(AlertTimeline, ABreachThatOutlastsTheCooldownDoesNotFireAgain) {
    MetricAlertRule rule = builtIn(MetricID::cpu);
    rule.sustainedFor = 0;
    rule.cooldown = 10;
    rules = {rule};
    EXPECT_EQ(at(0, cpuAt(0.95)).size(), 1);
    // The breach lasts ten cooldowns, so only the missing recovery holds the rule back. The low
    // value at 101 re-arms it, and without a sustain 102 fires at once.
    for (TimeInterval t = 5; t <= 100; t += 5) {
        ASSERT_TRUE(at(t, cpuAt(0.95)).isEmpty()) << t;
    }
    EXPECT_TRUE(at(101, cpuAt(0.1)).isEmpty());
    EXPECT_EQ(at(102, cpuAt(0.95)).size(), 1);
}

TEST_F(AlertTimeline, MemoryRuleBreachesOnlyAtCriticalPressure) {
    const MetricAlertRule rule = builtIn(MetricID::memory);
    rules = {rule};
    for (TimeInterval t = 0; t <= 120; t += 10) {
        ASSERT_TRUE(at(t, memoryAt(MemoryPressure::warning)).isEmpty());
    }
    // The 120 s of warning did not count towards the sustain: it starts here, and 30 s later the
    // rule fires with the level of critical pressure, 1.0.
    EXPECT_TRUE(at(130, memoryAt(MemoryPressure::critical)).isEmpty());
    EXPECT_EQ(at(160, memoryAt(MemoryPressure::critical)),
              QList<MetricAlert>({{rule.id, MetricID::memory, 1.0}}));
}

TEST_F(AlertTimeline, DiskRuleComparesTheFreeShareStrictly) {
    const MetricAlertRule rule = builtIn(MetricID::disk);
    rules = {rule};
    EXPECT_TRUE(at(0, diskAt(4, 100)).isEmpty());
    EXPECT_EQ(at(60, diskAt(4, 100)), QList<MetricAlert>({{rule.id, MetricID::disk, 0.04}}));

    // A fresh state, because the rule has already fired in the fixture's one. A free share of
    // 5/100 lies exactly on the limit, so even 1000 s later no breach has begun.
    AlertState exact;
    EXPECT_TRUE(evaluate(rules, diskAt(5, 100), exact, 0).isEmpty());
    EXPECT_TRUE(evaluate(rules, diskAt(5, 100), exact, 1000).isEmpty());
    EXPECT_FALSE(exact.entries.value(rule.id).breachStarted);
}

TEST_F(AlertTimeline, MeasurementsThatAreNotThereRaiseNoAlert) {
    // A volume of unknown size, a machine without a battery and a value that is not a number
    // are not measurements: they neither breach nor re-arm.
    const MetricAlertRule disk = builtIn(MetricID::disk);
    // With no sustain and no cooldown, the 0 percent of the absent battery would fire on the first
    // pass if it were taken as a value.
    const MetricAlertRule battery{
        QUuid::createUuid(), MetricID::battery, MetricComparison::below, 0.2, 0, 0, true};
    const MetricAlertRule cpu = builtIn(MetricID::cpu);
    rules = {disk, battery, cpu};
    MetricsSnapshot snapshot = diskAt(0, 0);
    snapshot.battery = BatteryReading{.percentage = 0, .isPresent = false};
    snapshot.cpu = CPUReading{.total = std::numeric_limits<double>::quiet_NaN()};
    for (TimeInterval t = 0; t <= 3600; t += 60) {
        ASSERT_TRUE(at(t, snapshot).isEmpty()) << t;
    }
    EXPECT_FALSE(alertValue(MetricID::disk, snapshot));
    EXPECT_FALSE(alertValue(MetricID::battery, snapshot));
    EXPECT_FALSE(alertValue(MetricID::cpu, snapshot));

    snapshot.battery->isPresent = true;
    snapshot.battery->percentage = 12;
    EXPECT_EQ(at(3700, snapshot), QList<MetricAlert>({{battery.id, MetricID::battery, 0.12}}));
}

TEST_F(AlertTimeline, AMissingReadingRestartsTheSustainWithoutRearming) {
    const MetricAlertRule rule = builtIn(MetricID::cpu);
    rules = {rule};
    EXPECT_TRUE(at(0, cpuAt(0.95)).isEmpty());
    EXPECT_TRUE(at(40, MetricsSnapshot()).isEmpty());
    EXPECT_TRUE(at(50, cpuAt(0.95)).isEmpty());
    EXPECT_TRUE(at(100, cpuAt(0.95)).isEmpty());
    // The sustain counts from the restart at 50: the pass at 100 had only 50 s behind it, this one
    // has 60.
    EXPECT_EQ(at(110, cpuAt(0.95)).size(), 1);

    // After firing, a gap in the readings does not re-arm the rule.
    EXPECT_TRUE(at(120, MetricsSnapshot()).isEmpty());
    EXPECT_FALSE(state.entries.value(rule.id).recovered);
    EXPECT_TRUE(at(4000, cpuAt(0.95)).isEmpty());
    // The cooldown is long over and the new breach has held for 100 s, so only the missing
    // recovery keeps the rule quiet.
    EXPECT_TRUE(at(4100, cpuAt(0.95)).isEmpty());
}

TEST_F(AlertTimeline, RulesFireInListOrderAndDisabledOrUnvaluedRulesStayQuiet) {
    MetricAlertRule first{
        QUuid::createUuid(), MetricID::cpu, MetricComparison::above, 0.5, 0, 0, true};
    MetricAlertRule second{
        QUuid::createUuid(), MetricID::memory, MetricComparison::above, 0.1, 0, 0, true};
    MetricAlertRule disabled = first;
    disabled.id = QUuid::createUuid();
    disabled.isEnabled = false;
    MetricAlertRule processes{
        QUuid::createUuid(), MetricID::processes, MetricComparison::below, 2, 0, 0, true};
    MetricAlertRule network{
        QUuid::createUuid(), MetricID::network, MetricComparison::below, 2, 0, 0, true};
    rules = {second, disabled, processes, first, network};
    MetricsSnapshot snapshot = memoryAt(MemoryPressure::critical);
    snapshot.cpu = CPUReading{.total = 0.9};
    snapshot.network = NetworkReading{};
    snapshot.processes = {ProcessReading{}};

    const QList<MetricAlert> alerts = at(0, snapshot);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0].id, second.id);
    EXPECT_EQ(alerts[1].id, first.id);
    EXPECT_FALSE(state.entries.contains(disabled.id));
    // Checked before breachStarted, because value() gives a default entry for an unknown id. An
    // enabled rule without a value does get an entry, a disabled one does not.
    EXPECT_TRUE(state.entries.contains(processes.id));
    EXPECT_FALSE(state.entries.value(processes.id).breachStarted);
    EXPECT_FALSE(state.entries.value(network.id).breachStarted);

    // A disabled rule's entry stays frozen.
    const AlertState before = state;
    first.isEnabled = false;
    second.isEnabled = false;
    rules = {first, second};
    // A processor share of 0.1 would end the breach of the first rule if it were evaluated. The
    // equal state also shows that entries of rules no longer in the list are kept.
    EXPECT_TRUE(at(5, cpuAt(0.1)).isEmpty());
    EXPECT_EQ(state, before);

    AlertState untouched = state;
    EXPECT_TRUE(evaluate({}, snapshot, untouched, 10).isEmpty());
    EXPECT_EQ(untouched, state);
}
