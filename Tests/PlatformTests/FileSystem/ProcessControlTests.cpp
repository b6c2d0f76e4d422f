/*
 * Runs two implementations through one sequence: open a process id, then ask the handle whether
 * the process is gone, wait for it and signal it. PidfdProcessControl is run against a real
 * sleeping child, an unused id and the test process itself, while InProcessProcessControl gets
 * processes registered beforehand and a clock that its waits move.
 */
#include "Platform/FileSystem/InProcessProcessControl.h"
#include "Platform/FileSystem/PidfdProcessControl.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace orvel;

namespace {

// A child that sleeps until signalled; killed by its process id when the test ends.
class SleepingChild {
public:
    SleepingChild() {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        m_process.waitForStarted();
    }
    ~SleepingChild() {
        // Once QProcess has noticed the end, processId() is 0, and kill with 0 would signal the
        // test's whole process group.
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished();
        }
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

TEST(PidfdProcessControl, ARequestedEndIsSeenWithoutReapingTheChild) {
    SleepingChild child;
    // The constructor drops the result of waitForStarted; a failed start shows here as id 0.
    ASSERT_GT(child.processID(), 0);
    PidfdProcessControl control;
    const auto handle = control.open(child.processID());
    EXPECT_FALSE(handle->isGone());
    EXPECT_FALSE(handle->waitForExit(0.05));
    EXPECT_EQ(handle->send(SIGTERM), SignalOutcome::sent);
    EXPECT_TRUE(handle->waitForExit(10));
    EXPECT_TRUE(handle->isGone());
}

TEST(PidfdProcessControl, AProcessThatDoesNotExistIsGone) {
    PidfdProcessControl control;
    const auto handle = control.open(999'999'999); // beyond any pid_max
    EXPECT_TRUE(handle->isGone());
    EXPECT_TRUE(handle->waitForExit(5));
    EXPECT_EQ(handle->send(SIGKILL), SignalOutcome::gone);
}

TEST(PidfdProcessControl, ThisProcessIsNotGoneAndItsClockMoves) {
    PidfdProcessControl control;
    EXPECT_FALSE(control.open(::getpid())->isGone());
    const double before = control.monotonicNow();
    EXPECT_GE(control.monotonicNow(), before);
}

TEST(InProcessProcessControl, WaitsMoveItsClockToTheEndOrTheFullWait) {
    InProcessProcessControl control;
    control.addProcess(10, {.endsAfterRequest = 1.0});
    control.addProcess(11, {.endsAfterRequest = std::nullopt, .isOtherUsers = true});
    const auto polite = control.open(10);
    EXPECT_EQ(polite->send(SIGTERM), SignalOutcome::sent);
    EXPECT_FALSE(polite->waitForExit(0.5));
    EXPECT_DOUBLE_EQ(control.monotonicNow(), 0.5);
    // The clock stands at 0.5 and the process ends 1.0 after the request made at 0, so this wait
    // of 5 stops at 1.0, not at 5.5.
    EXPECT_TRUE(polite->waitForExit(5));
    EXPECT_DOUBLE_EQ(control.monotonicNow(), 1.0);
    EXPECT_EQ(control.open(11)->send(SIGKILL), SignalOutcome::notPermitted);
    EXPECT_EQ(control.open(12)->send(SIGKILL), SignalOutcome::gone);
}
