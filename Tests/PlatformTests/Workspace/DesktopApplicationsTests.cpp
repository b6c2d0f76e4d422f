/*
 * Tests how installed desktop entries are matched to processes and windows: which applications
 * run, which one a window belongs to, and which can be listed for a choice. The fixture writes
 * entries and sleeping scripts to a temporary folder and starts real processes, which are then
 * looked up in /proc; one test writes a process tree of its own instead. Several entries share one
 * Python interpreter, so a match has to rest on the script, the window's hints, the launch scope
 * or the sandbox. A new process shows its final command line only after a moment, so tests poll
 * for it.
 */
#include "Platform/Workspace/DesktopApplications.h"
#include "Platform/Workspace/ProcRunningApplications.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// Desktop entries in a temporary XDG data folder and real processes started for them.
class DesktopApplications : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QFileInfo(python).isExecutable());
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        QDir(root.path()).mkpath(QStringLiteral("share/applications"));
        directories.dataHome = root.path() + QStringLiteral("/share");
        // The temporary bin folder comes first, so the bare name "tool" in an entry resolves to
        // the script written below.
        directories.path = root.path() + QStringLiteral("/bin:/usr/bin:/bin");
        tool = root.path() + QStringLiteral("/bin/tool");
        writeFile(tool, "#!/bin/sh\nsleep 60\n");
        // Without the execute permission the script could not be started.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        first = script(QStringLiteral("first.py"));
        second = script(QStringLiteral("second.py"));
        // The interpreter says nothing about the application here; the script's path is what
        // identifies it.
        addEntry(QStringLiteral("org.example.First"), (python + u' ' + first).toUtf8());
        // The %U stands for the files to open and is no part of the running command. The window
        // class differs from the entry's id, so a match by class can only come from the
        // StartupWMClass key.
        addEntry(QStringLiteral("org.example.Second"),
                 (python + u' ' + second + QStringLiteral(" %U")).toUtf8(),
                 "StartupWMClass=SecondWindow\n");
        // A bare interpreter: matched by program alone, this entry would seem to run whenever any
        // Python program does.
        addEntry(QStringLiteral("org.example.Python"), python.toUtf8());
        // The same trap with a shell, whose command is only an argument.
        addEntry(QStringLiteral("org.example.Shell"), "sh -c 'sleep 60'");
        // The program meant is "tool", found behind env and its assignment, and %f is again no
        // part of the real command line.
        addEntry(QStringLiteral("org.example.Wrapped"), "env ORVEL_TEST=1 tool --flag %f");
    }
    // The processes would sleep for up to a minute. Waiting for each after the kill keeps it from
    // showing up in the /proc that the next test reads.
    void TearDown() override {
        for (const auto& process : started) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // A failed assertion leaves only this helper, not the test that called it. The file is closed,
    // and so fully written, when the helper returns.
    void writeFile(const QString& path, const QByteArray& contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The id is used both as the file's name and as the entry's Name, so a test can expect the
    // same string for both. Further keys follow Exec and land in the same group.
    void addEntry(const QString& id, const QByteArray& exec, const QByteArray& more = {}) {
        writeFile(directories.dataHome + QStringLiteral("/applications/") + id +
                      QStringLiteral(".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec +
                      "\n" + more);
    }
    QString script(const QString& name) {
        const QString path = root.path() + QLatin1Char('/') + name;
        writeFile(path, "import time\ntime.sleep(60)\n");
        return path;
    }
    // The fixture keeps the process and ends it in TearDown. The returned pointer stays valid when
    // more are started, because the vector moves only the owning pointers and not the processes.
    QProcess* start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        started.push_back(std::move(process));
        return started.back().get();
    }
    // Reads the entries anew at each call, so one added within a test is seen.
    QList<applicationidentity::Application> installed() {
        return desktopapplications::installedApplications(directories).applications;
    }
    // Looks at the machine's real /proc, where unrelated processes run too, so tests ask whether
    // an id is in the list and do not compare the whole list.
    QStringList running(const QList<applicationidentity::Window>& windows = {}) {
        return desktopapplications::runningApplicationIDs(installed(), QStringLiteral("/proc"),
                                                          directories.path, windows);
    }

    QTemporaryDir root;
    desktopentries::XdgDirectories directories;
    const QString python = QStringLiteral("/usr/bin/python3");
    QString tool;
    QString first;
    QString second;
    std::vector<std::unique_ptr<QProcess>> started;
};

} // namespace

TEST_F(DesktopApplications, AnApplicationRunsWhileItsOwnProcessRunsNotItsInterpreter) {
    // Other Python programs and shells run all the time: none of them is one of these entries.
    start(python, {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    // With a single command the shell may replace itself by it. The second command keeps the shell
    // running as a process.
    start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60; true")});
    QProcess* firstApplication = start(python, {first});
    // env replaces itself by the tool, and the script's first line makes that a /bin/sh process
    // with the script as argument. The entry has to be recognised although neither env nor the
    // assignment is left in the command line.
    start(QStringLiteral("/usr/bin/env"),
          {QStringLiteral("ORVEL_TEST=1"), tool, QStringLiteral("--flag")});

    QStringList ids;
    ASSERT_TRUE(waitUntil([&] {
        ids = running();
        return ids.contains(QStringLiteral("org.example.First")) &&
               ids.contains(QStringLiteral("org.example.Wrapped"));
    })) << ids.join(u' ').toStdString();
    // Checked on the list that already holds the two expected ids, so these are absent although
    // the processes that might be mistaken for them have been started.
    EXPECT_FALSE(ids.contains(QStringLiteral("org.example.Second")));
    EXPECT_FALSE(ids.contains(QStringLiteral("org.example.Python")));
    EXPECT_FALSE(ids.contains(QStringLiteral("org.example.Shell")));

    // "While it runs" ends when it ends, though other Python programs go on.
    firstApplication->kill();
    // Waiting also collects the ended child, which would otherwise stay in /proc as a zombie.
    firstApplication->waitForFinished(5000);
    EXPECT_TRUE(
        waitUntil([&] { return !running().contains(QStringLiteral("org.example.First")); }));
}

TEST_F(DesktopApplications, AWindowNamingAnApplicationMakesItRun) {
    // This process runs no entry's script, so only the window below can tie it to an application.
    const QProcess* other =
        start(python, {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    applicationidentity::Window window;
    window.processID = other->processId();
    window.instance = QStringLiteral("second");
    // Equals the StartupWMClass of the second entry.
    window.className = QStringLiteral("SecondWindow");

    const QStringList ids = running({window});
    EXPECT_TRUE(ids.contains(QStringLiteral("org.example.Second")));
    // The window's process is a plain Python, which still must not count as the entry with the
    // bare interpreter.
    EXPECT_FALSE(ids.contains(QStringLiteral("org.example.Python")));
}

TEST_F(DesktopApplications, TheFrontApplicationIsTheOneItsWindowOrProcessNames) {
    const QProcess* firstApplication = start(python, {first});
    const QProcess* otherPython =
        start(python, {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(60)")});
    const QList<applicationidentity::Application> applications = installed();
    // Builds a window from the given hints, with the class in lower case as its instance name, and
    // asks which entry it belongs to.
    const auto front = [&](qint64 processID, const QString& className,
                           const QString& applicationID = {}) {
        applicationidentity::Window window;
        window.processID = processID;
        window.instance = className.toLower();
        window.className = className;
        window.applicationID = applicationID;
        return desktopapplications::applicationOfWindow(applications, window,
                                                        QStringLiteral("/proc"), directories.path);
    };
    // One row for each kind of evidence. The class "Tk" belongs to no entry, so in rows that use
    // it the process or the application id has to decide. The last two rows have nothing that
    // names an entry, and no application may be guessed for them.
    const struct {
        const char* what;
        qint64 processID;
        QString className;
        QString applicationID;
        std::optional<QString> expected;
    } cases[] = {
        {"the process runs the entry's script",
         firstApplication->processId(),
         QStringLiteral("Tk"),
         {},
         QStringLiteral("org.example.First")},
        {"the window's class is the entry's StartupWMClass",
         otherPython->processId(),
         QStringLiteral("SecondWindow"),
         {},
         QStringLiteral("org.example.Second")},
        {"the window's application id is the entry's", otherPython->processId(),
         QStringLiteral("Tk"), QStringLiteral("org.example.Wrapped"),
         QStringLiteral("org.example.Wrapped")},
        {"another Python program",
         otherPython->processId(),
         QStringLiteral("Tk"),
         {},
         std::nullopt},
        {"a window without a process or hints", 0, QString(), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<QString> found;
        // The process may still be taking its command line.
        waitUntil([&] {
            found = front(c.processID, c.className, c.applicationID);
            return found == c.expected;
        });
        // The wait's own result is ignored, since this comparison shows both values if the
        // expected one never came.
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

// A launch scope names its application even when the command line alone could not (an entry
// that runs a bare interpreter), and a sandbox rules out every other entry its program would
// match.
TEST_F(DesktopApplications, ScopesAndSandboxesNameTheApplication) {
    const QString proc = root.path() + QStringLiteral("/proc");
    // Writes the parts of a process folder that a lookup can use: the link to the program, the
    // command line, the control group and, for a sandboxed process, the .flatpak-info file at the
    // root of its own file system.
    const auto addProcess = [&](int processID, const QByteArray& commandLine,
                                const QByteArray& controlGroup, const QByteArray& sandbox = {}) {
        const QString folder = proc + u'/' + QString::number(processID);
        QDir().mkpath(folder + QStringLiteral("/root"));
        QFile::link(python, folder + QStringLiteral("/exe"));
        writeFile(folder + QStringLiteral("/cmdline"), commandLine);
        // The control group file of cgroup v2 has one line, which starts with "0::" before the
        // path.
        writeFile(folder + QStringLiteral("/cgroup"), "0::" + controlGroup + "\n");
        if (!sandbox.isEmpty()) {
            writeFile(folder + QStringLiteral("/root/.flatpak-info"),
                      "[Application]\nname=" + sandbox + "\n");
        }
    };
    // The explicit length of 8 keeps the NUL that ends the argument after the seven letters of
    // "python3". The command line names no script, so the id has to come from the scope:
    // "org.example.Python" stands between the launcher's name and the number 4242.
    addProcess(100, QByteArray("python3\0", 8),
               "/user.slice/user-1000.slice/user@1000.service/app.slice/"
               "app-gnome-org.example.Python-4242.scope");
    // The command line alone would match the second entry. Scope and sandbox both name
    // org.example.Other, which is not installed, so this process must yield no application at all.
    addProcess(200, (python + u'\0' + second + u'\0').toUtf8(),
               "/user.slice/user-1000.slice/user@1000.service/app.slice/"
               "app-flatpak-org.example.Other-77.scope",
               "org.example.Other");

    // The tree holds only the two processes above, so here the whole list can be compared.
    EXPECT_EQ(desktopapplications::runningApplicationIDs(installed(), proc, directories.path, {}),
              QStringList{QStringLiteral("org.example.Python")});
}

// The applications a keep-awake session can be bound to: named entries shown in menus, each once
// however many instances run.
TEST_F(DesktopApplications, TheRunningApplicationsListNamedEntriesOnceEach) {
    // Has the same command line as the second entry, so a process that matches one matches the
    // other, and only the Hidden key can keep this entry out of the list.
    addEntry(QStringLiteral("org.example.Hidden"), (python + u' ' + second).toUtf8(),
             "Hidden=true\n");
    start(python, {first});
    // A second instance of the same application, which must not add a second item.
    start(python, {first});
    start(python, {second});
    ProcRunningApplications applications(QStringLiteral("/proc"), [this] { return directories; });

    QList<RunningDesktopApplication> found;
    ASSERT_TRUE(waitUntil([&] {
        found = applications.desktopApplications();
        return found.size() >= 2;
    }));
    // Id and name are the same string because addEntry writes the id as the Name.
    const RunningDesktopApplication firstEntry{QStringLiteral("org.example.First"),
                                               QStringLiteral("org.example.First")};
    EXPECT_EQ(found.count(firstEntry), 1);
    EXPECT_TRUE(found.contains((RunningDesktopApplication{QStringLiteral("org.example.Second"),
                                                          QStringLiteral("org.example.Second")})));
    EXPECT_FALSE(std::any_of(found.cbegin(), found.cend(), [](const auto& application) {
        return application.bundle == QStringLiteral("org.example.Hidden");
    })) << "a hidden entry is no choice";
}
