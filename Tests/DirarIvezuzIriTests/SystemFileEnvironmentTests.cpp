/*
 * Runs SystemFileEnvironment against a real temporary folder, real processes and the running
 * system's own folders, and checks its answers on entry counts, flags, mounts, ownership,
 * protection and holding processes. The fixture gives a test a fresh folder, a path for an item
 * that does not exist until the test creates it, and an environment with default options. Tests
 * that need another mount table, protected roots or application lookup fill in an Options and
 * build a second environment from it. Holder processes are started and confirmed ready before a
 * query, because an earlier query could miss them.
 */
#include "DirarIvezuzIri/SystemFileEnvironment.h"
#include "Platform/FileSystem/InodeFlags.h"

#include "TestSupport/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace orvel;

namespace {

// Leaves an empty, closed file at the path. The parent folders are made first, because opening a
// file for writing does not create them. A failed assertion returns from this helper only: the
// failure is recorded, but the calling test goes on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QUrl urlOf(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// The order of the members matters: item is built from root.path(), so root must be declared, and
// thus constructed, before it. The folder and what was put in it are removed when root is
// destroyed.
class SystemEnvironmentFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString item = root.path() + QStringLiteral("/item");
    SystemFileEnvironment environment;
};

// A process whose current folder is given; killed by its process id when the test ends.
class ProcessWorkingIn {
public:
    explicit ProcessWorkingIn(const QString& folder) {
        // Set before start(), because the child takes its folder at launch.
        m_process.setWorkingDirectory(folder);
        // Ten minutes outlasts the test, so the process does not end by itself while a query runs.
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        // Waits for the launch, so a query made after the constructor finds the child already in
        // its folder.
        m_process.waitForStarted();
    }
    ~ProcessWorkingIn() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        // Reaps the killed child; a QProcess destroyed while its process still runs complains and
        // kills it itself.
        m_process.waitForFinished();
    }
    ProcessWorkingIn(const ProcessWorkingIn&) = delete;
    ProcessWorkingIn& operator=(const ProcessWorkingIn&) = delete;
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Keeps the order in which the holders were reported, so a test that expects more than one has to
// sort before comparing.
std::vector<std::int32_t> pidsOf(const std::vector<HoldingProcess>& processes) {
    std::vector<std::int32_t> pids;
    for (const HoldingProcess& process : processes) {
        pids.push_back(process.pid);
    }
    return pids;
}

} // namespace

TEST_F(SystemEnvironmentFixture, CountsVisibleEntriesOnly) {
    touch(item + QStringLiteral("/a"));
    touch(item + QStringLiteral("/sub/b"));
    touch(item + QStringLiteral("/.hidden/c"));
    touch(item + QStringLiteral("/.d"));
    // The entries a, sub and b make 3: the count goes down into folders and includes the folder
    // itself. Left out are .d, .hidden and also c, whose own name is visible but whose folder is
    // hidden.
    EXPECT_EQ(environment.childCount(urlOf(item)), 3);
    EXPECT_EQ(environment.childCount(urlOf(item + QStringLiteral("/a"))), 0);
    // Hiding applies to entries below the item asked about, not to the item itself, so c counts
    // here.
    EXPECT_EQ(environment.childCount(urlOf(item + QStringLiteral("/.hidden"))), 1);
    EXPECT_EQ(environment.childCount(urlOf(root.path() + QStringLiteral("/missing"))), 0);
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(item, link));
    EXPECT_EQ(environment.childCount(urlOf(link)), 0) << "a link is removed, not what it shows";
}

TEST_F(SystemEnvironmentFixture, FindsTheFlagsOfTheItemAndOfAnEntryInside) {
    touch(item + QStringLiteral("/deep/er/locked"));
    touch(item + QStringLiteral("/plain"));
    EXPECT_EQ(environment.flags(urlOf(item)), FileFlags::none);
    EXPECT_EQ(environment.lockedDescendant(urlOf(item)), std::nullopt);
    EXPECT_EQ(environment.flags(urlOf(root.path() + QStringLiteral("/missing"))), FileFlags::none);
    // The checks that need no privilege come before this, so they still run for an ordinary user;
    // the skip ends the test here.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "setting the immutable attributes needs root";
    }
    // The pair is in the opposite order to FileFlags: {true, false} set here is read back as
    // {false, true} below, and {false, true} set on plain is read back as {true, false}.
    if (!addImmutableAttributes(item + QStringLiteral("/deep/er/locked"), {true, false})) {
        GTEST_SKIP() << "the temporary folder's file system keeps no such attributes";
    }
    // The locked file lies two folders down, so the search has to go deeper than the item's direct
    // entries.
    EXPECT_EQ(environment.lockedDescendant(urlOf(item)),
              (LockedEntry{urlOf(item + QStringLiteral("/deep/er/locked")), {false, true}}));
    EXPECT_EQ(environment.flags(urlOf(item + QStringLiteral("/deep/er/locked"))),
              (FileFlags{false, true}));
    EXPECT_EQ(environment.lockedDescendant(urlOf(item + QStringLiteral("/deep/er/locked"))),
              std::nullopt)
        << "a file has no entries inside";
    ASSERT_TRUE(addImmutableAttributes(item + QStringLiteral("/plain"), {false, true}));
    EXPECT_EQ(environment.flags(urlOf(item + QStringLiteral("/plain"))), (FileFlags{true, false}));
    // The attributes must go before the fixture does, because an immutable file cannot be deleted
    // and would keep the temporary folder from being removed.
    EXPECT_TRUE(clearImmutableAttributes(item + QStringLiteral("/deep/er/locked")));
    EXPECT_TRUE(clearImmutableAttributes(item + QStringLiteral("/plain")));
}

TEST_F(SystemEnvironmentFixture, VolumesComeFromTheMountTableByDevice) {
    touch(item + QStringLiteral("/f"));
    struct stat status {};
    // The tables below are written with the device the item really lies on, so the lookup has a
    // line to match whatever machine runs the test.
    ASSERT_EQ(::lstat(QFile::encodeName(item).constData(), &status), 0);
    const QString device =
        QStringLiteral("%1:%2").arg(major(status.st_dev)).arg(minor(status.st_dev));
    // Each table has the layout of /proc/self/mountinfo, with the device as major:minor in the
    // third field. In the disk image case the first line has device 9:9 and is passed over; the
    // second has the item's device, so its mount point, source and type are expected. The source
    // /dev/loop7 turns the first bool on, the type nfs4 the second. A match mounted at / gives no
    // mount at all.
    const struct {
        const char* name;
        QString table;
        std::optional<MountInfo> expected;
    } cases[] = {
        {"the root volume", QStringLiteral("1 0 %1 / / rw - ext4 /dev/vda rw\n").arg(device),
         std::nullopt},
        {"a disk image",
         QStringLiteral("1 0 9:9 / / rw - ext4 /dev/vda rw\n2 1 %1 / %2 rw - ext4 /dev/loop7 rw\n")
             .arg(device, root.path()),
         MountInfo{urlOf(root.path()), true, false, true, QStringLiteral("/dev/loop7"),
                   QStringLiteral("ext4")}},
        {"a network share",
         QStringLiteral("1 0 9:9 / / rw - ext4 /dev/vda rw\n2 1 %1 / %2 rw - nfs4 h:/x rw\n")
             .arg(device, root.path()),
         MountInfo{urlOf(root.path()), false, true, true, QStringLiteral("h:/x"),
                   QStringLiteral("nfs4")}},
        {"a local disk", QStringLiteral("2 1 %1 / %2 rw - ext4 /dev/sdb1 rw\n").arg(device, item),
         MountInfo{urlOf(item), false, false, true, QStringLiteral("/dev/sdb1"),
                   QStringLiteral("ext4")}},
    };
    for (const auto& testCase : cases) {
        const QString table = root.path() + QStringLiteral("/mountinfo");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.table.toUtf8());
        // Closed before the lookup, so the buffered text has reached the file that the environment
        // reads.
        file.close();
        SystemFileEnvironment::Options options;
        options.mountInfoPath = table;
        const SystemFileEnvironment withTable(options);
        // Asks about a file below the mount point, so the answer must come from the file's device
        // and not from an equal path.
        EXPECT_EQ(withTable.mountPoint(urlOf(item + QStringLiteral("/f"))), testCase.expected)
            << testCase.name;
    }
    EXPECT_EQ(environment.mountPoint(urlOf(root.path() + QStringLiteral("/missing"))),
              std::nullopt);
}

TEST_F(SystemEnvironmentFixture, OwnershipCountsAVanishedItemAsGone) {
    touch(item);
    const Ownership own = environment.ownership(urlOf(item));
    EXPECT_EQ(own.ownerUID, ::getuid());
    EXPECT_TRUE(own.isDeletableByCurrentUser);
    // An item that is no longer there is answered as the current user's own and deletable, so its
    // absence does not look like a missing permission.
    EXPECT_EQ(environment.ownership(urlOf(root.path() + QStringLiteral("/vanished"))),
              (Ownership{static_cast<std::uint32_t>(::getuid()), true}));
}

// Links among the folders leading to an item are followed before the check, so etc-link/passwd is
// judged as /etc/passwd. A link that is the item itself is not followed.
TEST_F(SystemEnvironmentFixture, ALinkToASystemFolderDoesNotLeadAroundProtection) {
    const QString link = root.path() + QStringLiteral("/etc-link");
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), link));
    EXPECT_TRUE(environment.isSIPProtected(urlOf(link + QStringLiteral("/passwd"))));
    // The .. after a link reads two ways: cancelled as text it leaves etc-link/hosts, which is
    // inside /etc, while following the link first makes it step from /etc up to /. The expected
    // answer is protected.
    EXPECT_TRUE(environment.isSIPProtected(urlOf(link + QStringLiteral("/../etc-link/hosts"))));
    EXPECT_FALSE(environment.isSIPProtected(urlOf(link))) << "the link itself is the user's";
    EXPECT_FALSE(environment.isSIPProtected(urlOf(item)));
    EXPECT_TRUE(environment.isSIPProtected(urlOf(QStringLiteral("/usr/lib"))));
    EXPECT_TRUE(environment.isSIPProtected(urlOf(QStringLiteral("/"))));
}

TEST_F(SystemEnvironmentFixture, GivenProtectedRootsStandInForTheUsersOwn) {
    // Nothing is created at this path; the roots are matched though no folder exists there.
    const QString guarded = root.path() + QStringLiteral("/guarded");
    SystemFileEnvironment::Options options;
    options.protectedRoots = QStringList{guarded};
    options.exemptRoots = {}; // the temporary folder is under /tmp, whose contents are exempt
    const SystemFileEnvironment given(options);
    EXPECT_TRUE(given.isSIPProtected(urlOf(guarded + QStringLiteral("/inside"))));
    // Protection works in both directions: a path inside a root is protected, and so is a folder
    // above one, since removing it would take the root along. The item is only a sibling of
    // guarded, so it stays free.
    EXPECT_TRUE(given.isSIPProtected(urlOf(root.path()))) << "it holds a protected root";
    EXPECT_FALSE(given.isSIPProtected(urlOf(item)));
    EXPECT_FALSE(given.isSIPProtected(urlOf(QStringLiteral("/usr/lib/x"))))
        << "the given roots replace the system's";

    // Unset, the user's own roots are looked up when first needed.
    EXPECT_FALSE(environment.isSIPProtected(urlOf(guarded + QStringLiteral("/inside"))));
    for (const QString& protectedRoot : SystemFileEnvironment::protectedRootsOf(::getuid())) {
        // An entry ending in * is a pattern and names no single folder, so it cannot be asked
        // about as a path.
        if (!protectedRoot.endsWith(QLatin1Char('*'))) {
            EXPECT_TRUE(environment.isSIPProtected(urlOf(protectedRoot)))
                << protectedRoot.toStdString();
        }
    }
}

TEST_F(SystemEnvironmentFixture, HoldersAreOtherProcessesWithTheItemOpenOrAsTheirFolder) {
    const QString held = item + QStringLiteral("/inner/held.txt");
    touch(held);
    touch(item + QStringLiteral("/ours.txt"));
    QDir().mkpath(item + QStringLiteral("/working/deeper"));
    // A separate process keeps the file open, because files opened by this process are left out of
    // the answer.
    testsupport::TestServices holder({QStringLiteral("hold=") + held});
    ASSERT_TRUE(holder.isReady());
    ProcessWorkingIn inItem(item);
    ProcessWorkingIn inside(item + QStringLiteral("/working/deeper"));
    QFile ours(item + QStringLiteral("/ours.txt"));
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));

    const auto holdingFile = environment.holdingProcesses(urlOf(held));
    // An assertion rather than an expectation: front() below needs the list to have an entry.
    ASSERT_EQ(pidsOf(holdingFile), (std::vector{static_cast<std::int32_t>(holder.processID())}));
    EXPECT_EQ(holdingFile.front(), (HoldingProcess{static_cast<std::int32_t>(holder.processID()),
                                                   QStringLiteral("OrvelTestServices"),
                                                   std::nullopt, std::nullopt, UnsavedWork::none}));

    // The trailing slash is deliberate: the item must be matched the same with and without it.
    auto holdingFolder = pidsOf(environment.holdingProcesses(urlOf(item + u'/')));
    // Process ids follow no order a test can rely on, so both lists are sorted before they are
    // compared.
    std::sort(holdingFolder.begin(), holdingFolder.end());
    auto expected = std::vector{static_cast<std::int32_t>(holder.processID()),
                                static_cast<std::int32_t>(inItem.processID())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(holdingFolder, expected)
        << "the holder of a file inside and the process working in the item; not the one "
           "working deeper inside without files open there, and never this process";
    // This process is the only one with ours.txt open, and it does not count as a holder.
    EXPECT_TRUE(environment.holdingProcesses(urlOf(item + QStringLiteral("/ours.txt"))).empty());
}

TEST_F(SystemEnvironmentFixture, AHoldersApplicationNamesItAndMayHaveUnsavedWork) {
    const QString held = item + QStringLiteral("/held.txt");
    touch(held);
    testsupport::TestServices holder({QStringLiteral("hold=") + held});
    ASSERT_TRUE(holder.isReady());
    SystemFileEnvironment::Options options;
    // Answers for the holder alone; other process ids get no application. It refers to holder,
    // which outlives the environment built below.
    options.runningApplication = [&](std::int32_t pid) -> std::optional<ProcessApplication> {
        if (pid != holder.processID()) {
            return std::nullopt;
        }
        return ProcessApplication{QStringLiteral("Metin Düzenleyici"),
                                  QStringLiteral("org.example.Editor"), true};
    };
    const auto holders = SystemFileEnvironment(options).holdingProcesses(urlOf(held));
    ASSERT_EQ(holders.size(), 1U);
    EXPECT_EQ(holders.front().name, QStringLiteral("Metin Düzenleyici"));
    EXPECT_EQ(holders.front().bundleIdentifier, QStringLiteral("org.example.Editor"));
    // A holder with an application gets unknown, while the holder without one in the test before
    // gets none.
    EXPECT_EQ(holders.front().unsavedWork, UnsavedWork::unknown);
}

TEST_F(SystemEnvironmentFixture, AHolderIsFoundThroughALinkedFolder) {
    const QString held = item + QStringLiteral("/held.txt");
    touch(held);
    const QString link = root.path() + QStringLiteral("/shortcut");
    ASSERT_TRUE(QFile::link(item, link));
    testsupport::TestServices holder({QStringLiteral("hold=") + held});
    ASSERT_TRUE(holder.isReady());
    // The file was opened as item/held.txt but is asked about as shortcut/held.txt, so the two
    // match only once the link in the path has been resolved.
    EXPECT_EQ(pidsOf(environment.holdingProcesses(urlOf(link + QStringLiteral("/held.txt")))),
              (std::vector{static_cast<std::int32_t>(holder.processID())}))
        << "the kernel names the file by its real folder";
}
