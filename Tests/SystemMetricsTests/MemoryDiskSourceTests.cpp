/*
 * Tests the memory and disk figures, from raw text and capacities up to the sources that fill a
 * snapshot. `memoryReading`, `memoryPressure` and `fullestVolume` are checked with tables of plain
 * values. The sources then run against a fake system tree whose files are rewritten between
 * samples, and in one test against the real machine. When nothing usable can be read, both sources
 * leave the snapshot's previous reading in place.
 */
#include "SystemMetrics/DiskSource.h"
#include "SystemMetrics/MemorySource.h"

#include "TestSupport/FakeSystemTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testsupport::FakeSystemTree;

namespace {

// The kernel's "kB" in meminfo stands for 1024 bytes, and the readings are in bytes.
constexpr std::uint64_t kiB = 1024;

// MemAvailable deliberately disagrees with the estimate from the other lines, which would be
// 8200000 kB. A reading that ignored it would give 7800000 kB used instead of 6000000.
constexpr char meminfoModern[] = "MemTotal:       16000000 kB\n"
                                 "MemFree:         2000000 kB\n"
                                 "MemAvailable:   10000000 kB\n"
                                 "Buffers:          100000 kB\n"
                                 "Cached:          6000000 kB\n"
                                 "SwapTotal:       4000000 kB\n"
                                 "SwapFree:        3000000 kB\n"
                                 "Zswap:            250000 kB\n"
                                 "Shmem:            200000 kB\n"
                                 "SReclaimable:     300000 kB\n";

// 3.10: no MemAvailable, no Zswap, no swap configured.
constexpr char meminfoOld[] = "MemTotal:        8000000 kB\n"
                              "MemFree:          400000 kB\n"
                              "Buffers:          200000 kB\n"
                              "Cached:          3000000 kB\n"
                              "SwapCached:            0 kB\n"
                              "Shmem:            300000 kB\n"
                              "SReclaimable:     100000 kB\n"
                              "SwapTotal:             0 kB\n"
                              "SwapFree:              0 kB\n";

// Only the 10-second averages vary; the other figures stay fixed, so the pressure in these tests
// can depend on nothing else here.
QByteArray stallText(double some, double full) {
    return QStringLiteral("some avg10=%1 avg60=0.00 avg300=0.00 total=5\n"
                          "full avg10=%2 avg60=0.00 avg300=0.00 total=3\n")
        .arg(some, 0, 'f', 2)
        .arg(full, 0, 'f', 2)
        .toLatin1();
}

} // namespace

TEST(MemoryReading, FiguresFromEachKernelGeneration) {
    const auto modern = memoryReading(parseMemInfo(meminfoModern), MemoryPressure::warning);
    ASSERT_TRUE(modern);
    EXPECT_EQ(modern->total, 16000000 * kiB);
    EXPECT_EQ(modern->used, 6000000 * kiB) << "total − available";
    EXPECT_EQ(modern->compressed, 250000 * kiB);
    // SwapTotal − SwapFree: 4000000 − 3000000 kB.
    EXPECT_EQ(modern->swapUsed, 1000000 * kiB);
    EXPECT_EQ(modern->pressure, MemoryPressure::warning);

    // Without MemAvailable the estimate is 3400000 kB available, which leaves 4600000 of 8000000
    // kB used. Absent Zswap counts as 0.
    const auto old = memoryReading(parseMemInfo(meminfoOld), MemoryPressure::normal);
    ASSERT_TRUE(old);
    // available = free + buffers + cached + reclaimable slab − shared memory
    EXPECT_EQ(old->used, (8000000 - (400000 + 200000 + 3000000 + 100000 - 300000)) * kiB);
    EXPECT_EQ(old->compressed, 0u);
    EXPECT_EQ(old->swapUsed, 0u);
}

TEST(MemoryReading, MissingOrInconsistentFields) {
    // The sizes are unsigned, so each subtraction has to stop at 0 instead of wrapping round. 12
    // kB available of 10 gives 0 used; 1 kB free less 5 shared gives 0 available and so 10 used; 9
    // kB of swap free out of 8 gives 0 in use. SwapTotal without SwapFree also counts as 0, not as
    // 8 kB used.
    const struct {
        const char* name;
        const char* text;
        // No value means that no reading at all is expected, which is not the same as 0 bytes
        // used.
        std::optional<std::uint64_t> used;
        std::uint64_t swapUsed;
    } cases[] = {
        {"no MemTotal", "MemFree: 10 kB\nMemAvailable: 10 kB\n", std::nullopt, 0},
        {"neither MemAvailable nor MemFree", "MemTotal: 10 kB\nCached: 2 kB\n", std::nullopt, 0},
        {"available beyond the total", "MemTotal: 10 kB\nMemAvailable: 12 kB\n", 0, 0},
        {"shared memory beyond the estimate", "MemTotal: 10 kB\nMemFree: 1 kB\nShmem: 5 kB\n",
         10 * kiB, 0},
        {"swap without its free line", "MemTotal: 10 kB\nMemAvailable: 4 kB\nSwapTotal: 8 kB\n",
         6 * kiB, 0},
        {"more swap free than there is",
         "MemTotal: 10 kB\nMemAvailable: 4 kB\n"
         "SwapTotal: 8 kB\nSwapFree: 9 kB\n",
         6 * kiB, 0},
    };
    for (const auto& testCase : cases) {
        const auto reading = memoryReading(parseMemInfo(testCase.text), MemoryPressure::normal);
        ASSERT_EQ(reading.has_value(), testCase.used.has_value()) << testCase.name;
        if (reading) {
            EXPECT_EQ(reading->used, *testCase.used) << testCase.name;
            EXPECT_EQ(reading->swapUsed, testCase.swapUsed) << testCase.name;
        }
    }
}

TEST(MemoryPressure, FromStallFiguresOrWithoutThemFromTheAvailableShare) {
    // The available shares are 50 %, 8 % and 4 %, one for each level of the fallback.
    const MemInfo roomy = parseMemInfo("MemTotal: 1000 kB\nMemAvailable: 500 kB\n");
    const MemInfo tight = parseMemInfo("MemTotal: 1000 kB\nMemAvailable: 80 kB\n");
    const MemInfo starved = parseMemInfo("MemTotal: 1000 kB\nMemAvailable: 40 kB\n");
    // Stall figures win over the available share: the calm case is normal although only 4 % is
    // available. A `full` figure of 10 is already critical, while 9.99 in both is still normal. If
    // only the `some` line is known, it can still raise a warning.
    const struct {
        const char* name;
        std::optional<MemoryStall> stall;
        MemInfo info;
        MemoryPressure expected;
    } cases[] = {
        {"calm", MemoryStall{0.0, 0.0}, starved, MemoryPressure::normal},
        {"some tasks stall", MemoryStall{12.0, 3.0}, roomy, MemoryPressure::warning},
        {"every task stalls", MemoryStall{60.0, 10.0}, roomy, MemoryPressure::critical},
        {"just below both", MemoryStall{9.99, 9.99}, roomy, MemoryPressure::normal},
        {"only the some line", MemoryStall{15.0, std::nullopt}, roomy, MemoryPressure::warning},
        {"no stall figures, roomy", std::nullopt, roomy, MemoryPressure::normal},
        {"no stall figures, under 10 % available", std::nullopt, tight, MemoryPressure::warning},
        {"no stall figures, under 5 % available", std::nullopt, starved, MemoryPressure::critical},
        {"nothing known", std::nullopt, MemInfo{}, MemoryPressure::normal},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(memoryPressure(testCase.stall, testCase.info), testCase.expected)
            << testCase.name;
    }
}

TEST(MemorySource, ReadsMeminfoAndTheStallFiguresOnEverySample) {
    FakeSystemTree tree;
    MemorySource source(tree.roots());
    MetricsSnapshot snapshot;
    tree.write(QStringLiteral("proc/meminfo"), meminfoModern);
    tree.write(QStringLiteral("proc/pressure/memory"), stallText(0, 0));
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.memory);
    EXPECT_EQ(snapshot.memory->pressure, MemoryPressure::normal);

    tree.write(QStringLiteral("proc/pressure/memory"), stallText(30, 12));
    source.sample(snapshot);
    EXPECT_EQ(snapshot.memory->pressure, MemoryPressure::critical);
    // A single calm sample is enough to return from critical to normal; the earlier level has no
    // influence.
    tree.write(QStringLiteral("proc/pressure/memory"), stallText(0.5, 0));
    source.sample(snapshot);
    EXPECT_EQ(snapshot.memory->pressure, MemoryPressure::normal) << "pressure eased again";

    // A kernel without stall figures: the file is gone, the reading is still written.
    tree.remove(QStringLiteral("proc/pressure/memory"));
    // 30 of 1000 kB is 3 % available, so the fallback alone must reach critical.
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 30 kB\n");
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.memory);
    EXPECT_EQ(snapshot.memory->pressure, MemoryPressure::critical);
    EXPECT_EQ(snapshot.memory->used, 970 * kiB);
}

TEST(MemorySource, AnUnusableMeminfoLeavesThePreviousReading) {
    FakeSystemTree tree;
    MemorySource source(tree.roots());
    MetricsSnapshot snapshot;
    // Every number is different, so overwriting any one field would be noticed.
    const MemoryReading earlier{1, 2, 3, 4, MemoryPressure::warning};
    snapshot.memory = earlier;
    source.sample(snapshot);
    EXPECT_EQ(snapshot.memory, earlier) << "no meminfo";
    // The file can now be read but lacks the total, and it must be treated like a missing file.
    tree.write(QStringLiteral("proc/meminfo"), "MemFree: 10 kB\n");
    source.sample(snapshot);
    EXPECT_EQ(snapshot.memory, earlier) << "no MemTotal";
}

TEST(MemorySource, MeasuresThisMachine) {
    MemorySource source;
    MetricsSnapshot snapshot;
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.memory);
    EXPECT_GT(snapshot.memory->total, 0u);
    EXPECT_LE(snapshot.memory->used, snapshot.memory->total);
}

TEST(FullestVolume, TheLeastFreeShareWins) {
    // 800 of 1000 leaves 80 % free and 50 of 2000 leaves 2.5 %, so the second is fuller. The
    // volume of size 0 has no share to compare and may only be chosen when there is no other.
    const VolumeCapacity roomyRoot{800, 1000, {8, 1}};
    const VolumeCapacity fullHome{50, 2000, {8, 2}};
    const VolumeCapacity empty{0, 0, {0, 40}};
    const struct {
        const char* name;
        std::vector<VolumeCapacity> volumes;
        std::optional<VolumeCapacity> expected;
    } cases[] = {
        {"nothing measured", {}, std::nullopt},
        {"one volume", {roomyRoot}, roomyRoot},
        {"a fuller home", {roomyRoot, fullHome}, fullHome},
        {"order does not matter", {fullHome, roomyRoot}, fullHome},
        {"a volume of size 0 is never the fullest", {empty, roomyRoot}, roomyRoot},
        {"unless it is all there is", {empty}, empty},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(fullestVolume(testCase.volumes), testCase.expected) << testCase.name;
    }
}

TEST(DiskSource, MeasuresTheFileSystemOfAWatchedPath) {
    QTemporaryDir folder;
    FakeSystemTree tree; // no mount table: no label
    // The same path is given twice, and two entries on one file system must still lead to a single
    // ordinary reading.
    DiskSource source({folder.path(), folder.path()}, tree.roots());
    EXPECT_EQ(source.interval(MetricPace::glance), 30);
    EXPECT_EQ(source.interval(MetricPace::detail), 10);
    MetricsSnapshot snapshot;
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.disk);
    const auto capacity = readVolumeCapacity(folder.path());
    ASSERT_TRUE(capacity);
    // Only the total is compared, because the free space of a live file system can change between
    // the two measurements.
    EXPECT_EQ(snapshot.disk->total, capacity->total);
    EXPECT_EQ(snapshot.disk->volumeName, std::nullopt);
}

TEST(DiskSource, NoMeasurableVolumeLeavesThePreviousReading) {
    QTemporaryDir folder;
    // The first path does not exist although its parent folder does; the source must not fall back
    // to measuring the parent.
    DiskSource source({folder.filePath(QStringLiteral("gone")), QString()});
    MetricsSnapshot snapshot;
    const DiskReading earlier{QStringLiteral("Sistem"), 5, 10};
    snapshot.disk = earlier;
    source.sample(snapshot);
    EXPECT_EQ(snapshot.disk, earlier);
}

TEST(DiskSource, TheVolumeIsNamedByItsLabel) {
    QTemporaryDir folder;
    const auto capacity = readVolumeCapacity(folder.path());
    ASSERT_TRUE(capacity);
    FakeSystemTree tree;
    // The device numbers are those of the temporary folder's real file system, so the source finds
    // this made-up line when it looks up the measured volume. The line then names /dev/sda2, which
    // the label link below has to match.
    tree.write(QStringLiteral("proc/self/mountinfo"),
               QStringLiteral("28 1 %1:%2 / / rw - ext4 /dev/sda2 rw\n")
                   .arg(capacity->device.major)
                   .arg(capacity->device.minor)
                   .toLatin1());
    // The link's target has to exist in the tree for the link to resolve.
    tree.write(QStringLiteral("dev/sda2"), "");
    // Creating a link does not create its folder; writing this file brings `by-label` into being.
    tree.write(QStringLiteral("dev/disk/by-label/.keep"), "");
    // The target is relative to the link's folder, so two steps up lead to `dev`. Characters such
    // as spaces are escaped in these names, and `\x20` must be turned back into a space before the
    // label is shown.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../sda2"),
                            tree.roots().dev + QStringLiteral("/disk/by-label/Veri\\x20Diski")));
    DiskSource source({folder.path()}, tree.roots());
    MetricsSnapshot snapshot;
    source.sample(snapshot);
    ASSERT_TRUE(snapshot.disk);
    EXPECT_EQ(snapshot.disk->volumeName, QStringLiteral("Veri Diski"));
}
