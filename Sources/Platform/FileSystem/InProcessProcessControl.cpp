/*
 * Simulates processes on a clock that starts at zero and is advanced only by waitForExit. The
 * handles that open returns hold just an id and pass requests on to the control, which keeps the
 * state under one mutex. Signals and endProcessAt leave a process in the table and set the moment
 * it ends; whether it is gone is worked out by comparing that moment with the clock.
 */
#include "Platform/FileSystem/InProcessProcessControl.h"

#include <algorithm>
#include <cmath>
#include <csignal>

namespace orvel {

class InProcessProcessHandle final : public ProcessHandle {
public:
    InProcessProcessHandle(InProcessProcessControl& control, qint64 processID)
        : m_control(control)
        , m_processID(processID) {}

    SignalOutcome send(int signal) override { return m_control.send(m_processID, signal); }
    bool isGone() override {
        // isGoneLocked expects the mutex to be held, while send and waitForExit lock it
        // themselves; the mutex is not recursive, so neither may be called under it.
        std::lock_guard lock(m_control.m_mutex);
        return m_control.isGoneLocked(m_processID);
    }
    bool waitForExit(double seconds) override {
        return m_control.waitForExit(m_processID, seconds);
    }

private:
    // A plain reference: the control must outlive its handles.
    InProcessProcessControl& m_control;
    qint64 m_processID;
};

void InProcessProcessControl::addProcess(qint64 processID, Behaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_processes.insert(processID, Process{behaviour, std::nullopt});
}

void InProcessProcessControl::endProcess(qint64 processID) {
    std::lock_guard lock(m_mutex);
    m_processes.remove(processID);
}

void InProcessProcessControl::endProcessAt(qint64 processID, double moment) {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_processes.find(processID); found != m_processes.end()) {
        found->endsAt = std::min(found->endsAt.value_or(moment), moment);
    }
}

bool InProcessProcessControl::isRunning(qint64 processID) const {
    std::lock_guard lock(m_mutex);
    return !isGoneLocked(processID);
}

std::vector<InProcessProcessControl::SentSignal> InProcessProcessControl::sentSignals() const {
    std::lock_guard lock(m_mutex);
    return m_signals;
}

std::unique_ptr<ProcessHandle> InProcessProcessControl::open(qint64 processID) {
    return std::make_unique<InProcessProcessHandle>(*this, processID);
}

double InProcessProcessControl::monotonicNow() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

bool InProcessProcessControl::isGoneLocked(qint64 processID) const {
    const auto found = m_processes.constFind(processID);
    // An unknown id counts as gone, and so does a process whose end equals the current time.
    return found == m_processes.constEnd() || (found->endsAt && *found->endsAt <= m_now);
}

SignalOutcome InProcessProcessControl::send(qint64 processID, int signal) {
    std::lock_guard lock(m_mutex);
    if (isGoneLocked(processID)) {
        return SignalOutcome::gone;
    }
    Process& process = m_processes[processID];
    if (process.behaviour.isOtherUsers) {
        return SignalOutcome::notPermitted;
    }
    m_signals.push_back({processID, signal, m_now});
    if (signal == SIGKILL) {
        process.endsAt = m_now;
    } else if ((signal == SIGTERM || signal == SIGINT || signal == SIGHUP) &&
               process.behaviour.endsAfterRequest) {
        // With the clock at 2 and a delay of 3 the end is 5; a process already due to end at 4
        // keeps 4.
        const double end = m_now + *process.behaviour.endsAfterRequest;
        process.endsAt = std::min(process.endsAt.value_or(end), end);
    }
    return SignalOutcome::sent;
}

bool InProcessProcessControl::waitForExit(qint64 processID, double seconds) {
    std::lock_guard lock(m_mutex);
    // A negative, infinite or NaN wait counts as zero, which keeps the clock finite.
    const double deadline = m_now + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
    const auto found = m_processes.constFind(processID);
    if (found == m_processes.constEnd()) {
        return true;
    }
    if (found->endsAt && *found->endsAt <= deadline) {
        // The end may already lie in the past; max keeps the clock from going back to it.
        m_now = std::max(m_now, *found->endsAt);
        return true;
    }
    m_now = deadline;
    return false;
}

} // namespace orvel
