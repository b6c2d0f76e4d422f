/*
 * Pins down which paths may not be deleted and who may delete the rest. Three questions are tested
 * separately: whether a path falls under a protected root and outside the exempt ones, which home
 * folders count as somebody else's, and whether folder permissions and the sticky bit allow a
 * removal. The helper runs with a longer list of roots than the user does, but through the same
 * path check.
 */
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "DirarIvezuzIri/SystemFileEnvironment.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ProtectedPaths, TheSystemsFoldersAndOtherUsersHomesAreRefused) {
    // Other people's homes are not part of the fixed table. They are appended for the user
    // concerned, as these two are here.
    const QStringList roots =
        sipProtectedRoots + QStringList{QStringLiteral("/home/other"), QStringLiteral("/root")};
    // Roots match whole path components: /home/otherwise/file is not inside /home/other, nor
    // /usrx/file inside /usr. Yet /usrx itself is protected, since anything directly in "/" is. An
    // exempt root frees what lies in it but not itself, so /tmp/scratch passes and /tmp does not.
    // Paths are cleaned first: /home/me/../other/notes is judged as /home/other/notes.
    const struct {
        const char* path;
        bool isProtected;
    } cases[] = {
        {"/", true},
        {"/bin", true},
        {"/boot/vmlinuz", true},
        {"/dev/sda", true},
        {"/etc/passwd", true},
        {"/lib", true},
        {"/lib64/ld-linux-x86-64.so.2", true},
        {"/libx32", true},
        {"/opt/app/bin", true},
        {"/proc/1", true},
        {"/run/user/1000/x", true},
        {"/sbin/init", true},
        {"/srv/www", true},
        {"/sys/kernel", true},
        {"/usr", true},
        {"/usr/local/bin/tool", true},
        {"/var/log/syslog", true},
        {"/tmp", true},
        {"/tmp/", true},
        {"/var/tmp", true},
        {"/tmp/scratch", false},
        {"/tmp/a/b/c", false},
        {"/var/tmp/cache", false},
        {"/tmp/../etc/passwd", true},
        {"/home/me/../other/notes", true},
        {"/home/other", true},
        {"/home/other/Documents/a.txt", true},
        {"/root/.bashrc", true},
        {"/home", true},
        {"/home/me", false},
        {"/home/me/Documents/report.pdf", false},
        {"/home/otherwise/file", false},
        {"/usrx/file", false},
        {"/usrx", true}, // directly in "/"
        {"/binary", true},
        {"/swapfile", true},
        {"/vmlinuz", true},
        {"/initrd.img.old", true},
        {"/lost+found/#1234", true},
        {"/snap/core22/current/usr", true},
        {"/nix/store/abc-hello", true},
        {"/gnu/store/abc-hello", true},
        {"/snapshots/mine", false},
        {"/media/me/USB/file", false},
        {"/mnt/data/file", false},
        {"/mnt/data", false},
        {"/mnt", true},
        {"/libraries-of-mine", true},
        {"relative/path", true},
        {"", true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isPathSIPProtected(QString::fromUtf8(testCase.path), roots, sipExemptRoots),
                  testCase.isProtected)
            << testCase.path;
    }
}

TEST(ProtectedPaths, TheHelperAlsoKeepsOutOfMountPlaces) {
    // The user may delete on their own stick with their own rights; root never does it for them.
    const QStringList helperRoots = helperProtectedRootsForUser(65534);
    for (const char* path : {"/media/me/USB/file", "/mnt/data", "/mnt/other/home/x"}) {
        EXPECT_FALSE(isPathSIPProtected(QString::fromUtf8(path), protectedRootsForUser(65534),
                                        sipExemptRoots))
            << path;
        EXPECT_TRUE(isPathSIPProtected(QString::fromUtf8(path), helperRoots, sipExemptRoots))
            << path;
    }
    // The exemption for temporary folders holds for the helper's longer list too.
    EXPECT_FALSE(isPathSIPProtected(QStringLiteral("/tmp/mine"), helperRoots, sipExemptRoots));
}

TEST(ProtectedPaths, OtherUsersHomesLeaveOutTheUsersOwnAndPlacesThatAreNoHome) {
    // The trailing slash of /home/me/ is dropped, and /home/other, used by two accounts, is listed
    // once. For user 1000, /home is left out because it contains their own home and would protect
    // it as well. For user 0, whose home is /root, it is listed.
    const std::vector<AccountHome> accounts = {
        {0, QStringLiteral("/root")},        {1, QStringLiteral("/usr/sbin")},
        {998, QStringLiteral("/")},          {65534, QStringLiteral("/nonexistent")},
        {1000, QStringLiteral("/home/me/")}, {1001, QStringLiteral("/home/other")},
        {1002, QStringLiteral("/home")},     {1003, QStringLiteral("/home/other")},
    };
    EXPECT_EQ(otherUsersHomeFolders(accounts, 1000),
              (QStringList{QStringLiteral("/root"), QStringLiteral("/usr/sbin"),
                           QStringLiteral("/home/other")}));
    EXPECT_EQ(otherUsersHomeFolders(accounts, 0),
              (QStringList{QStringLiteral("/usr/sbin"), QStringLiteral("/home/me"),
                           QStringLiteral("/home/other"), QStringLiteral("/home")}));
}

TEST(Ownership, DeletableWhenTheFolderAllowsItAndTheStickyBitDoesNotForbid) {
    // The values are: folder writable and searchable, folder sticky, folder's owner, item's owner,
    // user. In a sticky folder the user must own the item or the folder, or be root. Without the
    // sticky bit the owners do not matter. The first flag outranks the rest, so even root fails
    // where it is false.
    const struct {
        const char* name;
        DeletionRights rights;
        bool deletable;
    } cases[] = {
        {"writable folder", {true, false, 0, 0, 1000}, true},
        {"read-only or unsearchable folder", {false, false, 1000, 1000, 1000}, false},
        {"sticky folder, own item", {true, true, 0, 1000, 1000}, true},
        {"sticky folder, another's item", {true, true, 0, 1001, 1000}, false},
        {"sticky folder of one's own, another's item", {true, true, 1000, 1001, 1000}, true},
        {"sticky folder, root", {true, true, 5, 1001, 0}, true},
        {"root in a folder it may not write (read-only volume)", {false, false, 0, 0, 0}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isDeletableByUser(testCase.rights), testCase.deletable) << testCase.name;
    }
}
