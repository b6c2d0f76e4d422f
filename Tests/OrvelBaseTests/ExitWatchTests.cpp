// The watch over a test program's end: a program that hangs after its tests fails with the
// stacks of its threads instead of idling until the runner's timeout.

#include "ExitWatchProbePath.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(ExitWatch, AProgramThatHangsAfterItsTestsFailsWithItsThreadsStacks) {
    QProcess probe;
    probe.start(QStringLiteral(ORVEL_TEST_EXIT_WATCH_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(120'000)) << "the watch did not end the program";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), EXIT_FAILURE);
    const QByteArray said = probe.readAllStandardError();
    EXPECT_TRUE(said.contains("still running 1 s after its last test")) << said.toStdString();
    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        EXPECT_TRUE(said.contains("waitForAThreadThatNeverEnds")) << said.toStdString();
    }
}
