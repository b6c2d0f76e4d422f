/*
 * Tests walking, removing and overwriting files, and reading and clearing the immutable and
 * append-only attributes, all on real files in temporary folders. The common rule is that an
 * operation stays within the tree it was given: links are handled as entries and not followed, and
 * mounted volumes are left alone. Failures come back as an error with an errno code and a
 * description, and the tests check both the error and what is left on disk. Tests that need root,
 * a mount or file system support skip themselves where these are lacking.
 */
#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/InodeFlags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;

namespace {

// Creates missing parent folders first. A failed ASSERT here returns from this helper only, so the
// calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// The marker keeps a file that cannot be opened from passing for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A tree with hidden entries and links that point out of it:
//   item/a.txt  item/.hidden/b.txt  item/sub/c.txt  item/out -> outside/  item/outfile -> keep.txt
class FileTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(item + QStringLiteral("/a.txt"), "a");
        writeFile(item + QStringLiteral("/.hidden/b.txt"), "b");
        writeFile(item + QStringLiteral("/sub/c.txt"), "c");
        writeFile(outside + QStringLiteral("/keep.txt"), "keep");
        ASSERT_TRUE(QFile::link(outside, item + QStringLiteral("/out")));
        ASSERT_TRUE(
            QFile::link(outside + QStringLiteral("/keep.txt"), item + QStringLiteral("/outfile")));
    }

    // Cuts the item's path and the slash after it from each entry, so "<item>/sub/c.txt" becomes
    // "sub/c.txt". The list is sorted because a folder's entries come in no fixed order.
    QStringList walk(WalkOptions options) {
        QStringList seen;
        EXPECT_TRUE(walkBeneath(item, options, [&](const TreeEntry& entry) {
            seen.append(entry.path.mid(item.size() + 1));
            return WalkStep::proceed;
        }));
        seen.sort();
        return seen;
    }

    QTemporaryDir root;
    QString item = root.path() + QStringLiteral("/item");
    QString outside = root.path() + QStringLiteral("/outside");
};

} // namespace

TEST_F(FileTreeFixture, WalkingNeverFollowsLinks) {
    // Both links are listed as entries of their own, but no "out/keep.txt" appears, which
    // following the folder link would have added.
    EXPECT_EQ(walk({}), (QStringList{QStringLiteral(".hidden"), QStringLiteral(".hidden/b.txt"),
                                     QStringLiteral("a.txt"), QStringLiteral("out"),
                                     QStringLiteral("outfile"), QStringLiteral("sub"),
                                     QStringLiteral("sub/c.txt")}));
    // Skipping a hidden folder also skips what is in it: b.txt has no leading dot and is gone from
    // the list all the same.
    EXPECT_EQ(
        walk({.skipsHidden = true}),
        (QStringList{QStringLiteral("a.txt"), QStringLiteral("out"), QStringLiteral("outfile"),
                     QStringLiteral("sub"), QStringLiteral("sub/c.txt")}));
    EXPECT_FALSE(walkBeneath(item + QStringLiteral("/out"), {}, [](const TreeEntry&) {
        return WalkStep::proceed;
    })) << "a link to a folder is not walked";
}

TEST_F(FileTreeFixture, AWalkStopsWhenAsked) {
    int visits = 0;
    walkBeneath(item, {}, [&](const TreeEntry&) {
        ++visits;
        return WalkStep::stop;
    });
    // The tree has seven entries, so a single visit shows that the walk ended at the first stop.
    EXPECT_EQ(visits, 1);
}

TEST_F(FileTreeFixture, RemovingATreeRemovesLinksAndNotWhatTheyPointTo) {
    ASSERT_TRUE(removeTree(item));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_EQ(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));

    // The same rule where the path to remove is itself a link to a folder: the link goes and the
    // folder stays.
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(removeTree(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(FileTree, RemovingSomethingMissingNamesTheCallAndThePath) {
    const auto removed = removeTree(QStringLiteral("/nonexistent-orvel/x"));
    ASSERT_FALSE(removed);
    // The code is the errno of the failed call, while the description starts with the call's name
    // and the path.
    EXPECT_EQ(removed.error().code, ENOENT);
    EXPECT_TRUE(
        removed.error().description.startsWith(QStringLiteral("lstat /nonexistent-orvel/x: ")))
        << removed.error().description.toStdString();
}

TEST(FileTree, OverwritingKeepsTheSizeAndEndsWithZeros) {
    QTemporaryDir root;
    // Covers no data at all, less than a block, and 65537 bytes, which is 64 KiB and one byte, so
    // that a short last piece must be zeroed without the file growing to a full block.
    const struct {
        const char* name;
        qsizetype size;
    } cases[] = {{"empty", 0}, {"small", 10}, {"one-block-and-a-byte", 65537}};
    for (const auto& testCase : cases) {
        const QString path = root.path() + u'/' + QString::fromUtf8(testCase.name);
        writeFile(path, QByteArray(testCase.size, 'x'));
        ASSERT_TRUE(overwriteRegularFile(path)) << testCase.name;
        // Comparing the whole contents checks the size and the zeros at once.
        EXPECT_EQ(readFile(path), QByteArray(testCase.size, '\0')) << testCase.name;
    }
}

TEST(FileTree, OverwritingLeavesLinksPipesAndTheirTargetsAlone) {
    QTemporaryDir root;
    const QString target = root.path() + QStringLiteral("/target");
    writeFile(target, "precious");
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(target, link));
    const QString pipe = root.path() + QStringLiteral("/pipe");
    // Opening a pipe just for writing normally waits for a reader, and there is none, so such an
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // What is not a regular file counts as success with nothing done, so a caller cannot take a
    // true result as proof that data was overwritten.
    EXPECT_TRUE(overwriteRegularFile(link));
    EXPECT_TRUE(overwriteRegularFile(pipe)) << "no reader needed: nothing is opened";
    EXPECT_EQ(readFile(target), QByteArray("precious"));
}

TEST(InodeFlags, APlainFileHasNoneAndClearingWritesNothing) {
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/plain");
    writeFile(path, "x");
    // A plain file gives a value with no attribute set; a missing file, below, gives no value at
    // all.
    EXPECT_EQ(readImmutableAttributes(path), ImmutableAttributes{});
    EXPECT_TRUE(clearImmutableAttributes(path));
    EXPECT_FALSE(readImmutableAttributes(root.path() + QStringLiteral("/missing")).has_value());
    EXPECT_FALSE(clearImmutableAttributes(root.path() + QStringLiteral("/missing")));
}

TEST(InodeFlags, ImmutableAndAppendOnlyAreReadAndCleared) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attributes needs root";
    }
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/locked");
    writeFile(path, "x");
    for (const ImmutableAttributes attributes :
         {ImmutableAttributes{true, false}, ImmutableAttributes{false, true},
          ImmutableAttributes{true, true}}) {
        if (!addImmutableAttributes(path, attributes)) {
            GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
        }
        EXPECT_EQ(readImmutableAttributes(path), attributes);
        // Either attribute makes the kernel refuse the unlink, even for root. This shows that the
        // attributes are really in force and not just read back.
        EXPECT_NE(::unlink(QFile::encodeName(path).constData()), 0);
        // Also needed for the next round and for the temporary folder, which could not delete the
        // file while it is locked.
        EXPECT_TRUE(clearImmutableAttributes(path));
        EXPECT_EQ(readImmutableAttributes(path), ImmutableAttributes{});
    }
}

TEST(FileTree, RemovalGoesOnPastAnEntryItCannotRemove) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attribute needs root";
    }
    QTemporaryDir root;
    const QString item = root.path() + QStringLiteral("/item");
    writeFile(item + QStringLiteral("/a/locked"), "x");
    writeFile(item + QStringLiteral("/b/free"), "y");
    if (!addImmutableAttributes(item + QStringLiteral("/a/locked"), {true, false})) {
        GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
    }
    const auto removed = removeTree(item);
    ASSERT_FALSE(removed);
    // The folders "a" and "item" cannot go either, as they are not empty, but the error reported
    // is that of the locked file which caused it.
    EXPECT_EQ(removed.error().code, EPERM);
    EXPECT_TRUE(removed.error().description.contains(QStringLiteral("/item/a/locked")));
    EXPECT_FALSE(QFileInfo::exists(item + QStringLiteral("/b")));
    // Unlocks the file so that the temporary folder can be deleted when root goes out of scope.
    ASSERT_TRUE(clearImmutableAttributes(item + QStringLiteral("/a/locked")));
}

// A volume mounted inside a tree is not part of it: neither walked nor emptied.
TEST(FileTree, AVolumeMountedInsideTheTreeIsLeftAlone) {
    QTemporaryDir root;
    const QString item = root.path() + QStringLiteral("/item");
    const QString mountPoint = item + QStringLiteral("/volume");
    writeFile(item + QStringLiteral("/own.txt"), "own");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (::mount("orvel-test", point.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // Unmounts on every way out, including the return of a failed ASSERT. It is declared after
    // root and so destroyed before it, which takes the volume away before the temporary folder is
    // deleted. MNT_DETACH detaches the volume even if it is still in use.
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{point};
    // Written after the mount, so the file lies on the volume and not in the folder underneath.
    writeFile(mountPoint + QStringLiteral("/theirs.txt"), "theirs");

    QStringList seen;
    walkBeneath(item, {}, [&](const TreeEntry& entry) {
        seen.append(entry.path.mid(item.size() + 1));
        return WalkStep::proceed;
    });
    seen.sort();
    // The mount point is listed as an entry of the tree, but theirs.txt on the volume is not.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("own.txt"), QStringLiteral("volume")}));

    const auto removed = removeTree(item);
    ASSERT_FALSE(removed);
    // EXDEV tells that another file system was met. The removal still took own.txt, which lies
    // beside the volume.
    EXPECT_EQ(removed.error().code, EXDEV);
    EXPECT_EQ(readFile(mountPoint + QStringLiteral("/theirs.txt")), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(item + QStringLiteral("/own.txt")));
}

// A volume mounted on the item itself is not the item's either: it is left whole, not emptied
// before its mount point refuses to go.
TEST(FileTree, AFolderOnWhichAVolumeIsMountedIsLeftWhole) {
    QTemporaryDir root;
    const QString mountPoint = root.path() + QStringLiteral("/volume");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (::mount("orvel-test", point.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // Must stay below root, so that the volume is unmounted before the temporary folder is
    // deleted.
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{point};
    writeFile(mountPoint + QStringLiteral("/theirs/file.txt"), "theirs");

    // A trailing slash must not hide that the path is a mount point, so both spellings have to be
    // refused. The second round relies on the first having left the file in place.
    for (const QString& path : {mountPoint, mountPoint + QStringLiteral("/")}) {
        const auto removed = removeTree(path);
        ASSERT_FALSE(removed) << path.toStdString();
        EXPECT_EQ(removed.error().code, EXDEV) << path.toStdString();
        EXPECT_EQ(readFile(mountPoint + QStringLiteral("/theirs/file.txt")), QByteArray("theirs"));
    }
    // What lies on the volume goes as anywhere else.
    EXPECT_TRUE(removeTree(mountPoint + QStringLiteral("/theirs")));
}
