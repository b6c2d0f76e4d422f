#pragma once

#include "Platform/FileSystem/ProcessControl.h"

#include <QHash>

#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// Processes a test describes, on a clock of its own that moves only while someone waits: a wait
// that a process's end cuts short moves the clock to that end, any other wait moves it by its
// full length. Every signal is recorded with the clock's time. Safe to use from several threads.
class InProcessProcessControl final : public ProcessControl {
public:
    struct Behaviour {
        // Seconds after SIGTERM (or SIGINT, SIGHUP) until the process ends; none: it ignores them.
        std::optional<double> endsAfterRequest = 0.0;
        // Another user's process: signals are refused.
        bool isOtherUsers = false;
    };
    struct SentSignal {
        qint64 processID = 0;
        int signal = 0;
        double at = 0;
        friend bool operator==(const SentSignal&, const SentSignal&) = default;
    };

    // A running process.
    void addProcess(qint64 processID, Behaviour behaviour);
    // Ends a process now, as if it quit by itself.
    void endProcess(qint64 processID);
    // Ends a process at a moment of the clock, as if asked by other means (an application's
    // window closed).
    void endProcessAt(qint64 processID, double moment);
    [[nodiscard]] bool isRunning(qint64 processID) const;
    [[nodiscard]] std::vector<SentSignal> sentSignals() const;

    [[nodiscard]] std::unique_ptr<ProcessHandle> open(qint64 processID) override;
    [[nodiscard]] double monotonicNow() const override;

private:
    friend class InProcessProcessHandle;
    struct Process {
        Behaviour behaviour;
        std::optional<double> endsAt;
    };
    SignalOutcome send(qint64 processID, int signal);
    bool isGoneLocked(qint64 processID) const;
    bool waitForExit(qint64 processID, double seconds);

    mutable std::mutex m_mutex;
    double m_now = 0;
    QHash<qint64, Process> m_processes;
    std::vector<SentSignal> m_signals;
};

} // namespace orvel
