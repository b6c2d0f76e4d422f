/*
 * Covers the way from power source descriptions to a battery reading, and from there to change
 * handlers and metric snapshots. The pure function `batteryReading` is tested with a table;
 * BatterySource is then driven through an in-process power source whose `setInfo` plays the part
 * of a system notification. The later tests deal with timing: a snapshot taken before the first
 * answer must either wait for it or leave the battery unknown, which is different from reporting
 * that there is none.
 */
#include "SystemMetrics/BatterySource.h"

#include "Platform/PowerSources/InProcessPowerSources.h"
#include "SystemMetrics/MetricFormat.h"
#include "TestSupport/TestSupport.h"

#include <QTimer>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Both capacities, the state and the two estimates are optional, so a test can leave out just the
// figure it is about.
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
    // The figures differ from those of the batteries in the table, so a reading taken from the UPS
    // by mistake would show up, for instance as 10 %.
    PowerSourceDescription description = internalBattery(10, 100, PowerSourceState::acPower, 5);
    description.name = QStringLiteral("ups0");
    description.type = PowerSourceType::ups;
    return description;
}

constexpr auto ac = PowerSourceState::acPower;
constexpr auto onBattery = PowerSourceState::batteryPower;

} // namespace

TEST(BatteryReadingFrom, TheInternalBatteryDecides) {
    // The percentage is current / maximum × 100, rounded: 1 of 3 gives 33, 2 of 3 gives 67, and 1
    // of 8 is 12.5 and gives 13. A maximum that is 0 or absent gives 0 % with the battery still
    // present. The minutes are the time to full on the adapter and the time to empty otherwise; on
    // the adapter, 0 and -1 mean no estimate, and the 120 minutes to empty are ignored.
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

// The maximum is 100, so `percent` comes out unchanged as the percentage, and no minutes are
// given.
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
    // The handler asks the source for its reading, which proves that the new value is stored
    // before the call and that the source can be read from inside a handler.
    source.setOnChange([&] { heard.push_back(source.reading()); });
    power->setInfo(laptop(80, true));
    power->setInfo(laptop(81, true));
    EXPECT_EQ(heard, (std::vector<BatteryReading>{{80, true, true, {}}, {81, true, true, {}}}));

    // Power sources that cannot be read any more count as no battery, not as the last reading.
    power->setInfo(std::nullopt);
    EXPECT_EQ(source.reading(), BatteryReading{});
    // Losing the power sources is itself a change, so the handler hears a third call.
    EXPECT_EQ(heard.size(), 3u);

    MetricsSnapshot snapshot;
    power->setInfo(laptop(12, false));
    source.sample(snapshot);
    EXPECT_EQ(snapshot.battery, (BatteryReading{12, false, true, {}}));
    EXPECT_EQ(snapshot,
              (MetricsSnapshot{{}, {}, {}, {}, BatteryReading{12, false, true, {}}, {}, {}}))
        << "no other field";
}

// The source is built while there is nothing to read and must still be observing, so that the
// later battery reaches it.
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
    BatterySource source(nullptr);
    int calls = 0;
    source.setOnChange([&] { ++calls; });
    EXPECT_EQ(source.reading(), BatteryReading{});
    EXPECT_EQ(source.interval(MetricPace::glance), 0);
    EXPECT_EQ(source.interval(MetricPace::detail), 0);
    source.apply({30, true, true, 50});
    EXPECT_EQ(calls, 1);
    // An equal reading still calls the handler; changes are not filtered by comparison.
    source.apply({30, true, true, 50});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(source.reading(), (BatteryReading{30, true, true, 50}));

    // A handler that replaces itself does not deadlock.
    source.setOnChange([&] {
        // The running handler is being replaced here and still uses its captures on the next line,
        // so the source has to keep it alive for the length of the call and must not hold a lock
        // that setOnChange needs.
        source.setOnChange({});
        ++calls;
    });
    source.apply({});
    // The handler is now empty and must be skipped, which is why the count stays at 3.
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
    // `power` outlives the source, so the source's destructor has to end the observation, or this
    // call would reach a destroyed object.
    power->setInfo(laptop(51, false));
    EXPECT_EQ(calls, 0);
}

// The system's power sources answer asynchronously, shortly after start-up: the first pass
// must not read the empty reading ("no battery") from a laptop whose answer is on its way.
TEST(BatterySource, TheFirstPassWaitsForTheFirstAnswer) {
    const auto power = std::make_shared<InProcessPowerSources>();
    power->awaitFirstAnswer();
    BatterySource source(power);
    int calls = 0;
    source.setOnChange([&] { ++calls; });

    // The sampler's thread takes the pass while the answer is still to come on this one.
    auto pass = std::async(std::launch::async, [&] {
        MetricsSnapshot snapshot;
        source.sample(snapshot);
        return snapshot;
    });
    // Queued, not called directly: it runs once this thread's event loop turns, which happens
    // during the wait below.
    QTimer::singleShot(0, [&] { power->setInfo(laptop(73, true)); });
    // Calling `pass.get()` straight away would block this thread, and the timer that delivers the
    // answer could not fire.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return pass.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const MetricsSnapshot first = pass.get();
    EXPECT_EQ(first.battery, (BatteryReading{73, true, true, {}}));
    EXPECT_EQ(MetricFormat::glyphText({MetricID::battery}, first), QStringList{"73%"});
    EXPECT_EQ(calls, 1);
}

TEST(BatterySource, WithoutAnAnswerTheBatteryIsUnknownNotAbsent) {
    // `info` is what the power sources answer and `battery` what the snapshot must hold. An outer
    // nullopt in `battery` means unknown, while a default BatteryReading means the answer came and
    // there is no battery.
    struct Case {
        const char* name;
        bool answers;
        std::optional<PowerSourcesInfo> info;
        std::optional<BatteryReading> battery;
    };
    const Case cases[] = {
        {"no answer yet", false, std::nullopt, std::nullopt},
        {"answered: nothing to read", true, std::nullopt, BatteryReading{}},
        {"answered: a laptop", true, laptop(40, false), BatteryReading{40, false, true, {}}},
    };
    for (const Case& each : cases) {
        const auto power = std::make_shared<InProcessPowerSources>();
        power->awaitFirstAnswer();
        // In the first case nobody will ever deliver an answer, so `sample` has to return without
        // one instead of waiting on.
        BatterySource source(power, 0);
        if (each.answers) {
            power->setInfo(each.info);
        }
        MetricsSnapshot snapshot;
        source.sample(snapshot);
        EXPECT_EQ(snapshot.battery, each.battery) << each.name;
        if (!each.battery) {
            EXPECT_EQ(MetricFormat::glyphText({MetricID::battery}, snapshot),
                      QStringList{MetricFormat::missing()})
                << "unknown reads as the missing mark, not as nothing";
        }
    }
}
