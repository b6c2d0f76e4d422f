/*
 * Tests the read-only helpers that deal with paths, mounts and processes. The path and mount tests
 * mostly feed fixed text or hand-built entries to pure functions, so they need nothing on disk.
 * Two tests read live state instead: the mount table of this process, and the open files, name and
 * working folder of running processes. For the latter a helper process is started that holds a
 * known file open, and it must be ready before it is inspected.
 */
#include "Platform/FileSystem/MountTable.h"
#include "Platform/FileSystem/PathStandardization.h"
#include "Platform/FileSystem/ProcessFiles.h"

#include "TestSupport/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvel;

TEST(PathStandardization, WorksFromTheTextAlone) {
    // Each ".." cancels the component before it without looking at the disk. At the root a surplus
    // ".." is dropped, as in "/../..", but a relative path keeps it: in "relative/../../x" the
    // first ".." cancels "relative" and the second stays, giving "../x". An empty path stays empty
    // and does not become "." or "/".
    const struct {
        const char* path;
        const char* standardized;
    } cases[] = {
        {"/home/u/file", "/home/u/file"},
        {"/home/u/folder/", "/home/u/folder"},
        {"//home///u//./file", "/home/u/file"},
        {"/home/u/../v/file", "/home/v/file"},
        {"/../..", "/"},
        {"/usr/local/..", "/usr"},
        {"/", "/"},
        {"relative/../../x", "../x"},
        {"./a/.", "a"},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(standardizedPath(QString::fromUtf8(testCase.path)),
                  QString::fromUtf8(testCase.standardized))
            << testCase.path;
    }
}

// A shared prefix counts only if it ends at a slash or at the end of the path, so "/usrx" is not
// beneath "/usr". The root already ends in a slash and needs its own handling.
TEST(PathStandardization, BeneathMeansWholeComponents) {
    EXPECT_TRUE(isSameOrBeneath(u"/usr", u"/usr"));
    EXPECT_TRUE(isSameOrBeneath(u"/usr/bin", u"/usr"));
    EXPECT_FALSE(isSameOrBeneath(u"/usrx", u"/usr"));
    EXPECT_FALSE(isSameOrBeneath(u"/us", u"/usr"));
    EXPECT_TRUE(isSameOrBeneath(u"/anything", u"/"));
}

TEST(MountTable, ParsesMountInfoLines) {
    // The number of optional fields before the lone "-" varies: one in the first line, none in the
    // second, two in the last. Type and source therefore have to be found from the "-" and not by
    // a fixed position. The garbage line is skipped without ending the parse, so five lines give
    // four entries.
    const QByteArray text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:45 / /mnt/share rw - nfs4 server:/export rw,vers=4.2\n"
        "41 22 7:3 / /media/u/My\\040Disk ro master:4 - iso9660 /dev/loop3 ro\n"
        "garbage line\n"
        "42 22 7:4 / /media/u/img rw shared:7 shared:8 - ext4 /dev/loop4p1 rw\n";
    const auto mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4U);
    EXPECT_EQ(mounts[0], (MountEntry{8, 1, QStringLiteral("/"), QStringLiteral("ext4"),
                                     QStringLiteral("/dev/sda1")}));
    EXPECT_EQ(mounts[1].fileSystemType, QStringLiteral("nfs4"));
    EXPECT_EQ(mounts[2].mountPoint, QStringLiteral("/media/u/My Disk"));
    EXPECT_EQ(mounts[3].source, QStringLiteral("/dev/loop4p1")) << "after two optional fields";
}

TEST(MountTable, NetworkFileSystemsAndLoopDevices) {
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p", "ceph"}) {
        EXPECT_TRUE(isNetworkFileSystem(QString::fromUtf8(type))) << type;
    }
    // Types are matched whole, not by prefix: "nfsd" starts like "nfs", and "fuse.gvfsd-fuse"
    // shares "fuse." with "fuse.sshfs", yet neither counts as a network file system.
    for (const char* type : {"ext4", "tmpfs", "fuse", "fuse.gvfsd-fuse", "overlay", "nfsd"}) {
        EXPECT_FALSE(isNetworkFileSystem(QString::fromUtf8(type))) << type;
    }
    // A loop device needs a number, and may have a "p" with another number after it, which is cut
    // off: "/dev/loop12p3" gives "/dev/loop12". Anything else, such as a "p" with no digits, gives
    // an empty string.
    const struct {
        const char* source;
        const char* loop;
    } cases[] = {
        {"/dev/loop0", "/dev/loop0"},
        {"/dev/loop12p3", "/dev/loop12"},
        {"/dev/loop", ""},
        {"/dev/loopp1", ""},
        {"/dev/loop1p", ""},
        {"/dev/sda1", ""},
        {"/dev/loop2x", ""},
        {"server:/export", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(loopDeviceOf(QString::fromUtf8(testCase.source)),
                  QString::fromUtf8(testCase.loop))
            << testCase.source;
    }
}

TEST(MountTable, TheMountHoldingAPathGoesByDeviceThenByPath) {
    // Two entries share device 8:2, as a bind mount does, so the device alone cannot tell them
    // apart.
    const std::vector<MountEntry> mounts = {
        {8, 1, QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1")},
        {8, 2, QStringLiteral("/home"), QStringLiteral("ext4"), QStringLiteral("/dev/sda2")},
        {8, 2, QStringLiteral("/srv/bind"), QStringLiteral("ext4"), QStringLiteral("/dev/sda2")},
        {0, 50, QStringLiteral("/mnt/nfs"), QStringLiteral("nfs"), QStringLiteral("h:/x")},
        {7, 0, QStringLiteral("/mnt/nfs/inner"), QStringLiteral("ext4"),
         QStringLiteral("/dev/loop0")},
    };
    const auto pointOf = [&](const char* path, std::optional<std::pair<quint32, quint32>> device) {
        const auto entry = mountHolding(mounts, QString::fromUtf8(path), device);
        return entry ? entry->mountPoint : QStringLiteral("none");
    };
    // The device narrows the table to /home and /srv/bind, then the path picks between them.
    EXPECT_EQ(pointOf("/home/u/f", std::pair{8U, 2U}), QStringLiteral("/home"));
    EXPECT_EQ(pointOf("/srv/bind/f", std::pair{8U, 2U}), QStringLiteral("/srv/bind"));
    EXPECT_EQ(pointOf("/elsewhere/f", std::pair{8U, 2U}), QStringLiteral("/srv/bind"))
        << "reached through a link: the last mount of the device";
    // With no device only the path decides. Both /mnt/nfs and /mnt/nfs/inner contain it, and the
    // deeper one wins.
    EXPECT_EQ(pointOf("/mnt/nfs/inner/f", std::nullopt), QStringLiteral("/mnt/nfs/inner"));
    EXPECT_EQ(pointOf("/mnt/nfs/f", std::nullopt), QStringLiteral("/mnt/nfs"));
    // A device that is not in the table gives no mount, even though the path lies beneath /home.
    EXPECT_EQ(pointOf("/home/u", std::pair{9U, 9U}), QStringLiteral("none"));
}

TEST(MountTable, ThisProcessSeesItsRootMount) {
    const auto mounts = readMountInfo();
    ASSERT_FALSE(mounts.empty());
    EXPECT_TRUE(std::any_of(mounts.begin(), mounts.end(),
                            [](const MountEntry& entry) { return entry.mountPoint == u"/"; }));
}

TEST(ProcessFiles, AnotherProcessesFilesAndFolderAreRead) {
    QTemporaryDir folder;
    const QString held = folder.path() + QStringLiteral("/held.txt");
    QFile file(held);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // This process has closed the file by now; the helper is the one that keeps it open.
    testsupport::TestServices holder({QStringLiteral("hold=") + held});
    ASSERT_TRUE(holder.isReady());
    const qint64 processID = holder.processID();
    const auto identifiers = processfiles::processIDs();
    EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), processID), identifiers.end());
    EXPECT_TRUE(processfiles::anyOpenFile(processID,
                                          [&](const QString& target) { return target == held; }));
    // The name has 17 characters, more than the 15 the kernel keeps in a process's comm, so it has
    // to come back uncut.
    EXPECT_EQ(processfiles::processName(processID), QStringLiteral("OrvelTestServices"));
    EXPECT_EQ(processfiles::currentDirectory(::getpid()), QDir::currentPath());
    // Linux process IDs do not go beyond 4194304, so adding a billion gives one that no process
    // can have.
    EXPECT_FALSE(processfiles::currentDirectory(processID + 1'000'000'000).has_value());
    EXPECT_TRUE(processfiles::processName(processID + 1'000'000'000).isEmpty());
}
