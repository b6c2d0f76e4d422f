/*
 * Checks how desktop entries are found, judged launchable and turned into command lines, and how
 * XdgWorkspace opens links with them. DesktopTree builds a private desktop in a temporary folder
 * and offers it in two forms: as a directories value for the lookup functions, and as environment
 * variables for XdgWorkspace and xdg-mime. The workspace tests replace the system's opener with
 * small shell scripts that write to a log, and a hand-driven scheduler decides when the start
 * grace has passed. The environment guards must be held for as long as the code under test reads
 * the variables.
 */
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

using namespace orvel;
using namespace orvel::desktopentries;

namespace {

// A desktop of the test's own: user and system data and config folders, programs on a PATH.
class DesktopTree {
public:
    // The folders come first because addProgram writes into bin() without creating it. The three
    // programs do nothing but exist, which is enough for entries naming them to count as
    // launchable.
    DesktopTree() {
        for (const QString& folder :
             {configHome(), systemConfig(), userApplications(), systemApplications(), bin()}) {
            QDir().mkpath(folder);
        }
        addProgram(QStringLiteral("zoom"));
        addProgram(QStringLiteral("teams"));
        addProgram(QStringLiteral("firefox"));
    }

    // The other folders are all derived from this one, so directories() and environment() describe
    // the same tree.
    QString root() const { return m_dir.path(); }
    QString configHome() const { return root() + QStringLiteral("/home/.config"); }
    QString systemConfig() const { return root() + QStringLiteral("/etc/xdg"); }
    QString dataHome() const { return root() + QStringLiteral("/home/.local/share"); }
    QString systemData() const { return root() + QStringLiteral("/usr/share"); }
    QString userApplications() const { return dataHome() + QStringLiteral("/applications"); }
    QString systemApplications() const { return systemData() + QStringLiteral("/applications"); }
    QString bin() const { return root() + QStringLiteral("/bin"); }

    XdgDirectories directories() const {
        XdgDirectories d;
        d.configHome = configHome();
        d.configDirs = {systemConfig()};
        d.dataHome = dataHome();
        d.dataDirs = {systemData()};
        // Just the tree's own programs, so a lookup with these directories cannot be swayed by
        // what is installed on the machine. environment() adds the system folders, since the
        // scripts need their tools.
        d.path = bin();
        return d;
    }

    // The same folders as environment variables, for the code that reads them and for xdg-mime.
    std::vector<std::unique_ptr<testsupport::EnvironmentGuard>> environment() const {
        // The settings last as long as the guards, so the caller has to keep the returned vector;
        // dropping it would undo them at once.
        std::vector<std::unique_ptr<testsupport::EnvironmentGuard>> guards;
        const auto set = [&](const char* name, const QString& value) {
            guards.push_back(std::make_unique<testsupport::EnvironmentGuard>(name, value.toUtf8()));
        };
        set("HOME", root() + QStringLiteral("/home"));
        set("XDG_CONFIG_HOME", configHome());
        set("XDG_CONFIG_DIRS", systemConfig());
        set("XDG_DATA_HOME", dataHome());
        set("XDG_DATA_DIRS", systemData());
        set("PATH", bin() + QStringLiteral(":/usr/bin:/bin"));
        // The current desktop's name brings in lists of its own, such as gnome-mimeapps.list,
        // which would make the answers depend on where the tests run.
        guards.push_back(
            std::make_unique<testsupport::EnvironmentGuard>("XDG_CURRENT_DESKTOP", std::nullopt));
        guards.push_back(
            std::make_unique<testsupport::EnvironmentGuard>("XDG_MENU_PREFIX", std::nullopt));
        return guards;
    }

    // Writing an existing name replaces the script, which lets one test use several openers in
    // turn. The file is closed on return, before anyone starts it: Linux refuses to run a file
    // that is still open for writing.
    QString addProgram(const QString& name, const QByteArray& body = "exit 0\n") const {
        const QString path = bin() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        return path;
    }

    // Missing parent folders are created, so entries can be placed in vendor subfolders simply by
    // their path.
    void write(const QString& path, const QString& text) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }

    // `file` also serves as the application's name. Lists in `mimeTypes` bring their own
    // semicolons and `extra` its own line end. All four values are filled in at one pass, so a
    // percent sign in `exec` is not taken for a placeholder.
    void addEntry(const QString& folder, const QString& file, const QString& exec,
                  const QString& mimeTypes, const QString& extra = QString()) const {
        write(folder + QLatin1Char('/') + file,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n%4")
                  .arg(file, exec, mimeTypes, extra));
    }

private:
    // Deletes the whole tree when the object goes, so paths taken from it must not be used
    // afterwards.
    QTemporaryDir m_dir;
};

const QString kZoomType = QStringLiteral("x-scheme-handler/zoommtg");

TEST(DesktopEntriesTest, DefaultFromTheUsersMimeappsList) {
    // Both entries claim the type, and the other one is even listed as an added association. The
    // first name under Default Applications still wins.
    DesktopTree tree;
    tree.addEntry(tree.systemApplications(), QStringLiteral("Zoom.desktop"),
                  QStringLiteral("zoom %U"), kZoomType + u';');
    tree.addEntry(tree.systemApplications(), QStringLiteral("other.desktop"),
                  QStringLiteral("teams %u"), kZoomType + u';');
    tree.write(tree.configHome() + QStringLiteral("/mimeapps.list"),
               QStringLiteral("[Added Associations]\n%1=other.desktop;\n[Default "
                              "Applications]\n%1=Zoom.desktop;other.desktop;\n")
                   .arg(kZoomType));
    EXPECT_EQ(defaultApplication(kZoomType, tree.directories()), QStringLiteral("Zoom.desktop"));
}

TEST(DesktopEntriesTest, ListedDefaultWithoutItsProgramIsPassedOver) {
    DesktopTree tree;
    // This entry claims the type as well as being the listed default. It has to be rejected twice,
    // as the default and again among the entries that claim the type, before Zoom.desktop is
    // reached.
    tree.addEntry(tree.systemApplications(), QStringLiteral("gone.desktop"),
                  QStringLiteral("not-installed %u"), kZoomType + u';');
    tree.addEntry(tree.systemApplications(), QStringLiteral("Zoom.desktop"),
                  QStringLiteral("zoom %U"), kZoomType + u';');
    tree.write(tree.configHome() + QStringLiteral("/mimeapps.list"),
               QStringLiteral("[Default Applications]\n%1=gone.desktop\n").arg(kZoomType));
    EXPECT_EQ(defaultApplication(kZoomType, tree.directories()), QStringLiteral("Zoom.desktop"));
}

TEST(DesktopEntriesTest, CacheThenEntriesByInitialPreference) {
    DesktopTree tree;
    // With no entries at all the result is no value, not an empty name.
    EXPECT_EQ(defaultApplication(kZoomType, tree.directories()), std::nullopt);
    tree.addEntry(tree.systemApplications(), QStringLiteral("a.desktop"), QStringLiteral("zoom"),
                  kZoomType + u';');
    // Without a cache the entries themselves are compared: b has a preference of 5 and a has none,
    // so b wins although a comes first by name.
    tree.addEntry(tree.systemApplications(), QStringLiteral("b.desktop"), QStringLiteral("zoom"),
                  kZoomType + u';', QStringLiteral("InitialPreference=5\n"));
    EXPECT_EQ(defaultApplication(kZoomType, tree.directories()), QStringLiteral("b.desktop"));
    // Once the cache exists its order decides, so a is chosen in spite of b's higher preference.
    tree.write(tree.systemApplications() + QStringLiteral("/mimeinfo.cache"),
               QStringLiteral("[MIME Cache]\n%1=a.desktop;b.desktop;\n").arg(kZoomType));
    EXPECT_EQ(defaultApplication(kZoomType, tree.directories()), QStringLiteral("a.desktop"));
}

TEST(DesktopEntriesTest, AgreesWithXdgMime) {
    // Looked up before the tree's environment takes effect, so it is found on the machine's real
    // search path.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        GTEST_SKIP() << "xdg-mime is not installed";
    }
    DesktopTree tree;
    // xdg-mime inherits these variables and so sees the same tree as our own lookup. Declared
    // after the tree, the guards are released before its folders are deleted.
    const auto environment = tree.environment();
    // xdg-mime is a shell script that starts a dozen programs: with four copies of the suites
    // on a small machine, one answer can take longer than ten seconds.
    const auto xdgAnswer = [&](const QString& type) -> std::optional<QString> {
        QProcess process;
        process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        // A timeout gives no value, which the loop below tells apart from an empty answer, meaning
        // that no application handles the type.
        if (!process.waitForFinished(120'000)) {
            return std::nullopt;
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    // xdg-mime prints nothing for an unhandled type, so a missing result is turned into an empty
    // string to compare equal.
    const auto ours = [&](const QString& type) {
        return defaultApplication(type, tree.directories()).value_or(QString());
    };

    // An entry in a subfolder: its id joins folder and file name with a dash, giving
    // vendor-zoom-client.desktop.
    tree.addEntry(tree.systemApplications(), QStringLiteral("vendor/zoom-client.desktop"),
                  QStringLiteral("zoom %U"), kZoomType + u';');
    // Two entries claim msteams: this one in the user's folder without a preference, and firefox
    // in the system folder with a preference of 9. Folder order and preference pull in different
    // directions here.
    tree.addEntry(tree.userApplications(), QStringLiteral("teams.desktop"),
                  QStringLiteral("teams %u"), QStringLiteral("x-scheme-handler/msteams;"));
    tree.addEntry(tree.systemApplications(), QStringLiteral("firefox.desktop"),
                  QStringLiteral("firefox %u"),
                  QStringLiteral("x-scheme-handler/https;x-scheme-handler/msteams;"),
                  QStringLiteral("InitialPreference=9\n"));
    // The first default listed has no entry at all, so the answer for https has to come from the
    // second name.
    tree.write(
        tree.systemConfig() + QStringLiteral("/mimeapps.list"),
        QStringLiteral(
            "[Default Applications]\nx-scheme-handler/https=missing.desktop;firefox.desktop\n"));
    for (const QString& type :
         {kZoomType, QStringLiteral("x-scheme-handler/msteams"),
          QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/nothing")}) {
        const std::optional<QString> answer = xdgAnswer(type);
        // Stops at a missing answer, because reading the empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(answer) << "xdg-mime did not answer for " << type.toStdString();
        EXPECT_EQ(ours(type), *answer) << type.toStdString();
    }
}

TEST(DesktopEntriesTest, FindsEntriesByIdIncludingVendorFolders) {
    DesktopTree tree;
    // A decoy: its file name equals the id searched for, but its folder makes the id
    // kde-org-app.desktop. The match has to be org/app.desktop.
    tree.addEntry(tree.systemApplications(), QStringLiteral("kde/org-app.desktop"),
                  QStringLiteral("zoom"), QString());
    tree.addEntry(tree.systemApplications(), QStringLiteral("org/app.desktop"),
                  QStringLiteral("zoom"), QString());
    tree.addEntry(tree.userApplications(), QStringLiteral("firefox.desktop"),
                  QStringLiteral("firefox"), QString());
    EXPECT_EQ(findDesktopEntry(QStringLiteral("org-app.desktop"), tree.directories()),
              tree.systemApplications() + QStringLiteral("/org/app.desktop"));
    EXPECT_EQ(findDesktopEntry(QStringLiteral("firefox.desktop"), tree.directories()),
              tree.userApplications() + QStringLiteral("/firefox.desktop"));
    // The suffix belongs to the id at this level. XdgWorkspace::applicationPath is the one that
    // also takes the short form.
    EXPECT_EQ(findDesktopEntry(QStringLiteral("firefox"), tree.directories()), std::nullopt);
}

TEST(DesktopEntriesTest, LaunchableOnlyWithAnExistingProgram) {
    DesktopTree tree;
    const XdgDirectories d = tree.directories();
    EXPECT_TRUE(isLaunchable(
        {.type = QStringLiteral("Application"), .exec = QStringLiteral("zoom %U")}, d));
    EXPECT_FALSE(isLaunchable(
        {.type = QStringLiteral("Application"), .exec = QStringLiteral("missing %U")}, d));
    // The program exists in the next three cases, so each is refused for another reason: a hidden
    // entry, a type other than Application, and a TryExec program that is missing.
    EXPECT_FALSE(isLaunchable(
        {.type = QStringLiteral("Application"), .exec = QStringLiteral("zoom"), .hidden = true},
        d));
    EXPECT_FALSE(isLaunchable({.type = QStringLiteral("Link"), .exec = QStringLiteral("zoom")}, d));
    EXPECT_FALSE(isLaunchable({.type = QStringLiteral("Application"),
                               .exec = QStringLiteral("zoom"),
                               .tryExec = QStringLiteral("missing")},
                              d));
    // A quoted absolute path is unquoted first and then checked directly, without the search path.
    EXPECT_TRUE(
        isLaunchable({.type = QStringLiteral("Application"),
                      .exec = QStringLiteral("\"") + tree.bin() + QStringLiteral("/zoom\" %u")},
                     d));
}

TEST(DesktopEntriesTest, ExecLinesExpandForTheURLs) {
    // Two links, to show the difference between %u, which takes the first, and %U, which takes
    // both.
    const QList<QUrl> urls{QUrl(QStringLiteral("https://a.io/x?y=1")),
                           QUrl(QStringLiteral("https://b.io"))};
    struct Case {
        const char* exec;
        std::optional<QStringList> expected;
    };
    // A line without a link code gets all links appended. In the long case %c becomes the name, %k
    // the entry's path and %i the two arguments "--icon" and "web"; "%%d" turns into a literal
    // "%d", while the outdated %d vanishes without leaving an empty argument. An unclosed quote or
    // an empty line gives no command at all.
    const Case cases[] = {
        {"firefox %u", QStringList{"firefox", "https://a.io/x?y=1"}},
        {"firefox %U", QStringList{"firefox", "https://a.io/x?y=1", "https://b.io"}},
        {"browser", QStringList{"browser", "https://a.io/x?y=1", "https://b.io"}},
        {"\"/opt/My Browser/run\" --new-tab %u",
         QStringList{"/opt/My Browser/run", "--new-tab", "https://a.io/x?y=1"}},
        {"app --name=%c --entry %k %i %%d %d %u",
         QStringList{"app", "--name=Tarayıcı", "--entry", "/apps/b.desktop", "--icon", "web", "%d",
                     "https://a.io/x?y=1"}},
        {"sh -c \"echo \\\"$1\\\"\" %u",
         QStringList{"sh", "-c", "echo \"$1\"", "https://a.io/x?y=1"}},
        {"broken \"quote %u", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The name holds a letter outside Latin-1, so a lossy conversion on the way into the
        // arguments would show.
        const DesktopEntry entry{.name = QStringLiteral("Tarayıcı"),
                                 .icon = QStringLiteral("web"),
                                 .exec = QString::fromUtf8(c.exec)};
        EXPECT_EQ(commandLine(entry, QStringLiteral("/apps/b.desktop"), urls), c.expected)
            << c.exec;
    }
}

// XdgWorkspace opens through a stand-in for xdg-open that records what it was given.
class LinuxWorkspaceTest : public ::testing::Test {
protected:
    // The order of these fields matters: the next two are initialised from the tree, and on
    // destruction the environment is restored before the folders vanish.
    DesktopTree tree;
    std::vector<std::unique_ptr<testsupport::EnvironmentGuard>> environment = tree.environment();
    QString log = tree.root() + QStringLiteral("/opened.log");
    // Time stands still until a test calls advance, so the start grace cannot run out by chance on
    // a slow machine.
    ManualScheduler scheduler;

    // Each call rewrites the same script, so a workspace made earlier in the test would run the
    // new body too. The grace is counted on the fixture's scheduler.
    XdgWorkspace workspace(const QByteArray& openerBody, TimeInterval grace = 3) {
        XdgWorkspace::Options options;
        options.opener = tree.addProgram(QStringLiteral("fake-open"), openerBody);
        options.startGrace = grace;
        return XdgWorkspace(scheduler, options);
    }
    // Before the script has written anything the file does not exist and the result is empty,
    // which lets tests poll this while they wait.
    QStringList logged() const {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(LinuxWorkspaceTest, SchemeHandlersFromTheDesktop) {
    tree.addEntry(tree.systemApplications(), QStringLiteral("Zoom.desktop"),
                  QStringLiteral("zoom %U"), kZoomType + u';');
    tree.addEntry(tree.systemApplications(), QStringLiteral("stale.desktop"),
                  QStringLiteral("gone %U"), QStringLiteral("x-scheme-handler/msteams;"));
    // Built without options, it finds its folders through the environment variables the fixture
    // has set.
    XdgWorkspace linux(scheduler);
    EXPECT_TRUE(linux.hasApplicationForScheme(QStringLiteral("zoommtg")));
    // Schemes ignore case, so this must find the same handler as the lower-case spelling.
    EXPECT_TRUE(linux.hasApplicationForScheme(QStringLiteral("ZoomMtg")));
    // The only handler's program is gone: nothing can open these links.
    EXPECT_FALSE(linux.hasApplicationForScheme(QStringLiteral("msteams")));
    EXPECT_FALSE(linux.hasApplicationForScheme(QStringLiteral("discord")));
    EXPECT_FALSE(linux.hasApplicationForScheme(QString()));
}

TEST_F(LinuxWorkspaceTest, ApplicationPathsOfInstalledApplications) {
    tree.addEntry(tree.systemApplications(), QStringLiteral("firefox-esr.desktop"),
                  QStringLiteral("firefox %u"), QString());
    tree.addEntry(tree.systemApplications(), QStringLiteral("old.desktop"),
                  QStringLiteral("gone %u"), QString());
    XdgWorkspace linux(scheduler);
    // The result is the path of the desktop entry, not of the program it starts; open() takes this
    // path to choose an application.
    const QString expected = tree.systemApplications() + QStringLiteral("/firefox-esr.desktop");
    EXPECT_EQ(linux.applicationPath(QStringLiteral("firefox-esr")), expected);
    EXPECT_EQ(linux.applicationPath(QStringLiteral("firefox-esr.desktop")), expected);
    // The entry is there but its program is not, so it counts as not installed.
    EXPECT_EQ(linux.applicationPath(QStringLiteral("old")), std::nullopt);
    // An id is a name, not a path: it must not lead out of the applications folders.
    EXPECT_EQ(linux.applicationPath(QStringLiteral("../../etc/passwd")), std::nullopt);
    EXPECT_EQ(linux.applicationPath(QString()), std::nullopt);
}

TEST_F(LinuxWorkspaceTest, OpenReportsTheOpenersOutcome) {
    // Exit code 0 means the link was opened and 4 stands for a failure; the outcome has to follow
    // the code in both runs.
    for (const int exitCode : {0, 4}) {
        auto opener = workspace(QStringLiteral("printf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                                    .arg(log)
                                    .arg(exitCode)
                                    .toUtf8());
        std::optional<bool> outcome;
        // The link holds "&" and "%20" on purpose. It must reach the opener as one argument with
        // its encoding kept, neither split by a shell nor decoded to a space.
        opener.open(QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=1&pwd=a%20b")), {},
                    [&](bool ok) { outcome = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, exitCode == 0);
    }
    // Two equal lines, one from each run, since the script appends to the log before it exits. The
    // failing opener was given the link as well.
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("zoommtg://zoom.us/join?confno=1&pwd=a%20b"),
                                     QStringLiteral("zoommtg://zoom.us/join?confno=1&pwd=a%20b")}));
}

TEST_F(LinuxWorkspaceTest, OpenerThatWaitsForItsApplicationCountsAsStarted) {
    // The stand-in keeps running, as xdg-open does while it waits for the browser it started,
    // until the test lets it go (or a bound passes, should the test fail first).
    const QString release = tree.root() + QStringLiteral("/release");
    // The script looks for the release file every 0.05 seconds at most 200 times, so it ends after
    // about 10 seconds even if nobody creates the file.
    auto opener = workspace(
        QStringLiteral(
            "echo started >> '%1'\n"
            "i=0; while [ ! -e '%2' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
            "echo done >> '%1'\n")
            .arg(log, release)
            .toUtf8(),
        3);
    std::optional<bool> outcome;
    opener.open(QUrl(QStringLiteral("https://a.io")), {}, [&](bool ok) { outcome = ok; });
    // Makes sure the opener is really running before time is moved; otherwise the next check would
    // say nothing about a waiting opener.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !logged().isEmpty(); }));
    EXPECT_FALSE(outcome.has_value());
    // Reaches the grace of 3 seconds exactly. The opener still runs, and that alone now counts as
    // success, reported from within advance().
    scheduler.advance(3);
    EXPECT_EQ(outcome, true);
    // Creating the file lets the script go on. Its second line in the log proves that the end of
    // the grace did not kill it.
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(testsupport::waitUntil([&] { return logged().size() == 2; }));
    // The opener has ended and its process object has gone before the workspace goes: one still
    // running then is left to finish on its own and would outlive the test.
    EXPECT_TRUE(testsupport::waitUntil([] { return testsupport::childProcesses().isEmpty(); }));
    // Objects given to deleteLater go when their deferred delete event is handled. Sending those
    // events here does it before the workspace is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LinuxWorkspaceTest, MissingOpenerFails) {
    XdgWorkspace::Options options;
    // The scheduler is not advanced in this test, so the result comes from the failed start and
    // not from the grace running out.
    options.opener = tree.root() + QStringLiteral("/no-such-opener");
    XdgWorkspace opener(scheduler, options);
    std::optional<bool> outcome;
    opener.open(QUrl(QStringLiteral("https://a.io")), {}, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, false);
}

TEST_F(LinuxWorkspaceTest, OpensWithAChosenApplication) {
    // Writes each argument on a line of its own, so the log shows how the command line was split
    // and not just its text.
    tree.addProgram(QStringLiteral("browser"),
                    QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                        .arg(log)
                        .toUtf8());
    tree.addEntry(tree.userApplications(), QStringLiteral("browser.desktop"),
                  QStringLiteral("browser --new-window %u"), QString());
    XdgWorkspace linux(scheduler);
    const auto path = linux.applicationPath(QStringLiteral("browser"));
    ASSERT_TRUE(path);
    // Goes to the chosen application instead of the opener. No callback is passed, so the log is
    // the evidence that it ran.
    linux.open(QList<QUrl>{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))}, *path,
               {});
    // Waits for both lines, because the script writes them one after the other and a first look
    // could find just "--new-window".
    ASSERT_TRUE(testsupport::waitUntil([&] { return logged().size() == 2; }));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("--new-window"),
                                     QStringLiteral("https://meet.google.com/abc-defg-hij")}));
}

} // namespace
