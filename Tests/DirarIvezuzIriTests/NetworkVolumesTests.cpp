/*
 * Checks how a lost network mount is turned into an address and mounted again through an outside
 * tool, with a shell script in a temporary folder playing that tool. The script writes down its
 * arguments and may create the mount point, so a test can tell both what was asked and what came
 * of it. The path is tested in widening steps: address alone, then remounting through the system
 * operations, then a whole engine run that is blocked, reconnects and deletes. Reconnecting
 * blocks, so these tests call it off the interface thread, except the last, which expects that
 * call to end the process.
 */
#include "DirarIvezuzIri/DeletionEngine.h"
#include "DirarIvezuzIri/NetworkVolumes.h"
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "ForceDeleteFakes.h"
#include "Platform/FileSystem/InProcessDiskImages.h"
#include "Platform/FileSystem/InProcessProcessControl.h"

#include "TestSupport/OffInterfaceThread.h"
#include "ThreadChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvel;

namespace {

// The three flags are the same for every mount built here, so the cases differ by place, source
// and type alone.
MountInfo networkMount(const QString& mountPoint, const QString& source, const QString& type) {
    return MountInfo{QUrl::fromLocalFile(mountPoint), false, true, false, source, type};
}

// A stand-in for `gio`: records its arguments, one a line, then runs `then` (a shell snippet
// that sees the mount point as $MOUNT_POINT).
struct StandIn {
    // Declared first because the paths below are built from it. Nothing creates the share folder
    // in advance: it exists only once the script has made it.
    QTemporaryDir folder;
    QString mountPoint = folder.path() + QStringLiteral("/share");
    QString arguments = folder.path() + QStringLiteral("/arguments");
    QString program = folder.path() + QStringLiteral("/gio");

    explicit StandIn(const char* then) {
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(arguments) +
                     "'\nMOUNT_POINT='" + QFile::encodeName(mountPoint) + "'\n" + then + "\n");
        // The script has to be closed before it is run: its text must have reached the disk, and
        // Linux refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }

    [[nodiscard]] std::function<void(const MountInfo&)> reconnect(int timeoutMilliseconds = 10000) {
        return networkVolumeReconnect({program, {QStringLiteral("mount")}, timeoutMilliseconds});
    }

    // An empty list means the script never ran, since the arguments file is created by its first
    // command.
    [[nodiscard]] QStringList recorded() const {
        QFile file(arguments);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// As the deletion engine remounts, on its worker: reconnecting waits for the desktop's tool.
bool remountOffInterfaceThread(SystemDeletionOperations& operations, const MountInfo& mount) {
    return testsupport::offInterfaceThread([&] { return operations.remount(mount); });
}

} // namespace

TEST(NetworkVolumeAddress, ComesFromTheMountTableEntry) {
    const struct {
        const char* source;
        const char* type;
        // Empty where no address can be formed: a cifs source without leading slashes, an nfs
        // source without a host, or a type that is not handled, such as ext4 or 9p.
        std::optional<QString> expected;
    } cases[] = {
        {"//nas/media", "cifs", QStringLiteral("smb://nas/media")},
        {"//nas.local/share/sub dir", "smb3", QStringLiteral("smb://nas.local/share/sub%20dir")},
        {"\\\\nas\\media", "cifs", QStringLiteral("smb://nas/media")},
        {"fileserver:/export/home", "nfs4", QStringLiteral("nfs://fileserver/export/home")},
        {"[fe80::1]:/export", "nfs", QStringLiteral("nfs://[fe80::1]/export")},
        {"ana@build:/srv/data", "fuse.sshfs", QStringLiteral("sftp://ana@build/srv/data")},
        {"build:", "fuse.sshfs", QStringLiteral("sftp://build/")},
        {"nas", "cifs", std::nullopt},
        {"/export/home", "nfs", std::nullopt},
        {"/dev/sda1", "ext4", std::nullopt},
        {"server", "9p", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(networkVolumeAddress(networkMount(QStringLiteral("/mnt/v"),
                                                    QString::fromUtf8(testCase.source),
                                                    QString::fromLatin1(testCase.type))),
                  testCase.expected)
            << testCase.source;
    }
}

TEST(NetworkVolumeReconnect, AsksTheDesktopToMountTheAddressAndChecksTheMountPoint) {
    // The mount point decides the result, not the tool's exit status: the third case exits with 1
    // yet counts as mounted because the folder is there, while the second leaves no folder and
    // fails.
    const struct {
        const char* name;
        const char* then;
        bool expected;
    } cases[] = {
        {"mounted", "mkdir \"$MOUNT_POINT\"", true},
        {"refused", "exit 2", false},
        {"mounted but reported an error", "mkdir \"$MOUNT_POINT\"; exit 1", true},
    };
    InProcessProcessControl processes;
    InProcessDiskImages images;
    for (const auto& testCase : cases) {
        // A new folder for each case, or the mount point made by the first would let the refused
        // case succeed.
        StandIn gio(testCase.then);
        SystemDeletionOperations operations(
            {}, SystemDeletionServices{
                    .processes = &processes, .diskImages = &images, .reconnect = gio.reconnect()});
        const MountInfo mount =
            networkMount(gio.mountPoint, QStringLiteral("//nas/media"), QStringLiteral("cifs"));
        EXPECT_EQ(remountOffInterfaceThread(operations, mount), testCase.expected) << testCase.name;
        EXPECT_EQ(gio.recorded(),
                  (QStringList{QStringLiteral("mount"), QStringLiteral("smb://nas/media")}))
            << testCase.name;
    }
}

TEST(NetworkVolumeReconnect, AServerThatNeverAnswersIsGivenUpOn) {
    StandIn gio("exec sleep 60");
    InProcessProcessControl processes;
    InProcessDiskImages images;
    SystemDeletionOperations operations(
        {}, SystemDeletionServices{
                .processes = &processes, .diskImages = &images, .reconnect = gio.reconnect(200)});
    // The stand-in would keep the engine for a minute; it is ended at the deadline instead.
    EXPECT_FALSE(remountOffInterfaceThread(
        operations, networkMount(gio.mountPoint, QStringLiteral("nas:/x"), QStringLiteral("nfs"))));
}

TEST(NetworkVolumeReconnect, AVolumeWithoutAnAddressRunsNothing) {
    // This script would leave two traces if it ran, the arguments file and the mount point, and
    // the test expects neither.
    StandIn gio("mkdir \"$MOUNT_POINT\"");
    testsupport::offInterfaceThread([&gio] {
        gio.reconnect()(
            networkMount(gio.mountPoint, QStringLiteral("server"), QStringLiteral("9p")));
    });
    EXPECT_TRUE(gio.recorded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gio.mountPoint));
}

TEST(NetworkVolumeReconnect, TheEngineReconnectsOnItsWorkerAndThenDeletes) {
    StandIn gio("mkdir \"$MOUNT_POINT\"");
    const MountInfo lost =
        networkMount(gio.mountPoint, QStringLiteral("//nas/media"), QStringLiteral("cifs"));
    // Written on the engine's worker and read here without the lock, which is sound only because
    // waitForIdle comes in between.
    QThread* reconnectedOn = nullptr;
    auto reconnect = gio.reconnect();
    InProcessProcessControl processes;
    InProcessDiskImages images;
    auto operations = std::make_shared<SystemDeletionOperations>(
        PrivilegedRemover{}, SystemDeletionServices{.processes = &processes,
                                                    .diskImages = &images,
                                                    .reconnect = [&](const MountInfo& mount) {
                                                        reconnectedOn = QThread::currentThread();
                                                        reconnect(mount);
                                                    }});
    // The item lies beside the share, not inside it. The blocker comes from the scripted
    // environment, so the deletion itself works on an ordinary local file.
    const QString item = gio.folder.path() + QStringLiteral("/item");
    QFile(item).open(QIODevice::WriteOnly);
    DeletionEngine engine(std::make_shared<testsupport::SequenceEnvironment>(
                              std::vector<std::optional<DeletionBlocker>>{
                                  DeletionBlocker::unreachableNetworkVolume(lost)}),
                          operations);
    QStringList events;
    std::mutex lock;
    engine.enqueue(QUrl::fromLocalFile(item), DeletionMode::force, TerminationPolicy::askThenForce,
                   [&](const DeletionEvent& event) {
                       const std::lock_guard guard(lock);
                       events.append(testsupport::describe(event));
                   });
    ASSERT_TRUE(engine.waitForIdle(20000));
    // Checked separately because a null pointer would also differ from the current thread, and the
    // next line would pass without any reconnection.
    EXPECT_NE(reconnectedOn, nullptr);
    EXPECT_NE(reconnectedOn, QThread::currentThread());
    EXPECT_EQ(events, (QStringList{QStringLiteral("started"),
                                   QStringLiteral("blocked(Ulaşılamayan ağ diskinde)"),
                                   QStringLiteral("cleared(Ulaşılamayan ağ diskinde)"),
                                   QStringLiteral("progress(1)"), QStringLiteral("finished")}));
    EXPECT_FALSE(QFileInfo::exists(item));
}

// Reconnecting waits up to a minute for the desktop's tool, so it refuses the interface thread:
// a caller that makes the call there ends at once, naming it.
TEST(NetworkVolumeReconnectDeathTest, ACallOnTheInterfaceThreadEndsTheProgram) {
    if (!orvelTestChecksThreads) {
        GTEST_SKIP() << "built without ORVEL_CHECK_THREADS";
    }
    StandIn gio("mkdir \"$MOUNT_POINT\"");
    const MountInfo mount =
        networkMount(gio.mountPoint, QStringLiteral("//nas/media"), QStringLiteral("cifs"));
    auto reconnect = gio.reconnect();
    // This style runs the test binary anew for the dying child instead of continuing from a bare
    // fork, which is unreliable once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(reconnect(mount), "networkVolumeReconnect.*called on the interface thread");
}
