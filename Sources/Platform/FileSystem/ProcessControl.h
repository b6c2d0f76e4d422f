#pragma once

#include <QtGlobal>

#include <memory>

namespace orvel {

// What sending a signal to a process came to.
enum class SignalOutcome {
    sent,
    gone,         // the process had already ended
    notPermitted, // another user's process
    failed,
};

// One process, held from the moment it was opened: a process id reused by a new process after
// this one ended never reaches the new one.
class ProcessHandle {
public:
    virtual ~ProcessHandle() = default;
    virtual SignalOutcome send(int signal) = 0;
    // True once the process has ended (an ended child not yet reaped by its parent included: it
    // holds no files any more).
    [[nodiscard]] virtual bool isGone() = 0;
    // Waits up to `seconds` for the process to end; true once it has. Returns early when it ends.
    virtual bool waitForExit(double seconds) = 0;
};

// Ending other processes. Implementations are safe to use from any thread; waiting blocks the
// calling thread, so callers wait on a worker.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // A handle on the process; one that has already ended answers isGone() at once.
    [[nodiscard]] virtual std::unique_ptr<ProcessHandle> open(qint64 processID) = 0;
    // Seconds on a monotonic clock, the clock waitForExit counts on.
    [[nodiscard]] virtual double monotonicNow() const = 0;

    // Process descriptors (pidfd_open, pidfd_send_signal, poll).
    static ProcessControl& system();
};

} // namespace orvel
