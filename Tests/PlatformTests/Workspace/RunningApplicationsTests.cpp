/*
 * Checks how running processes are tied to desktop entries and how their ends are reported. The
 * first fixture builds a folder laid out like /proc, a program and entries inside a temporary
 * directory; the second adds real child processes, which it kills on teardown. Lookups go from an
 * application id to its entry, then to the processes that match by program, command line or
 * window. The last two tests need no fixture: one feeds control groups and sandbox ids straight to
 * the matching function, the other drives the in-process implementation. Watches report ends only
 * while their handle is held.
 */
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Platform/Workspace/ProcRunningApplications.h"

#include "PlatformTests/Accessibility/OpenboxWindowManager.h"
#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// A /proc tree, a program and a desktop entry starting it, all in a temporary folder.
class RunningApplicationsTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        QDir(root.path()).mkpath(QStringLiteral("share/applications"));
        program = root.path() + QStringLiteral("/bin/tool");
        writeFile(program, "#!/bin/sh\n");
        // The entry's Exec line names this file as plain "tool", to be found through the search
        // path. The execute bit is what makes a file count as a program there.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Entries are read from share/applications below this folder, so an entry written
        // elsewhere in the tree would not be found.
        directories.dataHome = root.path() + QStringLiteral("/share");
        directories.path = root.path() + QStringLiteral("/bin");
    }

    // Opening with WriteOnly empties an existing file but keeps its permissions, so a second call
    // can swap the body of `program` and leave it executable. The folder must exist already. A
    // failed ASSERT leaves this helper, not the calling test.
    void writeFile(const QString& path, const QByteArray& contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // `id` is the file name with its .desktop suffix, and `exec` goes in as it is, so callers do
    // their own quoting and field codes such as %U.
    void addEntry(const QString& id, const QByteArray& exec) {
        writeFile(directories.dataHome + QStringLiteral("/applications/") + id,
                  "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec + "\n");
    }
    // The link is symbolic and its target need not exist. That allows names like "/usr/bin/other"
    // and the " (deleted)" ending that Linux shows once a running program's file has been removed
    // or replaced.
    void addProcess(qint64 processID, const QString& executable) {
        const QString folder = root.path() + QStringLiteral("/proc/") + QString::number(processID);
        QDir().mkpath(folder);
        if (!executable.isEmpty()) {
            QFile::link(executable, folder + QStringLiteral("/exe"));
        }
    }
    // Keeps the order of the applications, so comparing the result with a list also checks the
    // order in which they were returned.
    QList<qint64> processIDs(const QList<RunningApplication>& applications) {
        QList<qint64> identifiers;
        for (const auto& application : applications) {
            identifiers << application.processID;
        }
        return identifiers;
    }

    QTemporaryDir root;
    QString program;
    desktopentries::XdgDirectories directories;
};

} // namespace

TEST_F(RunningApplicationsTree, ProcessesAreReadFromTheirProgramLinks) {
    // Processes are added out of order on purpose: 300, 12, 55, 200 must come back as 12, 200,
    // 300, sorted as numbers and without 55.
    addProcess(300, program);
    addProcess(12, QStringLiteral("/usr/bin/other"));
    addProcess(55, {}); // no program link: another user's process
    addProcess(200, program + QStringLiteral(" (deleted)"));
    // A real /proc also holds names that are not process ids. This one must be skipped, not read
    // as process 0.
    QDir(root.path()).mkpath(QStringLiteral("proc/self"));
    // Process 200 is expected with the plain program path: the " (deleted)" ending is cut off, so
    // an application updated while running still matches its entry.
    const QList<runningprocesses::Process> expected{
        {12, QStringLiteral("/usr/bin/other")}, {200, program}, {300, program}};
    EXPECT_EQ(runningprocesses::processes(root.path() + QStringLiteral("/proc")), expected);
}

TEST_F(RunningApplicationsTree, AnApplicationIsFoundByTheProgramOfItsEntry) {
    addEntry(QStringLiteral("org.example.Tool.desktop"), "tool --new-window %U");
    // This entry exists but its program is nowhere on the search path, which must give an empty
    // result just as an id without an entry does.
    addEntry(QStringLiteral("org.example.Broken.desktop"), "missing-program");
    addProcess(300, program);
    addProcess(200, program + QStringLiteral(" (deleted)"));
    addProcess(12, QStringLiteral("/usr/bin/other"));
    // The lambda copies the fixture's directories each time it is called, so what it hands over
    // follows later changes to the field. The fixture must outlive `applications`.
    ProcRunningApplications applications(root.path() + QStringLiteral("/proc"),
                                         [this] { return directories; });

    const struct {
        const char* identifier;
        QList<qint64> expected;
    } cases[] = {
        {"org.example.Tool", {200, 300}},
        {"org.example.Tool.desktop", {200, 300}},
        {"org.example.Broken", {}},
        {"org.example.Missing", {}},
    };
    // An id works with or without its .desktop suffix, and the applications found carry the short
    // form either way. For the two ids with no match the inner loop has nothing to check.
    for (const auto& testCase : cases) {
        const auto found = applications.applications(QString::fromLatin1(testCase.identifier));
        EXPECT_EQ(processIDs(found), testCase.expected) << testCase.identifier;
        for (const auto& application : found) {
            EXPECT_EQ(application.bundleIdentifier, QStringLiteral("org.example.Tool"));
        }
    }
}

TEST_F(RunningApplicationsTree, TerminationsOfRealInstancesAreReported) {
    // The entry starts the system's sleep program; the instances are real processes.
    const QString sleep = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    // The canonical path is needed because /proc links to the resolved file, while /bin/sleep may
    // be reached through symbolic links. It is empty when the file does not exist, which ends the
    // test here.
    ASSERT_FALSE(sleep.isEmpty());
    addEntry(QStringLiteral("org.example.Sleeper.desktop"), sleep.toUtf8() + " 60");
    ProcRunningApplications applications(QStringLiteral("/proc"), [this] { return directories; });

    QProcess first;
    first.start(sleep, {QStringLiteral("60")});
    ASSERT_TRUE(first.waitForStarted());
    QList<qint64> ended;
    // The handle keeps the watch alive, so it must stay in scope until the last check. `ended` is
    // captured by reference and is declared first, so it outlives the watch.
    auto watch = applications.watchTerminations(
        QStringLiteral("org.example.Sleeper"),
        [&](const RunningApplication& application) { ended << application.processID; });
    QProcess second; // started after the watch began
    second.start(sleep, {QStringLiteral("60")});
    ASSERT_TRUE(second.waitForStarted());
    // Tests for membership rather than equality, since the real /proc may hold other sleep
    // processes that match the same entry.
    EXPECT_TRUE(processIDs(applications.applications(QStringLiteral("org.example.Sleeper")))
                    .contains(second.processId()));

    // QProcess forgets the process id once the process has finished.
    const qint64 firstID = first.processId();
    const qint64 secondID = second.processId();
    // The two instances are ended one at a time, so a report that named every instance at the
    // first end would be caught by the check on `secondID`.
    first.kill();
    ASSERT_TRUE(waitUntil([&] { return ended.contains(firstID); }));
    EXPECT_FALSE(ended.contains(secondID));
    second.kill();
    EXPECT_TRUE(waitUntil([&] { return ended.contains(secondID); }));
    // By now both ends have been handled, so a first instance reported again along with the second
    // would show up as a count of 2.
    EXPECT_EQ(ended.count(firstID), 1);
}

namespace {

// Real processes of the test's own, killed when the fixture goes.
class RealProcesses : public RunningApplicationsTree {
protected:
    // Runs after a failed assertion too. Waiting after the kill collects the child, so it is gone
    // from /proc before the next test looks there.
    void TearDown() override {
        for (const auto& process : started) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // The fixture owns the process object, because destroying a QProcess ends its child. A failed
    // start is recorded with EXPECT, as a function with a return value cannot use ASSERT; the id
    // is then 0. `program` here is the parameter and hides the fixture's field.
    qint64 start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        const qint64 processID = process->processId();
        started.push_back(std::move(process));
        return processID;
    }
    // The entry's instances once `processID`, which may still be taking its final command line
    // (env has yet to run its program), is one of them.
    QList<qint64> instancesOnce(ProcRunningApplications& applications, const QString& id,
                                qint64 processID) {
        // Holds the whole result of the latest poll, not just the wanted id, so callers can
        // compare it with a one-element list and catch processes that matched wrongly.
        QList<qint64> found;
        EXPECT_TRUE(waitUntil([&] {
            found = processIDs(applications.applications(id));
            return found.contains(processID);
        })) << id.toStdString();
        return found;
    }
    // Unlike addEntry, the caller writes the Exec line itself and can add further keys. Each line
    // needs its own line end.
    void addEntryWith(const QString& id, const QByteArray& lines) {
        writeFile(directories.dataHome + QStringLiteral("/applications/") + id,
                  "[Desktop Entry]\nType=Application\nName=App\n" + lines);
    }
    // Returns the full path. Processes running different scripts share one interpreter, so this
    // argument is what tells them apart.
    QString script(const QString& name) {
        const QString path = root.path() + QLatin1Char('/') + name;
        writeFile(path, "import time\ntime.sleep(60)\n");
        return path;
    }

    const QString python = QStringLiteral("/usr/bin/python3");
    std::vector<std::unique_ptr<QProcess>> started;
};

} // namespace

TEST_F(RealProcesses, AnInterpreterOrAShellAloneIdentifiesNoApplication) {
    ASSERT_TRUE(QFileInfo(python).isExecutable());
    const QString first = script(QStringLiteral("first.py"));
    const QString second = script(QStringLiteral("second.py"));
    // The wrapped program is a shell script: its process is "/bin/sh <tool> --flag".
    writeFile(program, "#!/bin/sh\nsleep 60\n");
    // First and Second start the same interpreter, so matching by program alone would give both
    // processes to both entries. The script path has to decide. The %U of the second stands for
    // links and must not be demanded of a process started without one.
    addEntry(QStringLiteral("org.example.First.desktop"), (python + u' ' + first).toUtf8());
    addEntry(QStringLiteral("org.example.Second.desktop"),
             (python + u' ' + second + QStringLiteral(" %U")).toUtf8());
    // These two entries name nothing beyond an interpreter or a shell with inline code, so no
    // process can be pinned to them.
    addEntry(QStringLiteral("org.example.Python.desktop"), python.toUtf8());
    addEntry(QStringLiteral("org.example.Shell.desktop"), "sh -c 'sleep 60'");
    // To match, env and the variable setting have to be passed over to reach "tool", which is then
    // looked up on the search path.
    addEntry(QStringLiteral("org.example.Wrapped.desktop"), "env ORVEL_TEST=1 tool --flag %f");
    // The system folders are added because env and sh are named without a path in the entries
    // above. The fixture's folder stays first, so "tool" is found there.
    directories.path = root.path() + QStringLiteral("/bin:/usr/bin:/bin");
    ProcRunningApplications applications(QStringLiteral("/proc"), [this] { return directories; });

    const qint64 firstID = start(python, {first});
    const qint64 secondID = start(python, {second});
    const qint64 otherPython =
        start(python, {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    // env replaces itself with the program and keeps the process id, so this id belongs first to
    // env and then to the shell running the script. That is why the check below polls.
    const qint64 wrappedID =
        start(QStringLiteral("/usr/bin/env"),
              {QStringLiteral("ORVEL_TEST=1"), program, QStringLiteral("--flag")});
    // The trailing "true" keeps the shell alive: some shells replace themselves with the last
    // command, and the process would then be sleep.
    const qint64 shell =
        start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60; true")});

    EXPECT_EQ(instancesOnce(applications, QStringLiteral("org.example.First"), firstID),
              QList<qint64>{firstID});
    EXPECT_EQ(instancesOnce(applications, QStringLiteral("org.example.Second"), secondID),
              QList<qint64>{secondID});
    EXPECT_EQ(instancesOnce(applications, QStringLiteral("org.example.Wrapped"), wrappedID),
              QList<qint64>{wrappedID});
    // Every Python program, every shell: none of them is "the" application.
    const QList<qint64> pythons =
        processIDs(applications.applications(QStringLiteral("org.example.Python")));
    EXPECT_FALSE(pythons.contains(otherPython));
    // This process does have an application, First, and still must not be claimed by the bare
    // interpreter's entry as well.
    EXPECT_FALSE(pythons.contains(firstID));
    const QList<qint64> shells =
        processIDs(applications.applications(QStringLiteral("org.example.Shell")));
    EXPECT_FALSE(shells.contains(shell));
    EXPECT_FALSE(shells.contains(wrappedID));
}

TEST_F(RealProcesses, AWindowNamesTheApplicationOfItsProcess) {
    // The display must run before the window manager and the client connect to it. Being declared
    // first, it is also destroyed after them.
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::OpenboxWindowManager manager(display.name());
    ASSERT_TRUE(manager.isRunning());
    // Used here for its X connection and root window; no key is pressed.
    testsupport::XTestKeyboard client(display.name());
    // The window class differs from the entry's id, so a match can come only through
    // StartupWMClass. The Gtk entry below has no such key and relies on the application id its
    // window carries.
    addEntryWith(QStringLiteral("org.example.Viewer.desktop"),
                 "Exec=" + python.toUtf8() +
                     " /opt/viewer/viewer.py\nStartupWMClass=Orvel-viewer\n");
    addEntryWith(QStringLiteral("org.example.Gtk.desktop"),
                 "Exec=" + python.toUtf8() + " /opt/gtk/gtk.py\n");
    // Windows are read from the virtual display rather than from the desktop the tests may be
    // running on.
    ProcRunningApplications applications(
        QStringLiteral("/proc"), [this] { return directories; }, nullptr,
        [&] { return ProcRunningApplications::x11Windows(display.name()); });

    // Started some other way than their entries say: only their windows tell who they are.
    const QStringList sleeping{QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")};
    // All three processes have the same command line, and the third gets no window, so program and
    // arguments cannot tell them apart.
    const qint64 viewer = start(python, sleeping);
    const qint64 gtk = start(python, sleeping);
    const qint64 unrelated = start(python, sleeping);
    xcb_connection_t* connection = client.connection();
    // Sets a property by name; the atom is created if the server lacks it. `length` counts units
    // of `format` bits: 1 for one 32-bit process id, but the number of bytes for text. XCB_NONE as
    // `type` uses the property's own atom as its type.
    const auto property = [&](xcb_window_t window, const char* name, xcb_atom_t type,
                              uint8_t format, uint32_t length, const void* data) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        ASSERT_NE(atom, nullptr);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom,
                            type == XCB_NONE ? atom->atom : type, format, length, data);
        // xcb hands over replies allocated with malloc, so the caller frees them.
        std::free(atom);
    };
    const auto createWindow = [&](qint64 processID) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, client.root(), 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The property holds a 32-bit cardinal, so the 64-bit id is narrowed into a variable of
        // that exact size before its address is passed.
        const auto pid = uint32_t(processID);
        property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, 1, &pid);
        return window;
    };
    const xcb_window_t viewerWindow = createWindow(viewer);
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte: 6 + 1 for
    // "viewer" and 12 + 1 for "Orvel-viewer" make the 20 bytes. The second one matches
    // StartupWMClass.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, viewerWindow, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, 20, "viewer\0Orvel-viewer\0");
    const xcb_window_t gtkWindow = createWindow(gtk);
    const QByteArray gtkID("org.example.Gtk");
    const xcb_atom_t utf8 = [&] {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, 11, "UTF8_STRING"), nullptr);
        const xcb_atom_t found = atom != nullptr ? atom->atom : XCB_NONE;
        std::free(atom);
        return found;
    }();
    property(gtkWindow, "_GTK_APPLICATION_ID", utf8, 8, uint32_t(gtkID.size()), gtkID.constData());
    // The window manager lists the windows once it manages them.
    ASSERT_TRUE(waitUntil([&] {
        // Both windows have their properties by now, so the window manager meets them complete.
        // Mapping again on each poll does no harm, as a mapped window stays as it is.
        for (const xcb_window_t window : {viewerWindow, gtkWindow}) {
            xcb_map_window(connection, window);
        }
        client.sync();
        return ProcRunningApplications::x11Windows(display.name()).size() >= 2;
    }));

    EXPECT_EQ(processIDs(applications.applications(QStringLiteral("org.example.Viewer"))),
              QList<qint64>{viewer});
    EXPECT_EQ(processIDs(applications.applications(QStringLiteral("org.example.Gtk"))),
              QList<qint64>{gtk});
    EXPECT_FALSE(processIDs(applications.applications(QStringLiteral("org.example.Viewer")))
                     .contains(unrelated));
}

TEST(ApplicationIdentity, ScopesAndSandboxesNameTheirApplication) {
    using applicationidentity::Process;
    // Sets the two fields that matter here and leaves the rest of the process at its defaults.
    const auto process = [](QString group, QString sandbox = {}) {
        Process found;
        found.controlGroup = std::move(group);
        found.sandboxID = std::move(sandbox);
        return found;
    };
    const struct {
        Process process;
        const char* id;
        // Three answers: true when the process belongs to the id, false when it surely belongs to
        // another, and no value when the group or sandbox cannot tell. For
        // "app-gnome-org.example.Tool-4242.scope" the launcher's prefix and the trailing number
        // are dropped, leaving org.example.Tool. "\x2d" is systemd's escape for a dash, so
        // "my\x2dtool" reads as "my-tool". Snap scopes and sandbox ids can answer false; a foreign
        // "app-" scope cannot.
        std::optional<bool> expected;
    } cases[] = {
        {process(QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                "app-gnome-org.example.Tool-4242.scope")),
         "org.example.Tool", true},
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "app-org.example.Tool@0a1b2c.service")),
         "org.example.Tool", true},
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "app-flatpak-org.example.Tool-99.scope")),
         "org.example.Tool", true},
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "app-gnome-my\\x2dtool-12.scope")),
         "my-tool", true},
        // Another application's scope holds what was started from inside it: it decides nothing.
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "app-gnome-org.gnome.Terminal-77.scope")),
         "org.example.Tool", std::nullopt},
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "snap.firefox.firefox-1a2b.scope")),
         "firefox_firefox", true},
        {process(QStringLiteral("/user.slice/user@1000.service/app.slice/"
                                "snap.firefox.firefox-1a2b.scope")),
         "org.example.Tool", false},
        {process({}, QStringLiteral("org.example.Tool")), "org.example.Tool", true},
        {process({}, QStringLiteral("org.example.Other")), "org.example.Tool", false},
        {process(QStringLiteral("/user.slice/session-2.scope")), "org.example.Tool", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(
            applicationidentity::scopeNames(testCase.process, QString::fromLatin1(testCase.id)),
            testCase.expected)
            << testCase.process.controlGroup.toStdString() << " " << testCase.id;
    }
}

TEST(InProcessRunningApplications, WatchersHearOnlyOfTheirApplicationWhileTheWatchLives) {
    InProcessRunningApplications applications;
    // Launched with the suffix and looked up without it below, so both forms must lead to the same
    // application.
    const qint64 first = applications.launch(QStringLiteral("org.example.Tool.desktop"));
    const qint64 other = applications.launch(QStringLiteral("org.example.Other"));
    EXPECT_EQ(applications.applications(QStringLiteral("org.example.Tool")).size(), 1);
    QList<qint64> ended;
    auto watch = applications.watchTerminations(
        QStringLiteral("org.example.Tool"),
        [&](const RunningApplication& application) { ended << application.processID; });
    // The other application ends first: without filtering, its id would be the first in `ended`.
    applications.terminate(other);
    applications.terminate(first);
    // There is no waiting here, so the callback has to run before terminate returns.
    EXPECT_EQ(ended, QList<qint64>{first});
    // Dropping the handle is what ends the watch; the count shows that nothing stays registered.
    watch.reset();
    EXPECT_EQ(applications.watchCount(), 0);
}
