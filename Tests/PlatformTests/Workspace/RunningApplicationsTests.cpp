#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Platform/Workspace/ProcRunningApplications.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        directories.dataHome = root.path() + QStringLiteral("/share");
        directories.path = root.path() + QStringLiteral("/bin");
    }

    void writeFile(const QString& path, const QByteArray& contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    void addEntry(const QString& id, const QByteArray& exec) {
        writeFile(directories.dataHome + QStringLiteral("/applications/") + id,
                  "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec + "\n");
    }
    void addProcess(qint64 processID, const QString& executable) {
        const QString folder = root.path() + QStringLiteral("/proc/") + QString::number(processID);
        QDir().mkpath(folder);
        if (!executable.isEmpty()) {
            QFile::link(executable, folder + QStringLiteral("/exe"));
        }
    }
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
    addProcess(300, program);
    addProcess(12, QStringLiteral("/usr/bin/other"));
    addProcess(55, {}); // no program link: another user's process
    addProcess(200, program + QStringLiteral(" (deleted)"));
    QDir(root.path()).mkpath(QStringLiteral("proc/self"));
    const QList<runningprocesses::Process> expected{
        {12, QStringLiteral("/usr/bin/other")}, {200, program}, {300, program}};
    EXPECT_EQ(runningprocesses::processes(root.path() + QStringLiteral("/proc")), expected);
}

TEST_F(RunningApplicationsTree, AnApplicationIsFoundByTheProgramOfItsEntry) {
    addEntry(QStringLiteral("org.example.Tool.desktop"), "tool --new-window %U");
    addEntry(QStringLiteral("org.example.Broken.desktop"), "missing-program");
    addProcess(300, program);
    addProcess(200, program + QStringLiteral(" (deleted)"));
    addProcess(12, QStringLiteral("/usr/bin/other"));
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
    ASSERT_FALSE(sleep.isEmpty());
    addEntry(QStringLiteral("org.example.Sleeper.desktop"), sleep.toUtf8() + " 60");
    ProcRunningApplications applications(QStringLiteral("/proc"), [this] { return directories; });

    QProcess first;
    first.start(sleep, {QStringLiteral("60")});
    ASSERT_TRUE(first.waitForStarted());
    QList<qint64> ended;
    auto watch = applications.watchTerminations(
        QStringLiteral("org.example.Sleeper"),
        [&](const RunningApplication& application) { ended << application.processID; });
    QProcess second; // started after the watch began
    second.start(sleep, {QStringLiteral("60")});
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(processIDs(applications.applications(QStringLiteral("org.example.Sleeper")))
                    .contains(second.processId()));

    // QProcess forgets the process id once the process has finished.
    const qint64 firstID = first.processId();
    const qint64 secondID = second.processId();
    first.kill();
    ASSERT_TRUE(waitUntil([&] { return ended.contains(firstID); }));
    EXPECT_FALSE(ended.contains(secondID));
    second.kill();
    EXPECT_TRUE(waitUntil([&] { return ended.contains(secondID); }));
    EXPECT_EQ(ended.count(firstID), 1);
}

TEST(InProcessRunningApplications, WatchersHearOnlyOfTheirApplicationWhileTheWatchLives) {
    InProcessRunningApplications applications;
    const qint64 first = applications.launch(QStringLiteral("org.example.Tool.desktop"));
    const qint64 other = applications.launch(QStringLiteral("org.example.Other"));
    EXPECT_EQ(applications.applications(QStringLiteral("org.example.Tool")).size(), 1);
    QList<qint64> ended;
    auto watch = applications.watchTerminations(
        QStringLiteral("org.example.Tool"),
        [&](const RunningApplication& application) { ended << application.processID; });
    applications.terminate(other);
    applications.terminate(first);
    EXPECT_EQ(ended, QList<qint64>{first});
    watch.reset();
    EXPECT_EQ(applications.watchCount(), 0);
}
