/*
 * Covers the processor side of the statistics: tick counters, load averages, core lists, the split
 * into core clusters, and the file reader for /proc. The text parsers run on literals and shared
 * kernel texts, and the cluster tests on files written into a temporary tree whose roots are
 * passed to readCoreClusters. Parsers answer with an optional, so callers can tell unreadable
 * input from a real zero. The last test runs reader and tick parser together on the real
 * /proc/stat, so it can check only that cores are found.
 */
#include "PlatformTests/SystemStats/KernelTexts.h"

#include "Platform/SystemStats/KernelFile.h"
#include "Platform/SystemStats/ProcessorStats.h"
#include "TestSupport/FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Keeps the parser's order, so comparing the result checks the order and the gaps in the numbering
// as well as the set of cores.
std::vector<int> coreNumbers(const std::vector<CoreTicks>& cores) {
    std::vector<int> numbers;
    for (const auto& core : cores) {
        numbers.push_back(core.core);
    }
    return numbers;
}

} // namespace

// The expected ticks are listed as user, system, idle, nice, which is not the column order of the
// text. System time takes in irq, softirq and steal, and idle time takes in iowait: for cpu0 of
// 2.6.0 that is 1441 + 127 + 438 and 11311718 + 3675. Columns that an older kernel lacks count as
// zero.
TEST(ProcessorTicks, EveryKernelGenerationGivesOneEntryPerCoreLine) {
    const struct {
        const char* name;
        const char* text;
        std::vector<int> cores;
        CPUTicks first;
    } cases[] = {
        {"2.4, four columns", kerneltexts::stat24, {0, 1}, {1132, 1441, 11311718, 34}},
        {"2.6.0, seven columns",
         kerneltexts::stat260,
         {0, 1},
         {1132, 1441 + 127 + 438, 11311718 + 3675, 34}},
        {"6.x with an offline core",
         kerneltexts::stat6Offline,
         {0, 2, 3},
         {320387, 78096 + 0 + 2054 + 818, 496770 + 814, 13042}},
    };
    for (const auto& testCase : cases) {
        const auto cores = parseProcessorTicks(testCase.text);
        ASSERT_TRUE(cores) << testCase.name;
        EXPECT_EQ(coreNumbers(*cores), testCase.cores) << testCase.name;
        EXPECT_EQ(cores->front().ticks, testCase.first) << testCase.name;
    }
}

TEST(ProcessorTicks, GuestTimeIsAlreadyInUserAndNiceAndIsNotCountedTwice) {
    // cpu2 of the fixture has guest 12 and guest_nice 3.
    const auto cores = parseProcessorTicks(kerneltexts::stat6Offline);
    ASSERT_TRUE(cores);
    // Index 1 is cpu2, because the offline core 1 has no line. User stays 308896 and nice 13007:
    // neither has its guest part added or taken off.
    EXPECT_EQ((*cores)[1].ticks, (CPUTicks{308896, 78841 + 1548 + 786, 507386 + 779, 13007}));
}

TEST(ProcessorTicks, MalformedOrMissingCoreLinesGiveNothing) {
    // Each text holds at most one core line, so once that is refused no core is left and the whole
    // result is empty. 18446744073709551616 is 2^64, the first value that no longer fits.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"only the aggregate line", "cpu  1 2 3 4 5 6 7 8 0 0\nintr 1\n"},
        {"three columns", "cpu0 1 2 3\n"},
        {"a column that is not a number", "cpu0 1 2 x 4\n"},
        {"a negative column", "cpu0 1 -2 3 4\n"},
        {"a column beyond 64 bits", "cpu0 1 2 3 18446744073709551616\n"},
        {"a fraction", "cpu0 1 2 3.5 4\n"},
        {"no core number", "cpuX 1 2 3 4\n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(parseProcessorTicks(testCase.text)) << testCase.name;
    }
}

TEST(ProcessorTicks, ColumnsOfLaterKernelsAreIgnoredAndCountersNearTheTopAreKept) {
    // 18446744073709551615 is 2^64 - 1, the largest value that fits. The 77 and 88 stand in
    // columns eleven and twelve, past guest_nice, and must not reach any sum.
    const auto cores =
        parseProcessorTicks("cpu0 18446744073709551615 0 0 9 0 0 0 0 0 0 77 88\nintr 5\n");
    ASSERT_TRUE(cores);
    EXPECT_EQ(cores->front().ticks.user, 18446744073709551615ull);
    EXPECT_EQ(cores->front().ticks.idle, 9u);
}

// Common number parsers accept "nan", and some follow the locale's decimal comma; both have to be
// refused here. A plain integer such as 0 is fine.
TEST(LoadAverages, ThreeNumbersOrNothing) {
    const struct {
        const char* text;
        std::optional<std::array<double, 3>> expected;
    } cases[] = {
        {"0.52 0.58 0.59 1/1234 56789\n", std::array{0.52, 0.58, 0.59}},
        {"12.00 4.5 0 3/99 1", std::array{12.0, 4.5, 0.0}},
        {"0.52 0.58\n", std::nullopt},
        {"", std::nullopt},
        {"0.52 nan 0.59 1/2 3\n", std::nullopt},
        {"0,52 0,58 0,59 1/2 3\n", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(parseLoadAverages(testCase.text), testCase.expected) << testCase.text;
    }
}

// The result is sorted whatever the order of the text: "8-9,0" gives 0, 8, 9. "0-99999999" is well
// formed but refused for its size, since it would expand to a hundred million entries. An empty
// list counts as unreadable, not as zero cores.
TEST(CPUList, RangesAndSinglesInAnyOrder) {
    const struct {
        const char* text;
        std::optional<std::vector<int>> expected;
    } cases[] = {
        {"0-3,8-11\n", std::vector{0, 1, 2, 3, 8, 9, 10, 11}},
        {"5", std::vector{5}},
        {"8-9,0", std::vector{0, 8, 9}},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"0-", std::nullopt},
        {"3-1", std::nullopt},
        {"a-b", std::nullopt},
        {"0-99999999", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(parseCPUList(testCase.text), testCase.expected) << testCase.text;
    }
}

class FakeSysTree : public ::testing::Test {
protected:
    testsupport::FakeSystemTree tree;
    // Members are initialised in the order they are declared, so tree has to stay above roots.
    SystemStatsRoots roots = tree.roots();

    // Writes a file under the tree's /sys.
    void write(const QString& relative, const QByteArray& text) {
        tree.write(QStringLiteral("sys/") + relative, text);
    }
    // The position in the list is the core number. Files of higher cores from an earlier call stay
    // in place.
    void capacities(const std::vector<int>& values) {
        for (std::size_t core = 0; core < values.size(); ++core) {
            write(QStringLiteral("devices/system/cpu/cpu%1/cpu_capacity").arg(core),
                  QByteArray::number(values[core]) + '\n');
        }
    }
};

TEST_F(FakeSysTree, IntelHybridCoresAreNamedByTheirDevices) {
    // Intel numbers its performance cores (with their second threads) first.
    write(QStringLiteral("devices/cpu_core/cpus"), "0-7\n");
    write(QStringLiteral("devices/cpu_atom/cpus"), "8-11\n");
    // Equal capacities give no clusters by themselves, so the expected split can come only from
    // the two device lists. The efficiency cores stand first in CoreClusters, though they have the
    // higher numbers here.
    capacities({1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024});
    EXPECT_EQ(readCoreClusters(roots), (CoreClusters{{8, 9, 10, 11}, {0, 1, 2, 3, 4, 5, 6, 7}}));
}

TEST_F(FakeSysTree, ArmCoresAreToldApartByCapacity) {
    const struct {
        const char* name;
        std::vector<int> capacities;
        CoreClusters expected;
    } cases[] = {
        {"big.LITTLE", {446, 446, 446, 446, 1024, 1024, 1024, 1024}, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"three tiers: only the smallest are efficiency cores",
         {325, 325, 325, 325, 828, 828, 828, 1024},
         {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"all alike", {1024, 1024, 1024, 1024}, {}},
    };
    for (const auto& testCase : cases) {
        // Without this, the four-core case would still find cpu4 to cpu7 of the case before it,
        // with 828 and 1024, and would split cores that should be all alike.
        QDir(roots.sys).removeRecursively();
        capacities(testCase.capacities);
        // The cpufreq folder lies beside the core folders and its name also starts with "cpu", but
        // it must not be taken for a core.
        write(QStringLiteral("devices/system/cpu/cpufreq/policy0/scaling_cur_freq"), "1\n");
        EXPECT_EQ(readCoreClusters(roots), testCase.expected) << testCase.name;
    }
}

TEST_F(FakeSysTree, NoTopologyOrAHalfOfItMeansNoClusters) {
    EXPECT_TRUE(readCoreClusters(roots).isEmpty()) << "no sysfs at all";
    // The steps build on each other: this list is still there when the capacities are added below,
    // and even both halves together give no clusters.
    write(QStringLiteral("devices/cpu_core/cpus"), "0-7\n");
    EXPECT_TRUE(readCoreClusters(roots).isEmpty()) << "only one Intel device";
    write(QStringLiteral("devices/system/cpu/cpu0/cpu_capacity"), "446\n");
    write(QStringLiteral("devices/system/cpu/cpu1/cpu_capacity"), "garbage\n");
    EXPECT_TRUE(readCoreClusters(roots).isEmpty()) << "an unreadable capacity";
}

TEST(KernelFile, ReadsFilesLongerThanOneBufferAndFailsOnMissingOnes) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long"));
    QByteArray text;
    // Makes 48890 bytes. Each line carries its own number, so a part that is lost, repeated or
    // swapped between two buffers shows up in the comparison.
    for (int line = 0; line < 5000; ++line) {
        text += "line " + QByteArray::number(line) + '\n';
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes what QFile still buffers; otherwise the reader could miss the end of the
    // text.
    file.close();

    KernelFile reader(path);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.contents(), text);
    ASSERT_TRUE(reader.read()) << "a second read starts again from the top";
    // The second read replaces the contents; had it appended to them, the text would be there
    // twice.
    EXPECT_EQ(reader.contents(), text);

    KernelFile missing(folder.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(missing.read());
    EXPECT_TRUE(missing.contents().isEmpty());
}

TEST(KernelFile, ReadsTheLiveProcFilesThatReportNoSize) {
    // Such files report a size of 0, so the reader has to go on until the end of the data instead
    // of trusting the size.
    KernelFile stat(QStringLiteral("/proc/stat"));
    ASSERT_TRUE(stat.read());
    const auto cores = parseProcessorTicks(stat.contents());
    ASSERT_TRUE(cores);
    EXPECT_FALSE(cores->empty());
}
