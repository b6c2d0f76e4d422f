/*
 * Signals a process and waits for its end through a descriptor taken once, when the handle is
 * constructed. The constructor settles which of three states the handle is in: already ended, held
 * by descriptor, or reachable by process id only. Sending and waiting both check these states in
 * that order. Deadlines and monotonicNow share one steady clock, so changes to the wall clock do
 * not stretch or cut a wait.
 */
#include "Platform/FileSystem/PidfdProcessControl.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Reads errno, so it must directly follow the system call whose result it is given.
SignalOutcome outcomeOf(int result) {
    if (result == 0) {
        return SignalOutcome::sent;
    }
    switch (errno) {
    case ESRCH:
        return SignalOutcome::gone;
    case EPERM:
        return SignalOutcome::notPermitted;
    default:
        return SignalOutcome::failed;
    }
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class PidfdHandle final : public ProcessHandle {
public:
    explicit PidfdHandle(qint64 processID)
        : m_processID(static_cast<pid_t>(processID)) {
        m_descriptor = static_cast<int>(::syscall(SYS_pidfd_open, m_processID, 0));
        // Remembered so that an ended process does not take the process id fallback, where the
        // same number could by then belong to a new process.
        m_endedBeforeOpen = m_descriptor < 0 && errno == ESRCH;
    }
    ~PidfdHandle() override {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    // The destructor closes the descriptor, so a copy would close the same number twice.
    PidfdHandle(const PidfdHandle&) = delete;
    PidfdHandle& operator=(const PidfdHandle&) = delete;

    SignalOutcome send(int signal) override {
        if (m_endedBeforeOpen) {
            return SignalOutcome::gone;
        }
        if (m_descriptor < 0) {
            return outcomeOf(::kill(m_processID, signal));
        }
        return outcomeOf(
            static_cast<int>(::syscall(SYS_pidfd_send_signal, m_descriptor, signal, nullptr, 0)));
    }

    bool isGone() override { return waitForExit(0); }

    bool waitForExit(double seconds) override {
        if (m_endedBeforeOpen) {
            return true;
        }
        if (m_descriptor < 0) {
            // No descriptor: a process that cannot be found is gone; one we may not signal
            // counts as running.
            return ::kill(m_processID, 0) != 0 && errno != EPERM;
        }
        // Negative, infinite and NaN waits all become zero, which makes a single check without
        // blocking.
        const double deadline =
            monotonicSeconds() + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
        while (true) {
            const double remaining = deadline - monotonicSeconds();
            // Rounded up so the poll does not end before the deadline: 0.0004 s left gives 1 ms,
            // where truncation would give 0.
            const int milliseconds =
                remaining > 0 ? static_cast<int>(std::ceil(remaining * 1000)) : 0;
            pollfd watched{m_descriptor, POLLIN, 0};
            const int ready = ::poll(&watched, 1, milliseconds);
            if (ready > 0) {
                return true;
            }
            // Zero means the time ran out. An interrupted poll goes round again with the time left
            // until the same deadline, so signals do not lengthen the wait.
            if (ready == 0 || errno != EINTR) {
                return false;
            }
        }
    }

private:
    pid_t m_processID;
    int m_descriptor = -1;
    bool m_endedBeforeOpen = false;
};

} // namespace

std::unique_ptr<ProcessHandle> PidfdProcessControl::open(qint64 processID) {
    return std::make_unique<PidfdHandle>(processID);
}

double PidfdProcessControl::monotonicNow() const {
    return monotonicSeconds();
}

ProcessControl& ProcessControl::system() {
    static PidfdProcessControl control;
    return control;
}

} // namespace orvel
