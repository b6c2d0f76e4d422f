/*
 * Tests how CPU load is worked out from tick counters that only grow, so a share always needs two
 * reads. `cpuUsage` is checked on bare numbers; CPUSource is then sampled repeatedly while a fake
 * system tree has its `proc/stat` rewritten in between. The order of calls matters: the first
 * sample, and the first after `invalidate`, sets a baseline and gives no reading. Intervals that
 * cannot be measured clear the reading and move the baseline, whereas an unreadable file leaves
 * both as they were.
 */
#include "SystemMetrics/CPUSource.h"

#include "TestSupport/FakeSystemTree.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testsupport::FakeSystemTree;

TEST(CPUUsage, BusyShareBetweenTwoReads) {
    // The third figure is idle time and the others count as busy. In the worked example busy grows
    // by 30 + 20 = 50 and idle by 100, so the share is 50 / 150.
    const CPUTicks before{100, 50, 800, 0};
    const struct {
        const char* name;
        std::optional<CPUTicks> previous;
        CPUTicks current;
        std::optional<double> share;
    } cases[] = {
        {"the worked example", before, {130, 70, 900, 0}, 50.0 / 150.0},
        {"nice time is busy", before, {100, 50, 800, 50}, 1.0},
        {"no previous read", std::nullopt, {130, 70, 900, 0}, std::nullopt},
        {"no tick passed", before, before, std::nullopt},
        {"a counter went backwards", before, {130, 70, 799, 0}, std::nullopt},
        {"counters beyond 32 bits", CPUTicks{5'000'000'000, 0, 5'000'000'000, 0},
         CPUTicks{5'000'000'300, 0, 5'000'000'400, 0}, 300.0 / 700.0},
    };
    for (const auto& testCase : cases) {
        const auto share = cpuUsage(testCase.previous, testCase.current);
        // Asserted first because the comparison below dereferences both values.
        ASSERT_EQ(share.has_value(), testCase.share.has_value()) << testCase.name;
        if (share) {
            EXPECT_DOUBLE_EQ(*share, *testCase.share) << testCase.name;
        }
    }
}

namespace {

// I/O wait is kept apart from idle so that a test can let it shrink while the sum of the two
// grows.
struct Core {
    int number;
    std::uint64_t user;
    std::uint64_t idle;
    std::uint64_t iowait = 0;
};

QByteArray statText(const std::vector<Core>& cores) {
    // This line for the whole machine is the same in every text, so a source that measured from it
    // would see no tick pass. The figures have to come from the numbered lines.
    QByteArray text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (const Core& core : cores) {
        text += QStringLiteral("cpu%1 %2 0 0 %3 %4 0 0 0 0 0\n")
                    .arg(core.number)
                    .arg(core.user)
                    .arg(core.idle)
                    .arg(core.iowait)
                    .toLatin1();
    }
    // Lines that do not describe a core follow in the real file too and must be passed over.
    text += "intr 12345 0 0 0\nctxt 999\n";
    return text;
}

// Cores 0…n−1 after `elapsed` ticks each, the busy share of core i being shares[i].
std::vector<Core> coresAfter(const std::vector<double>& shares, std::uint64_t elapsed,
                             std::uint64_t base = 1000) {
    std::vector<Core> cores;
    for (std::size_t index = 0; index < shares.size(); ++index) {
        // The cast cuts off fractions, so share × elapsed should be a whole number. With a share
        // of 0.25 and 400 ticks, 100 are busy: user becomes 1100 and idle 1300, and together they
        // have grown by exactly 400.
        const auto busy = static_cast<std::uint64_t>(shares[index] * static_cast<double>(elapsed));
        cores.push_back({static_cast<int>(index), base + busy, base + elapsed - busy});
    }
    return cores;
}

class CPUSourceTest : public ::testing::Test {
protected:
    FakeSystemTree tree;
    MetricsSnapshot snapshot;

    void SetUp() override {
        tree.write(QStringLiteral("proc/loadavg"), "2.40 1.90 1.70 3/400 99\n");
    }
    void stat(const std::vector<Core>& cores) {
        tree.write(QStringLiteral("proc/stat"), statText(cores));
    }
    void clusters(const char* efficiency, const char* performance) {
        // Each file lists the cores of one cluster as a range such as "0-3"; which cluster a core
        // belongs to is decided here, not by its number.
        tree.write(QStringLiteral("sys/devices/cpu_atom/cpus"), efficiency);
        tree.write(QStringLiteral("sys/devices/cpu_core/cpus"), performance);
    }
    // Two samples: the baseline with every core at 0 % and then the given shares.
    std::optional<CPUReading> measure(CPUSource& source, const std::vector<double>& shares) {
        // With no ticks elapsed every counter stands at the base of 1000, and the next text is
        // measured against that.
        stat(coresAfter(std::vector<double>(shares.size(), 0.0), 0));
        source.sample(snapshot);
        stat(coresAfter(shares, 1000));
        source.sample(snapshot);
        return snapshot.cpu;
    }
};

} // namespace

TEST_F(CPUSourceTest, TheFirstSampleOnlyRecordsTheCountersAsDoesTheFirstAfterInvalidate) {
    CPUSource source(tree.roots());
    // An old reading is put in beforehand to show that the first sample clears it, rather than
    // merely not writing one.
    snapshot.cpu = CPUReading{0.9, {}, {}, {0.9}, {}};
    stat(coresAfter({0, 0}, 0));
    source.sample(snapshot);
    EXPECT_FALSE(snapshot.cpu);

    stat(coresAfter({0.25, 0.75}, 400));
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.cpu);
    EXPECT_EQ(snapshot.cpu->perCore, (QList<double>{0.25, 0.75}));
    EXPECT_DOUBLE_EQ(snapshot.cpu->total, 0.5);
    EXPECT_EQ(snapshot.cpu->loadAverage, (LoadAverage{2.4, 1.9, 1.7}));

    source.invalidate();
    // These counters have all grown since the last sample, so they would give a valid reading
    // against the old baseline. Getting none proves that `invalidate` dropped it.
    stat(coresAfter({0.5, 0.5}, 800));
    source.sample(snapshot);
    EXPECT_FALSE(snapshot.cpu);
    stat(coresAfter({0.5, 0.5}, 1200));
    source.sample(snapshot);
    EXPECT_TRUE(snapshot.cpu);
}

TEST_F(CPUSourceTest, ClusterMeansOnlyWhenEveryCoreBelongsToOneOfTwoClusters) {
    // The totals are means over all cores: for eight, (4 × 0.1 + 4 × 0.5) / 8 = 0.3; for ten, (0.2
    // + 0.4 + 8 × 0.5) / 10 = 0.46. With clusters "0-3" and "4-7" on ten cores, cores 8 and 9
    // belong to neither, so both cluster means are dropped while the total remains.
    const std::vector<double> eight{0.1, 0.1, 0.1, 0.1, 0.5, 0.5, 0.5, 0.5};
    const std::vector<double> ten{0.2, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    const struct {
        const char* name;
        const char* efficiency;
        const char* performance;
        std::vector<double> shares;
        double total;
        std::optional<double> efficiencyMean;
        std::optional<double> performanceMean;
    } cases[] = {
        {"4 + 4, efficiency cores first", "0-3", "4-7", eight, 0.3, 0.1, 0.5},
        {"2 + 8", "0-1", "2-9", ten, 0.46, 0.3, 0.5},
        {"performance cores numbered first", "4-7", "0-3", eight, 0.3, 0.5, 0.1},
        {"4 + 4 on ten cores", "0-3", "4-7", ten, 0.46, std::nullopt, std::nullopt},
        {"no clusters", "", "", eight, 0.3, std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        clusters(testCase.efficiency, testCase.performance);
        CPUSource source(tree.roots());
        const auto reading = measure(source, testCase.shares);
        ASSERT_TRUE(reading) << testCase.name;
        EXPECT_NEAR(reading->total, testCase.total, 1e-12) << testCase.name;
        ASSERT_EQ(reading->efficiency.has_value(), testCase.efficiencyMean.has_value())
            << testCase.name;
        ASSERT_EQ(reading->performance.has_value(), testCase.performanceMean.has_value())
            << testCase.name;
        // The table gives both means or neither, so testing one of them is enough.
        if (testCase.efficiencyMean) {
            EXPECT_NEAR(*reading->efficiency, *testCase.efficiencyMean, 1e-12) << testCase.name;
            EXPECT_NEAR(*reading->performance, *testCase.performanceMean, 1e-12) << testCase.name;
        }
    }
}

TEST_F(CPUSourceTest, AnUnusableIntervalGivesNoReadingAndTheNextOneIsMeasuredAgain) {
    // Each case is compared with a baseline of two cores at 1000 / 1000. One bad core spoils the
    // whole reading, since a mean over the others would be misleading. Cores are matched by
    // number: core 2 in place of core 1 is rejected although the count is the same. A core without
    // a tick has no share, because it would be 0 / 0.
    const struct {
        const char* name;
        std::vector<Core> after;
    } cases[] = {
        {"one core's idle counter went backwards", {{0, 1100, 1100}, {1, 1100, 999}}},
        {"every counter reset (after a resume)", {{0, 10, 10}, {1, 10, 10}}},
        {"a core went offline", {{0, 1100, 1100}}},
        {"another core in the same number of lines", {{0, 1100, 1100}, {2, 1100, 1100}}},
        {"a core with no tick", {{0, 1100, 1100}, {1, 1000, 1000}}},
    };
    for (const auto& testCase : cases) {
        CPUSource source(tree.roots());
        stat({{0, 1000, 1000}, {1, 1000, 1000}});
        source.sample(snapshot);
        stat(testCase.after);
        snapshot.cpu = CPUReading{0.9, {}, {}, {}, {}};
        source.sample(snapshot);
        EXPECT_FALSE(snapshot.cpu) << testCase.name;

        std::vector<Core> later = testCase.after;
        for (Core& core : later) {
            // 30 busy of 100 ticks is 0.3 only when measured from the rejected counters. After a
            // reset, for example, the old baseline would still lie far above the new values.
            core.user += 30;
            core.idle += 70;
        }
        stat(later);
        source.sample(snapshot);
        ASSERT_TRUE(snapshot.cpu) << testCase.name << ": the new counters are the baseline";
        EXPECT_NEAR(snapshot.cpu->total, 0.3, 1e-12) << testCase.name;
    }
}

TEST_F(CPUSourceTest, IOWaitThatShrinksWithinAGrowingIdleTotalStillMeasures) {
    // Kernels may report a smaller I/O-wait figure than before; only its sum with idle counts.
    CPUSource source(tree.roots());
    stat({{0, 1000, 1000, 500}});
    source.sample(snapshot);
    // Idle and I/O wait together go from 1500 to 1800, and user time grows by 100, so 100 of 400
    // ticks are busy. Checking I/O wait alone would see 500 fall to 400 and reject the interval.
    stat({{0, 1100, 1400, 400}});
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.cpu);
    EXPECT_DOUBLE_EQ(snapshot.cpu->total, 100.0 / 400.0);
}

TEST_F(CPUSourceTest, AnUnreadableCounterFileChangesNothing) {
    CPUSource source(tree.roots());
    stat(coresAfter({0, 0}, 0));
    source.sample(snapshot);

    const CPUReading earlier{0.42, {}, {}, {0.42}, {}};
    snapshot.cpu = earlier;
    tree.remove(QStringLiteral("proc/stat"));
    source.sample(snapshot);
    EXPECT_EQ(snapshot.cpu, earlier) << "missing file";
    // The line has too few columns to be a set of counters, which counts as unreadable, not as a
    // core that stands still.
    tree.write(QStringLiteral("proc/stat"), "cpu0 1 2\n");
    source.sample(snapshot);
    EXPECT_EQ(snapshot.cpu, earlier) << "malformed file";

    stat(coresAfter({0.2, 0.6}, 500));
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.cpu) << "the baseline from before the failures still holds";
    EXPECT_NEAR(snapshot.cpu->total, 0.4, 1e-12);
}

TEST_F(CPUSourceTest, WithoutLoadAveragesTheRestOfTheReadingIsFilled) {
    // Two of the three averages are as good as none: the load is left out as a whole, never filled
    // in part.
    for (const QByteArray& loadavg : {QByteArray("0.52 0.58\n"), QByteArray()}) {
        tree.write(QStringLiteral("proc/loadavg"), loadavg);
        CPUSource source(tree.roots());
        const auto reading = measure(source, {0.5});
        ASSERT_TRUE(reading);
        EXPECT_FALSE(reading->loadAverage);
        EXPECT_DOUBLE_EQ(reading->total, 0.5);
    }
    tree.remove(QStringLiteral("proc/loadavg"));
    CPUSource source(tree.roots());
    EXPECT_FALSE(measure(source, {0.5})->loadAverage);
}

TEST(CPUSource, MeasuresThisMachine) {
    CPUSource source;
    MetricsSnapshot snapshot;
    source.sample(snapshot);
    EXPECT_FALSE(snapshot.cpu);
    // A reading needs every core's counters to move, which takes a few clock ticks (10 ms at
    // most each); reads a few tens of milliseconds apart always see them move, however busy
    // the machine is.
    for (int attempt = 0; attempt < 100 && !snapshot.cpu; ++attempt) {
        QElapsedTimer elapsed;
        elapsed.start();
        // Being volatile, the variable keeps the compiler from removing the loop, so the wait
        // really uses processor time.
        volatile double work = 0;
        while (elapsed.elapsed() < 40) {
            work = work + 1;
        }
        source.sample(snapshot);
    }
    ASSERT_TRUE(snapshot.cpu);
    EXPECT_GE(snapshot.cpu->total, 0.0);
    EXPECT_LE(snapshot.cpu->total, 1.0);
    EXPECT_FALSE(snapshot.cpu->perCore.isEmpty());
}
