#include "SystemMetrics/BatterySource.h"

#include "Platform/PowerSources/InProcessPowerSources.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

PowerSourceDescription internalBattery(std::optional<std::int64_t> current,
                                       std::optional<std::int64_t> maximum,
                                       std::optional<PowerSourceState> state,
                                       std::optional<int> toEmpty = std::nullopt,
                                       std::optional<int> toFull = std::nullopt) {
    PowerSourceDescription description;
    description.name = QStringLiteral("BAT0");
    description.type = PowerSourceType::internalBattery;
    description.state = state;
    description.currentCapacity = current;
    description.maxCapacity = maximum;
    description.minutesToEmpty = toEmpty;
    description.minutesToFullCharge = toFull;
    return description;
}

PowerSourceDescription ups() {
    PowerSourceDescription description = internalBattery(10, 100, PowerSourceState::acPower, 5);
    description.name = QStringLiteral("ups0");
    description.type = PowerSourceType::ups;
    return description;
}

constexpr auto ac = PowerSourceState::acPower;
constexpr auto onBattery = PowerSourceState::batteryPower;

} // namespace

TEST(BatteryReadingFrom, TheInternalBatteryDecides) {
    const struct {
        const char* name;
        QList<PowerSourceDescription> descriptions;
        BatteryReading reading;
    } cases[] = {
        {"no sources", {}, {}},
        {"only a UPS", {ups()}, {}},
        {"a UPS before the battery",
         {ups(), internalBattery(57, 100, onBattery, 185)},
         {57, false, true, 185}},
        {"1 of 3", {internalBattery(1, 3, onBattery)}, {33, false, true, {}}},
        {"2 of 3", {internalBattery(2, 3, onBattery)}, {67, false, true, {}}},
        {"1 of 8 rounds half away from zero",
         {internalBattery(1, 8, onBattery)},
         {13, false, true, {}}},
        {"above the maximum is not clamped",
         {internalBattery(105, 100, ac)},
         {105, true, true, {}}},
        {"a maximum of 0", {internalBattery(5, 0, onBattery)}, {0, false, true, {}}},
        {"no capacities", {internalBattery({}, {}, onBattery)}, {0, false, true, {}}},
        {"on the adapter, still estimating",
         {internalBattery(50, 100, ac, 120, -1)},
         {50, true, true, {}}},
        {"on the adapter, 0 minutes", {internalBattery(50, 100, ac, 120, 0)}, {50, true, true, {}}},
        {"on the adapter, 45 minutes to full",
         {internalBattery(50, 100, ac, 120, 45)},
         {50, true, true, 45}},
        {"on battery, 185 minutes to empty",
         {internalBattery(50, 100, onBattery, 185, 45)},
         {50, false, true, 185}},
        {"no state counts as on battery",
         {internalBattery(50, 100, std::nullopt, 185, 45)},
         {50, false, true, 185}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(batteryReading(testCase.descriptions), testCase.reading) << testCase.name;
    }
}

namespace {

PowerSourcesInfo laptop(std::int64_t percent, bool onAdapter) {
    PowerSourcesInfo info;
    info.isOnExternalPower = onAdapter;
    info.sources << internalBattery(percent, 100, onAdapter ? ac : onBattery);
    return info;
}

} // namespace

TEST(BatterySource, ReadsAtOnceThenRefreshesBeforeEachHandlerCall) {
    const auto power = std::make_shared<InProcessPowerSources>(laptop(80, false));
    BatterySource source(power);
    EXPECT_EQ(source.reading(), (BatteryReading{80, false, true, {}}));

    std::vector<BatteryReading> heard;
    source.setOnChange([&] { heard.push_back(source.reading()); });
    power->setInfo(laptop(80, true));
    power->setInfo(laptop(81, true));
    EXPECT_EQ(heard, (std::vector<BatteryReading>{{80, true, true, {}}, {81, true, true, {}}}));

    // Power sources that cannot be read any more count as no battery, not as the last reading.
    power->setInfo(std::nullopt);
    EXPECT_EQ(source.reading(), BatteryReading{});
    EXPECT_EQ(heard.size(), 3u);

    MetricsSnapshot snapshot;
    power->setInfo(laptop(12, false));
    source.sample(snapshot);
    EXPECT_EQ(snapshot.battery, (BatteryReading{12, false, true, {}}));
    EXPECT_EQ(snapshot,
              (MetricsSnapshot{{}, {}, {}, {}, BatteryReading{12, false, true, {}}, {}, {}}))
        << "no other field";
}

TEST(BatterySource, ASourceThatArrivesLaterIsAChange) {
    const auto power = std::make_shared<InProcessPowerSources>();
    BatterySource source(power);
    int calls = 0;
    source.setOnChange([&] { ++calls; });
    EXPECT_FALSE(source.reading().isPresent);
    power->setInfo(laptop(64, false));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(source.reading().percentage, 64);
}

TEST(BatterySource, WithoutObservingOnlyApplyChangesTheReadingAndCallsTheHandlerOnce) {
    BatterySource source(false);
    int calls = 0;
    source.setOnChange([&] { ++calls; });
    EXPECT_EQ(source.reading(), BatteryReading{});
    EXPECT_EQ(source.interval(MetricPace::glance), 0);
    EXPECT_EQ(source.interval(MetricPace::detail), 0);
    source.apply({30, true, true, 50});
    EXPECT_EQ(calls, 1);
    source.apply({30, true, true, 50});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(source.reading(), (BatteryReading{30, true, true, 50}));

    // A handler that replaces itself does not deadlock.
    source.setOnChange([&] {
        source.setOnChange({});
        ++calls;
    });
    source.apply({});
    source.apply({});
    EXPECT_EQ(calls, 3);
}

TEST(BatterySource, AGoneSourceHearsNothingMore) {
    const auto power = std::make_shared<InProcessPowerSources>(laptop(50, false));
    int calls = 0;
    {
        BatterySource source(power);
        source.setOnChange([&] { ++calls; });
    }
    power->setInfo(laptop(51, false));
    EXPECT_EQ(calls, 0);
}
