/*
 * Tests what the kernel reports about the process at the other end of a socket, and whether a
 * process runs a given installed program. The main test starts a copy of sleep as root, then
 * spoils one condition at a time and restores it before the next, so each refusal has a single
 * cause.
 */
#include "Platform/PrivilegedIPC/PeerCheck.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;

TEST(PeerCheck, TheKernelNamesThePeer) {
    auto [one, other] = ipc::connectedPair();
    // Both ends were made by this process, so the peer's identifiers are the test's own.
    const auto peer = ipc::peerCredentials(other);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->pid, ::getpid());
    EXPECT_EQ(peer->uid, ::getuid());
    EXPECT_EQ(peer->gid, ::getgid());
}

TEST(PeerCheck, OnlyTheInstalledProgramItselfIsTrusted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: an installed program is owned by root";
    }
    QTemporaryDir folder;
    // Symbolic links in the temporary path are resolved, so that the comparison is not upset by
    // two spellings of one file.
    const QString base = QDir(folder.path()).canonicalPath();
    const QString program = base + QStringLiteral("/bin/sleep");
    const QString copy = base + QStringLiteral("/other/sleep");
    for (const QString& path : {program, copy}) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
        ::chmod(path.toLocal8Bit().constData(), 0755);
    }
    QProcess running;
    running.start(program, {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted());
    const auto pid = static_cast<pid_t>(running.processId());

    EXPECT_TRUE(ipc::runsProgram(pid, program));
    // The copy has the same contents, owner and mode; only its being another file sets it apart.
    EXPECT_FALSE(ipc::runsProgram(pid, copy));
    EXPECT_FALSE(ipc::runsProgram(::getpid(), program));
    EXPECT_FALSE(ipc::runsProgram(pid, QStringLiteral("relative/sleep")));

    ::chmod(program.toLocal8Bit().constData(), 0775);
    EXPECT_FALSE(ipc::runsProgram(pid, program)); // writable by the group
    ::chmod(program.toLocal8Bit().constData(), 0755);
    ASSERT_EQ(::chown(program.toLocal8Bit().constData(), 1, 1), 0);
    EXPECT_FALSE(ipc::runsProgram(pid, program)); // not owned by root
    // Ownership goes back to root so that the next refusal can come only from the replacement.
    ASSERT_EQ(::chown(program.toLocal8Bit().constData(), 0, 0), 0);

    // A program replaced since the process started: the file at the path is another one.
    ASSERT_TRUE(QFile::remove(program));
    // The contents are identical again, but this is a new file, while the process still runs the
    // removed one.
    ASSERT_TRUE(QFile::copy(copy, program));
    ::chmod(program.toLocal8Bit().constData(), 0755);
    EXPECT_FALSE(ipc::runsProgram(pid, program));

    ::kill(pid, SIGKILL);
    running.waitForFinished();
}

TEST(PeerCheck, InstalledProgramsAreRootsRegularFiles) {
    EXPECT_FALSE(ipc::isInstalledProgram(QStringLiteral("/nonexistent/program")));
    EXPECT_FALSE(ipc::isInstalledProgram(QStringLiteral("/bin")));
    EXPECT_TRUE(ipc::isInstalledProgram(QStringLiteral("/bin/sh")));
}
