/*
 * Tests how a mounted volume gets its label and its capacity. For the label, a device number is
 * looked up in the mount table, and the source found there is matched with the links under
 * disk/by-label, all inside a temporary tree. Capacity is checked twice: volumeCapacity with fixed
 * block counts, and readVolumeCapacity against statvfs on the real file system. Where a label or a
 * reading cannot be had, the answer is nullopt, never an empty or zero value.
 */
#include "Platform/SystemStats/VolumeStats.h"
#include "TestSupport/FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace orvel;

namespace {

// The number of optional fields before the lone "-" varies from none to two, so the type and
// source can be found only by looking for that separator, not by counting from the left.
constexpr char mountinfo[] =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "29 28 0:33 /@home /home rw,relatime shared:2 master:7 - btrfs /dev/mapper/luks-home rw\n"
    "30 28 8:17 / /media/Ev\\040Diski rw - vfat /dev/sdb1 rw\n"
    "31 28 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "broken line\n"
    "32 28 x:y / /bad rw - ext4 /dev/sdc1 rw\n";

} // namespace

TEST(MountInfo, EntriesWithOptionalFieldsEscapesAndBrokenLines) {
    const QList<VolumeMountEntry> mounts = parseMountInfo(mountinfo);
    // Seven lines go in and two drop out: the one without fields and the one whose device number
    // is "x:y". The entries after the first bad line would show up here if reading stopped at it.
    ASSERT_EQ(mounts.size(), 5);
    EXPECT_EQ(mounts[1], (VolumeMountEntry{{259, 2}, "/", "ext4", "/dev/nvme0n1p2"}));
    EXPECT_EQ(mounts[2], (VolumeMountEntry{{0, 33}, "/home", "btrfs", "/dev/mapper/luks-home"}))
        << "two optional fields before the separator";
    EXPECT_EQ(mounts[3].mountPoint, QStringLiteral("/media/Ev Diski"));
    EXPECT_EQ(mounts[4].source, QStringLiteral("tmpfs"));
}

// Each escape stands for one byte, not one character: \xc3\xbc together make the "ü". The bytes
// therefore have to be joined before they are read as UTF-8. An escape that is cut short or not
// hexadecimal stays as it is written.
TEST(DeviceLinkNames, UdevEscapesAreDecoded) {
    const struct {
        const char* link;
        const char* name;
    } cases[] = {
        {"Ev\\x20Diski", "Ev Diski"}, {"a\\x2fb", "a/b"},
        {"plain", "plain"},           {"T\\xc3\\xbcrk\\xc3\\xa7e", "Türkçe"},
        {"broken\\x2", "broken\\x2"}, {"not\\xzzhex", "not\\xzzhex"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(decodeDeviceLinkName(QString::fromUtf8(testCase.link)),
                  QString::fromUtf8(testCase.name))
            << testCase.link;
    }
}

class FakeDeviceTree : public ::testing::Test {
protected:
    testsupport::FakeSystemTree tree;
    SystemStatsRoots roots = tree.roots();

    void SetUp() override {
        tree.makeFolder(QStringLiteral("proc/self"));
        tree.write(QStringLiteral("proc/self/mountinfo"), mountinfo);
        // Empty plain files stand in for the device nodes; they give the links below something to
        // resolve to.
        for (const char* node : {"nvme0n1p2", "dm-0", "sdb1"}) {
            tree.write(QStringLiteral("dev/") + QLatin1StringView(node), {});
        }
        // This link and the label link two lines down both end at dm-0, and that is how the mapper
        // source finds its label. The targets are relative, so they resolve inside the tree and
        // not in the machine's own /dev.
        link("../dm-0", "mapper/luks-home");
        link("../../nvme0n1p2", "disk/by-label/Sistem");
        link("../../dm-0", "disk/by-label/Ev\\x20Diski");
    }
    void link(const char* target, const char* name) {
        tree.link(QString::fromUtf8(target), QStringLiteral("dev/") + QString::fromUtf8(name));
    }
};

TEST_F(FakeDeviceTree, TheLabelOfTheBlockDeviceAMountComesFrom) {
    // For {0, 33} the path is: mount source /dev/mapper/luks-home, node dm-0, label link
    // "Ev\x20Diski", decoded to "Ev Diski". The device number alone would not lead there, as it
    // names no block device. The tmpfs entry has a source that is no device path, so its search
    // ends early.
    const struct {
        const char* name;
        DeviceNumber device;
        std::optional<QString> label;
    } cases[] = {
        {"a partition", {259, 2}, QStringLiteral("Sistem")},
        {"btrfs: an anonymous device number, its source through a mapper link",
         {0, 33},
         QStringLiteral("Ev Diski")},
        {"a partition without a label", {8, 17}, std::nullopt},
        {"not from a block device", {0, 40}, std::nullopt},
        {"not mounted", {7, 7}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(readVolumeLabel(testCase.device, roots), testCase.label) << testCase.name;
    }
}

TEST_F(FakeDeviceTree, NoMountTableMeansNoLabel) {
    // The label links stay in place, so the missing table is the sole reason that {259, 2},
    // labelled in the test above, now has no label.
    QFile::remove(roots.proc + QStringLiteral("/self/mountinfo"));
    EXPECT_EQ(readVolumeLabel({259, 2}, roots), std::nullopt);
}

TEST(VolumeCapacity, TheFileSystemOfAFolderAndNothingForAMissingPath) {
    QTemporaryDir folder;
    const auto capacity = readVolumeCapacity(folder.path());
    ASSERT_TRUE(capacity);
    EXPECT_GT(capacity->total, 0);
    EXPECT_GE(capacity->free, 0);
    EXPECT_LE(capacity->free, capacity->total);
    // The word struct is needed, because the function stat hides the type of the same name.
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &file), 0);
    EXPECT_EQ(capacity->device, (DeviceNumber{static_cast<std::uint32_t>(major(file.st_dev)),
                                              static_cast<std::uint32_t>(minor(file.st_dev))}));

    EXPECT_EQ(readVolumeCapacity(folder.filePath(QStringLiteral("missing"))), std::nullopt);

    // The used share is df's: root's reserve counts neither as used nor as free. Other programs
    // write to the same file system meanwhile, so the reading is compared with statvfs only when
    // the file system did not change around it.
    const QByteArray path = QFile::encodeName(folder.path());
    for (int attempt = 0; attempt < 50; ++attempt) {
        struct statvfs before {};
        struct statvfs after {};
        ASSERT_EQ(::statvfs(path.constData(), &before), 0);
        const auto reading = readVolumeCapacity(folder.path());
        ASSERT_EQ(::statvfs(path.constData(), &after), 0);
        ASSERT_TRUE(reading);
        if (before.f_bfree != after.f_bfree || before.f_bavail != after.f_bavail) {
            continue;
        }
        // statvfs counts blocks in units of f_frsize; f_bsize steps in when that is reported as 0.
        const std::uint64_t block = after.f_frsize != 0 ? after.f_frsize : after.f_bsize;
        EXPECT_EQ(reading->free, static_cast<std::int64_t>(after.f_bavail * block));
        EXPECT_EQ(reading->total, static_cast<std::int64_t>(
                                      (after.f_blocks - after.f_bfree + after.f_bavail) * block));
        // One undisturbed reading is enough. The skip below is reached only if all 50 attempts saw
        // the free counts change.
        return;
    }
    GTEST_SKIP() << "the file system kept changing under every reading";
}

// used = blocks − bfree, total = used + bavail: a 1000-block volume with 760 blocks free of
// which 50 are reserved for root is 24 % used (df), not 29 % (the reserve counted as used).
TEST(VolumeCapacity, CountsLikeDf) {
    struct Case {
        const char* name;
        std::uint64_t blocks, freeBlocks, available, blockSize;
        std::int64_t free, total;
    };
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Total is blocks - free + available, so the first case gives 1000 - 760 + 710 = 950 blocks.
    // With 20 free of 10 blocks the used part would be negative; it counts as 0, which leaves 0 +
    // 20. In the last case 2^62 blocks of 1024 bytes make 2^72, so the total is clamped to the
    // largest signed value.
    const Case cases[] = {
        {"root's reserve left out", 1000, 760, 710, 4096, 710 * 4096, 950 * 4096},
        {"no reserve", 1000, 760, 760, 1, 760, 1000},
        {"full to the reserve", 1000, 50, 0, 1, 0, 950},
        {"empty volume", 0, 0, 0, 4096, 0, 0},
        {"more free than blocks", 10, 20, 20, 1, 20, 20},
        {"huge", std::uint64_t{1} << 62, 0, 0, 1024, 0, largest},
    };
    for (const Case& each : cases) {
        const VolumeCapacity capacity =
            volumeCapacity(each.blocks, each.freeBlocks, each.available, each.blockSize);
        EXPECT_EQ(capacity.free, each.free) << each.name;
        EXPECT_EQ(capacity.total, each.total) << each.name;
    }
    const VolumeCapacity reserved = volumeCapacity(1000, 760, 710, 4096);
    const double used =
        static_cast<double>(reserved.total - reserved.free) / static_cast<double>(reserved.total);
    // The block size cancels out: (950 - 710) / 950.
    EXPECT_NEAR(used, 240.0 / 950.0, 1e-12);
}
