/*
 * Checks how the application starts a new instance of itself and how that instance waits for the
 * old one. The start and quit steps are passed in as functions, so nothing is really relaunched.
 * The process id travels in an environment variable, which the new instance reads and clears
 * before it waits.
 */
#include "SettingsUI/AppRelaunch.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct Launch {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

} // namespace

TEST(AppRelaunch, StartsItsOwnProgramNamingItselfAndQuitsOnlyOnceTheNewOneRuns) {
    std::optional<Launch> launched;
    int quits = 0;
    AppRelaunch::now(
        [&](const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) -> std::optional<qint64> {
            launched = Launch{program, arguments, environment};
            // Any process id counts as a successful start, which is what lets the quit be
            // scheduled.
            return 4242;
        },
        [&] { ++quits; });
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->program, QCoreApplication::applicationFilePath());
    // The first argument is the program itself, so it is left out.
    EXPECT_EQ(launched->arguments, QCoreApplication::arguments().mid(1));
    EXPECT_EQ(launched->environment.value(QString::fromLatin1(AppRelaunch::predecessorVariable)),
              QString::number(QCoreApplication::applicationPid()));
    // From the event loop, after the caller has finished.
    EXPECT_EQ(quits, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

TEST(AppRelaunch, AFailedStartLeavesThisInstanceRunning) {
    int quits = 0;
    AppRelaunch::now(
        [](const QString&, const QStringList&,
           const QProcessEnvironment&) -> std::optional<qint64> { return std::nullopt; },
        [&] { ++quits; });
    // Runs the event loop once, so a quit queued in spite of the failure would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
}

TEST(AppRelaunch, TheNewInstanceWaitsForItsPredecessorToEnd) {
    const char* variable = AppRelaunch::predecessorVariable;
    {
        testsupport::EnvironmentGuard none(variable, std::nullopt);
        // With no predecessor named there is nothing to wait for, even with no time allowed.
        EXPECT_TRUE(AppRelaunch::awaitPredecessor(std::chrono::milliseconds(0)));
    }

    // A predecessor that runs until its input is closed.
    QProcess predecessor;
    predecessor.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(predecessor.waitForStarted());
    const QByteArray pid = QByteArray::number(predecessor.processId());
    {
        testsupport::EnvironmentGuard named(variable, pid);
        // A zero timeout turns the wait into a plain check: the process still runs, so the answer
        // is false.
        EXPECT_FALSE(AppRelaunch::awaitPredecessor(std::chrono::milliseconds(0)));
        // The variable is not handed on to this instance's own children.
        EXPECT_FALSE(qEnvironmentVariableIsSet(variable));
    }
    predecessor.closeWriteChannel();
    // Waiting also reaps the child, so its process id no longer names a process.
    ASSERT_TRUE(predecessor.waitForFinished());
    {
        testsupport::EnvironmentGuard named(variable, pid);
        EXPECT_TRUE(AppRelaunch::awaitPredecessor(std::chrono::milliseconds(5000)));
    }
    {
        testsupport::EnvironmentGuard garbage(variable, QByteArrayLiteral("not a pid"));
        // A value that is no process id counts as no predecessor, so a start is not held up.
        EXPECT_TRUE(AppRelaunch::awaitPredecessor(std::chrono::milliseconds(0)));
    }
}
