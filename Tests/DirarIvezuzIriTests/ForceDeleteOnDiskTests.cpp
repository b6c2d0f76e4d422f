// The engine with the system environment and operations on real temporary trees.
#include "ForceDeleteFakes.h"

#include "DirarIvezuzIri/DeletionEngine.h"
#include "DirarIvezuzIri/ImmutableFlags.h"
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "DirarIvezuzIri/SystemFileEnvironment.h"
#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/InodeFlags.h"
#include "Platform/FileSystem/ProcessControl.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ranges>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvel;
using testsupport::describe;

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper: the failure is
// recorded and the calling test goes on. Parent folders are created first.
void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker keeps a missing or unreadable file apart from an empty one in comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool entryExists(const QString& path) {
    struct stat status {};
    // lstat looks at the name itself, so a symbolic link counts even when its target is gone;
    // following it would hide a link left behind.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The running system's processes and disk images: these cases delete real files.
SystemDeletionServices systemServices() {
    return {&ProcessControl::system(), &DiskImages::system()};
}

// Gives each test a temporary tree with an item to delete and a place outside it that must
// survive. run() sends a path through the real environment and operations and returns the events
// as text.
class OnDisk : public ::testing::Test {
protected:
    QStringList run(const QString& path, DeletionMode mode = DeletionMode::force,
                    PrivilegedRemover remover = {}) {
        return describe(testsupport::runEngine(
            std::make_shared<SystemFileEnvironment>(),
            std::make_shared<SystemDeletionOperations>(std::move(remover), systemServices()),
            QUrl::fromLocalFile(path), mode));
    }

    // Declared first because item and outside are built from its path. The folder is removed when
    // the fixture is destroyed, after the locals of the test body.
    QTemporaryDir root;
    QString item = root.path() + QStringLiteral("/item");
    QString outside = root.path() + QStringLiteral("/outside");
    const QStringList removed{QStringLiteral("started"), QStringLiteral("progress(1)"),
                              QStringLiteral("finished")};
};

} // namespace

// item/doc.txt, item/sub/.hidden, item/link -> outside/target.txt, item/folder-link -> outside,
// item/shared (a second name of outside/hard.txt).
TEST_F(OnDisk, EachModeRemovesTheTreeAndNothingALinkLeadsTo) {
    testsupport::TemporaryHome home;
    for (const DeletionMode mode : allDeletionModes) {
        writeFile(item + QStringLiteral("/doc.txt"), "document");
        writeFile(item + QStringLiteral("/sub/.hidden"), "hidden");
        writeFile(outside + QStringLiteral("/target.txt"), "target");
        writeFile(outside + QStringLiteral("/hard.txt"), "shared contents");
        // A link to a file and one to a folder, both leading out of the item: a removal that
        // followed either would destroy files in outside.
        ASSERT_TRUE(
            QFile::link(outside + QStringLiteral("/target.txt"), item + QStringLiteral("/link")));
        ASSERT_TRUE(QFile::link(outside, item + QStringLiteral("/folder-link")));
        // A hard link gives one inode two names, so overwriting the data through item/shared would
        // ruin outside/hard.txt as well.
        ASSERT_EQ(::link(QFile::encodeName(outside + QStringLiteral("/hard.txt")).constData(),
                         QFile::encodeName(item + QStringLiteral("/shared")).constData()),
                  0);

        EXPECT_EQ(run(item, mode), removed) << title(mode).toStdString();
        EXPECT_FALSE(entryExists(item));
        EXPECT_EQ(readFile(outside + QStringLiteral("/target.txt")), QByteArray("target"));
        // The second name's data is not the chosen item's to destroy, in any mode.
        EXPECT_EQ(readFile(outside + QStringLiteral("/hard.txt")), QByteArray("shared contents"))
            << title(mode).toStdString();
        if (mode == DeletionMode::trash) {
            EXPECT_EQ(readFile(home.dataHome() + QStringLiteral("/Trash/files/item/doc.txt")),
                      QByteArray("document"));
        }
        // The next mode gets new files; otherwise a hard link kept in the trash could still share
        // its data with the hard.txt being rewritten.
        ASSERT_TRUE(QDir(outside).removeRecursively());
    }
}

// The secure mode overwrites what only the item names, and only unlinks a file whose data
// another name shows, saying so; the data read through a descriptor kept open tells which.
TEST_F(OnDisk, SecureRemovalOverwritesOnlyDataNoOtherNameShares) {
    // Choosing the folder destroys only.txt as well, while choosing the linked file leaves it
    // alone; the note about the shared name is the same in both cases.
    const struct {
        const char* name;
        QString chosen;
    } cases[] = {
        {"a folder", item},
        {"the linked file itself", item + QStringLiteral("/shared")},
    };
    for (const auto& testCase : cases) {
        writeFile(item + QStringLiteral("/only.txt"), "only here");
        writeFile(outside + QStringLiteral("/hard.txt"), "shared contents");
        const QString shared = item + QStringLiteral("/shared");
        ASSERT_EQ(::link(QFile::encodeName(outside + QStringLiteral("/hard.txt")).constData(),
                         QFile::encodeName(shared).constData()),
                  0);
        // Opened before the deletion: the descriptor keeps the inode readable after its name is
        // gone, which shows what was written over the data.
        QFile only(item + QStringLiteral("/only.txt"));
        ASSERT_TRUE(only.open(QIODevice::ReadOnly));

        const auto events = testsupport::runEngine(
            std::make_shared<SystemFileEnvironment>(),
            std::make_shared<SystemDeletionOperations>(PrivilegedRemover{}, systemServices()),
            QUrl::fromLocalFile(testCase.chosen), DeletionMode::secure);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), DeletionEvent::finished(QUrl::fromLocalFile(testCase.chosen),
                                                         RemovalNotes{{shared}}))
            << testCase.name;
        EXPECT_FALSE(entryExists(testCase.chosen)) << testCase.name;
        EXPECT_EQ(readFile(outside + QStringLiteral("/hard.txt")), QByteArray("shared contents"))
            << testCase.name;
        const QByteArray onlyData = only.readAll();
        // "only here" is 9 bytes long, so an overwritten file reads as 9 zero bytes. In the second
        // case the file was not part of the item and keeps its text.
        EXPECT_EQ(onlyData, testCase.chosen == item ? QByteArray(9, '\0') : "only here")
            << testCase.name;
        QDir(item).removeRecursively();
        QDir(outside).removeRecursively();
    }
}

// The link count is read from the very file that would be overwritten: a name that trades places
// with another name of a file outside the item, between the look and the writing, leaves that
// file's data alone.
TEST_F(OnDisk, AFileSwappedForAnotherNameOfSharedDataIsNotOverwritten) {
    const QString shared = outside + QStringLiteral("/shared.txt");
    writeFile(shared, QByteArray(4096, 's'));
    SystemDeletionOperations operations(PrivilegedRemover{}, systemServices());
    // A race shows only by chance, so 25 rounds of eight pairs are tried. Each round adds eight
    // names to the shared inode; with its own name its link count starts at nine.
    for (int round = 0; round < 25; ++round) {
        for (int index = 0; index < 8; ++index) {
            writeFile(item + QStringLiteral("/own%1").arg(index), QByteArray(4096, 'o'));
            ASSERT_EQ(
                ::link(QFile::encodeName(shared).constData(),
                       QFile::encodeName(item + QStringLiteral("/link%1").arg(index)).constData()),
                0);
        }
        const int folder = ::open(QFile::encodeName(item).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        std::atomic<bool> swapping = true;
        std::thread swapper([&] {
            // RENAME_EXCHANGE swaps two existing names in one step, so own3 and link3 trade inodes
            // without either being missing in between. Once the removal has taken one of them the
            // call fails, which does no harm here.
            while (swapping) {
                for (int index = 0; index < 8; ++index) {
                    const QByteArray own = "own" + QByteArray::number(index);
                    const QByteArray link = "link" + QByteArray::number(index);
                    ::renameat2(folder, own.constData(), folder, link.constData(), RENAME_EXCHANGE);
                }
            }
        });
        // The outcome is left open, as the swapping may disturb the removal; what counts is the
        // shared file's contents.
        static_cast<void>(operations.remove(QUrl::fromLocalFile(item), DeletionMode::secure));
        swapping = false;
        // Joined before the folder is closed, or the thread could go on using a descriptor number
        // that is no longer its own.
        swapper.join();
        ::close(folder);
        ASSERT_EQ(readFile(shared), QByteArray(4096, 's')) << "round " << round;
        QDir(item).removeRecursively();
    }
}

TEST_F(OnDisk, ALinkAsTheItemIsRemovedItself) {
    writeFile(outside + QStringLiteral("/target.txt"), "target");
    const QString link = root.path() + QStringLiteral("/link");
    for (const DeletionMode mode : {DeletionMode::force, DeletionMode::secure}) {
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.txt"), link));
        EXPECT_EQ(run(link, mode), removed);
        EXPECT_FALSE(entryExists(link));
        EXPECT_EQ(readFile(outside + QStringLiteral("/target.txt")), QByteArray("target"));
    }
}

TEST_F(OnDisk, AFileHeldOpenByAnotherProcessIsFreedAndRemoved) {
    const QString held = item + QStringLiteral("/held.txt");
    writeFile(held, "held");
    testsupport::TestServices holder({QStringLiteral("hold=") + held});
    ASSERT_TRUE(holder.isReady());

    // A single holder is shown by name. Blocked and cleared with the same text show that the
    // holder was found and dealt with before the removal ended.
    EXPECT_EQ(run(item), (QStringList{QStringLiteral("started"),
                                      QStringLiteral("blocked(OrvelTestServices tutuyor)"),
                                      QStringLiteral("cleared(OrvelTestServices tutuyor)"),
                                      QStringLiteral("progress(1)"), QStringLiteral("finished")}));
    EXPECT_FALSE(entryExists(item));
}

TEST_F(OnDisk, AVeryLargeFolderIsReportedAndRemoved) {
    ASSERT_TRUE(QDir().mkpath(item));
    const QByteArray folder = QFile::encodeName(item);
    for (int index = 0; index < 100'000; ++index) {
        const QByteArray name = folder + "/f" + QByteArray::number(index);
        const int descriptor = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    // With 100000 files the reported count is still 50000, the threshold, so the text does not
    // give the folder's real size. No cleared line follows, since a large folder is a notice that
    // does not block.
    EXPECT_EQ(run(item),
              (QStringList{QStringLiteral("started"), QStringLiteral("blocked(50000 girdi)"),
                           QStringLiteral("progress(1)"), QStringLiteral("finished")}));
    EXPECT_FALSE(entryExists(item));
}

TEST_F(OnDisk, AnItemInAReadOnlyFolderNeedsPrivilegeUnlessRunAsRoot) {
    const QString folder = root.path() + QStringLiteral("/read-only");
    writeFile(folder + QStringLiteral("/item"), "x");
    // Removing a name needs write permission on its folder, not on the file, so a folder that can
    // be read and entered but not written is enough to block.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + QStringLiteral("/item");
    QStringList handed;
    const QStringList events = run(path, DeletionMode::force, [&](const QUrl& url) {
        handed.append(url.toLocalFile());
        return false; // the helper is not approved
    });
    // Root passes over permission bits, so the same setup gives a plain removal and the remover is
    // not called.
    if (::geteuid() == 0) {
        EXPECT_EQ(events, removed) << "root may write any folder";
        EXPECT_TRUE(handed.isEmpty());
    } else {
        EXPECT_EQ(events, (QStringList{QStringLiteral("started"),
                                       QStringLiteral("blocked(Yönetici izni gerekiyor)"),
                                       QStringLiteral("failed(Engel kaldırılamadı: Yönetici izni "
                                                      "gerekiyor)")}));
        // Asked exactly once: after the refusal the deletion fails without another try, and no
        // cleared event appears.
        EXPECT_EQ(handed, QStringList{path});
        EXPECT_TRUE(entryExists(path));
    }
    // The owner's write permission is restored so that the temporary folder can be deleted.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(OnDisk, AnItemRemovedMeanwhileFinishes) {
    // A path with nothing behind it counts as deleted: the events are those of a success.
    EXPECT_EQ(run(root.path() + QStringLiteral("/never-there")), removed);
}

TEST_F(OnDisk, ImmutableEntriesInsideAreUnlockedAndRemoved) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attributes needs root";
    }
    writeFile(item + QStringLiteral("/a/locked"), "x");
    writeFile(item + QStringLiteral("/b/append-only"), "y");
    if (!addImmutableAttributes(item + QStringLiteral("/a/locked"), {true, false}) ||
        !addImmutableAttributes(item + QStringLiteral("/b/append-only"), {false, true})) {
        GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
    }
    const QStringList events = run(item);
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.at(1), QStringLiteral("blocked(Kilitli)"));
    EXPECT_EQ(events.at(2), QStringLiteral("cleared(Kilitli)"));
    // Only progress and finished may remain, so one unlocking covered both entries; a second round
    // would add another blocked and cleared.
    EXPECT_EQ(events.mid(3), removed.mid(1));
    EXPECT_FALSE(entryExists(item));
}

TEST_F(OnDisk, AProtectedPathIsRefusedUntouched) {
    // The file is absent on some systems, so the test compares before and after instead of
    // demanding that it exists.
    const bool existed = entryExists(QStringLiteral("/etc/hostname"));
    // A fatal finding goes straight to failed, with no blocked event.
    EXPECT_EQ(run(QStringLiteral("/etc/hostname")),
              (QStringList{QStringLiteral("started"),
                           QStringLiteral("failed(Sistem Bütünlüğü Koruması altında; araç bunu "
                                          "silmeyi reddediyor.)")}));
    EXPECT_EQ(entryExists(QStringLiteral("/etc/hostname")), existed);
}

TEST_F(OnDisk, ClearingFlagsCoversTheItemAndEverythingInside) {
    writeFile(item + QStringLiteral("/plain"), "x");
    // An entry with nothing to clear counts as success, a missing one as failure.
    EXPECT_TRUE(clearImmutableFlags(QUrl::fromLocalFile(item + QStringLiteral("/plain"))));
    EXPECT_FALSE(
        clearImmutableFlags(QUrl::fromLocalFile(root.path() + QStringLiteral("/missing"))));
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attributes needs root";
    }
    const QStringList locked{item, item + QStringLiteral("/a/one"),
                             item + QStringLiteral("/b/two")};
    // Both files are written before anything is locked, because an immutable folder accepts no new
    // entries; the loop below then locks the item last.
    writeFile(locked.at(1), "1");
    writeFile(locked.at(2), "2");
    for (const QString& path : locked | std::views::reverse) {
        if (!addImmutableAttributes(path, {true, true})) {
            GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
        }
    }
    EXPECT_TRUE(clearImmutableFlags(QUrl::fromLocalFile(item)));
    for (const QString& path : locked) {
        EXPECT_EQ(readImmutableAttributes(path), ImmutableAttributes{}) << path.toStdString();
    }
}

TEST_F(OnDisk, ClearingFlagsLeavesAVolumeMountedOnOrInsideTheItemAsItIs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attributes and mounting need root";
    }
    // A locked folder of another place, bound into the item and onto a folder of its own; the
    // item's own locked file beside it.
    writeFile(outside + QStringLiteral("/locked"), "theirs");
    writeFile(item + QStringLiteral("/own"), "own");
    const QString boundItem = root.path() + QStringLiteral("/bound");
    const QStringList points{item + QStringLiteral("/volume"), boundItem};
    for (const QString& point : points) {
        ASSERT_TRUE(QDir().mkpath(point));
    }
    for (const QString& path : {outside + QStringLiteral("/locked"), outside}) {
        if (!addImmutableAttributes(path, {true, true})) {
            GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
        }
    }
    // Asserted, not skipped: the same temporary folder has just accepted these attributes for
    // outside.
    ASSERT_TRUE(addImmutableAttributes(item + QStringLiteral("/own"), {true, false}));
    // The guards run in reverse order of declaration: unmounting first, then unlocking, and both
    // before the fixture deletes the temporary folder, which could not remove entries that are
    // still locked.
    struct Unlock {
        QString outside;
        ~Unlock() {
            static_cast<void>(clearImmutableAttributes(outside + QStringLiteral("/locked")));
            static_cast<void>(clearImmutableAttributes(outside));
        }
    } unlock{outside};
    // Runs on early returns too. Where a bind was not made the call just fails; without the
    // unmounting, deleting the temporary folder could reach through the binds into outside.
    struct Unmount {
        QStringList points;
        ~Unmount() {
            for (const QString& point : points) {
                ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
            }
        }
    } unmount{points};
    for (const QString& point : points) {
        // A bind mount shows the same inodes at a second path, so a flag cleared through the item
        // would show up as cleared in outside.
        if (::mount(QFile::encodeName(outside).constData(), QFile::encodeName(point).constData(),
                    nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind a folder here: " << std::strerror(errno);
        }
    }

    // The item itself is a mount point here, so clearing is refused. For the call after it, with
    // the volume inside the item, only the effects are checked.
    EXPECT_FALSE(clearImmutableFlags(QUrl::fromLocalFile(boundItem)));
    clearImmutableFlags(QUrl::fromLocalFile(item));
    EXPECT_EQ(readImmutableAttributes(item + QStringLiteral("/own")), ImmutableAttributes{});
    for (const QString& path : {outside + QStringLiteral("/locked"), outside}) {
        EXPECT_EQ(readImmutableAttributes(path), (ImmutableAttributes{true, true}))
            << path.toStdString();
    }
}
