/*
 * Checks the value types that the metrics code passes around: snapshots and their readings, the
 * demand bit set, the bounded history and the demand token. Each is tested alone, without clock or
 * threads, mostly on equality, hashing and edge cases such as zero totals or a negative capacity.
 * Other code leans on these rules, for instance when it compares snapshots or keeps demands and
 * tokens in a QSet.
 */
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricHistory.h"
#include "SystemMetrics/MetricReadings.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace orvel;

TEST(MetricsSnapshot, EveryFieldTakesPartInEquality) {
    EXPECT_EQ(MetricsSnapshot(), MetricsSnapshot());
    // Each change is applied to a fresh snapshot, so none can hide another. A reading left at its
    // defaults already counts as a change, because a present reading differs from an absent one.
    const std::function<void(MetricsSnapshot&)> changes[] = {
        [](MetricsSnapshot& s) { s.timestamp = 12.5; },
        [](MetricsSnapshot& s) { s.cpu = CPUReading{}; },
        [](MetricsSnapshot& s) { s.memory = MemoryReading{}; },
        [](MetricsSnapshot& s) { s.disk = DiskReading{}; },
        [](MetricsSnapshot& s) { s.battery = BatteryReading{}; },
        [](MetricsSnapshot& s) { s.network = NetworkReading{}; },
        [](MetricsSnapshot& s) { s.processes.append(ProcessReading{}); },
        [](MetricsSnapshot& s) {
            s.cpu = CPUReading{0, std::nullopt, 0.2, {}, std::nullopt};
        },
        [](MetricsSnapshot& s) {
            s.cpu = CPUReading{0, 0.2, std::nullopt, {}, std::nullopt};
        },
        [](MetricsSnapshot& s) {
            s.cpu = CPUReading{0, {}, {}, {0.1}, std::nullopt};
        },
        [](MetricsSnapshot& s) {
            s.cpu = CPUReading{0, {}, {}, {}, LoadAverage{0, 0, 1}};
        },
        [](MetricsSnapshot& s) {
            s.memory = MemoryReading{0, 0, 0, 0, MemoryPressure::warning};
        },
        [](MetricsSnapshot& s) {
            s.disk = DiskReading{QString(), 0, 0};
        },
        [](MetricsSnapshot& s) {
            s.battery = BatteryReading{0, false, false, 0};
        },
        [](MetricsSnapshot& s) {
            s.processes.append(ProcessReading{0, {}, QString(), 0, 0});
        },
    };
    int index = 0;
    for (const auto& change : changes) {
        MetricsSnapshot changed;
        change(changed);
        EXPECT_NE(changed, MetricsSnapshot()) << "change " << index;
        EXPECT_EQ(changed, changed) << "change " << index;
        ++index;
    }
}

TEST(MetricsSnapshot, ANotANumberShareIsUnequalEvenToItself) {
    MetricsSnapshot snapshot;
    snapshot.cpu = CPUReading{std::numeric_limits<double>::quiet_NaN(), {}, {}, {}, {}};
    // Refers to the same object, so the inequality cannot come from a copy. NaN compares unequal
    // to itself, and that carries through the reading to the whole snapshot.
    const MetricsSnapshot& same = snapshot;
    EXPECT_FALSE(snapshot == same);
}

TEST(Readings, DerivedFractions) {
    // 18.4 / 25.6 is exactly 0.71875. A total of zero gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(MemoryReading({18'400'000'000, 25'600'000'000, 0, 0, {}}).fraction(), 0.71875);
    EXPECT_EQ(MemoryReading({5, 0, 0, 0, {}}).fraction(), 0.0);

    const DiskReading disk{std::nullopt, 412'000'000'000, 2'000'000'000'000};
    EXPECT_NEAR(disk.fraction(), 0.794, 1e-12);
    EXPECT_NEAR(disk.freeFraction(), 0.206, 1e-12);
    // With no total both shares are 0, so they do not add up to 1 here. A free share of 0
    // therefore does not prove that a disk is full.
    const DiskReading empty{std::nullopt, 5, 0};
    EXPECT_EQ(empty.fraction(), 0.0);
    EXPECT_EQ(empty.freeFraction(), 0.0);

    EXPECT_EQ(level(MemoryPressure::normal), 0.0);
    EXPECT_EQ(level(MemoryPressure::warning), 0.5);
    EXPECT_EQ(level(MemoryPressure::critical), 1.0);
}

// Metrics take the bits 1, 2, 4, 8, 16 and 32 in case order, so processor, memory and network give
// 1 + 2 + 32 = 35, and all without processes gives 63 − 16 = 47. Repeating a metric adds nothing,
// and a raw value such as -1 is kept without masking.
TEST(MetricDemand, BitsFollowTheCaseOrderOfTheMetrics) {
    const struct {
        MetricDemand demand;
        int rawValue;
    } cases[] = {
        {MetricDemand{MetricID::cpu, MetricID::memory, MetricID::network}, 35},
        {MetricDemand(QList<MetricID>{}), 0},
        {MetricDemand(MetricID::processes), 16},
        {MetricDemand(QList{MetricID::disk, MetricID::disk}), 4},
        {MetricDemand::all - MetricDemand::processes, 47},
        {MetricDemand::cpu | MetricDemand::battery, 9},
        {MetricDemand::all & MetricDemand(6), 6},
        {MetricDemand(-1), -1},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.demand.rawValue, testCase.rawValue);
    }
    // Doubles along with allCases, so a metric inserted or moved in the enumeration shows up here
    // as a changed bit.
    int expected = 1;
    for (MetricID metric : allCases<MetricID>()) {
        EXPECT_EQ(MetricDemand(metric).rawValue, expected);
        expected <<= 1;
    }
    EXPECT_EQ(MetricDemand::all.rawValue, 63);
}

TEST(MetricDemand, SetOperations) {
    MetricDemand demand;
    EXPECT_TRUE(demand.isEmpty());
    demand.insert(MetricDemand::cpu);
    demand.insert(MetricDemand::disk);
    EXPECT_TRUE(demand.contains(MetricID::cpu));
    EXPECT_FALSE(demand.contains(MetricID::memory));
    EXPECT_TRUE(demand.contains(MetricDemand::cpu | MetricDemand::disk));
    // Containment needs every bit asked for; sharing the processor bit alone is not enough.
    EXPECT_FALSE(demand.contains(MetricDemand::cpu | MetricDemand::memory));
    demand.remove(MetricDemand::cpu);
    EXPECT_EQ(demand, MetricDemand::disk);
    EXPECT_EQ(QSet<MetricDemand>({MetricDemand(5), MetricDemand(5), MetricDemand(4)}).size(), 2);
}

TEST(MetricHistory, KeepsTheNewestValuesUpToItsCapacity) {
    // A full history drops its oldest value for each new one. A negative capacity becomes 0, and a
    // history of capacity 0 accepts values but keeps none.
    const struct {
        int capacity;
        QList<double> appended;
        QList<double> kept;
        int keptCapacity;
    } cases[] = {
        {3, {1, 2, 3, 4, 5}, {3, 4, 5}, 3},
        {3, {1, 2}, {1, 2}, 3},
        {0, {1, 2}, {}, 0},
        {-4, {1, 2}, {}, 0},
    };
    for (const auto& testCase : cases) {
        MetricHistory history(testCase.capacity);
        for (double value : testCase.appended) {
            history.append(value);
        }
        // Compared element by element: QList's own comparison hands memcmp a null pointer
        // when both lists are empty.
        EXPECT_TRUE(std::ranges::equal(history.values(), testCase.kept)) << testCase.capacity;
        EXPECT_EQ(history.capacity(), testCase.keptCapacity);
    }

    // One value more than fits: 1 is dropped, which leaves 2 to 61.
    MetricHistory sixty(60);
    for (int value = 1; value <= 61; ++value) {
        sixty.append(value);
    }
    EXPECT_EQ(sixty.values().size(), 60);
    EXPECT_EQ(sixty.values().front(), 2);
    EXPECT_EQ(sixty.values().back(), 61);

    // Clearing drops the values but not the capacity, so the history can be filled again.
    sixty.removeAll();
    EXPECT_TRUE(sixty.values().isEmpty());
    EXPECT_EQ(sixty.capacity(), 60);
}

// Both histories hold the single value 1, so only the capacity can tell them apart.
TEST(MetricHistory, EqualityNeedsTheSameCapacity) {
    MetricHistory three(3);
    MetricHistory four(4);
    three.append(1);
    four.append(1);
    EXPECT_NE(three, four);
    MetricHistory otherThree(3);
    otherThree.append(1);
    EXPECT_EQ(three, otherThree);
}

TEST(DemandToken, EqualAndHashedByItsId) {
    const DemandToken first{QUuid::createUuid()};
    const DemandToken second{QUuid::createUuid()};
    const DemandToken copy = first;
    EXPECT_NE(first, second);
    EXPECT_EQ(first, copy);
    // QSet relies on equal tokens having equal hashes; without that the copy could be stored as a
    // third element below.
    EXPECT_EQ(qHash(first), qHash(copy));
    EXPECT_EQ(QSet<DemandToken>({first, second, copy}).size(), 2);
}
