#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QTimer;

namespace orvel {

// A measurement, not a feature: how late the interface thread's event loop runs. A heartbeat
// timer asks to run every `beatInterval`; how much later than asked it runs is the time the
// loop spent on something else (one event handled too long, a blocking call). While a beat is
// overdue a watchdog thread samples the interface thread's call stack, so that each long stall
// is reported with what was running. Switched on by ORVEL_STALL_PROBE=<file>; the summary is
// written to the file when the recorder finishes (at exit). Interface thread only, one per
// process.
class StallRecorder final : public QObject {
    Q_OBJECT

public:
    using Milliseconds = double;

    // One stall kept for the report: how late the beat ran, when (since the recorder started)
    // and the call stacks sampled during it (innermost frame first, raw return addresses).
    struct Stall {
        Milliseconds lateness = 0;
        Milliseconds at = 0;
        std::vector<std::vector<std::uintptr_t>> stacks;
    };

    // The figures over all beats.
    struct Summary {
        qsizetype count = 0;
        Milliseconds p50 = 0;
        Milliseconds p99 = 0;
        Milliseconds max = 0;
        qsizetype over16 = 0;
        qsizetype over50 = 0;
        Milliseconds recorded = 0;
    };

    static constexpr std::chrono::milliseconds beatInterval{10};
    // Stalls at least this late may be kept for the report, with the samples taken while they
    // lasted.
    static constexpr std::chrono::milliseconds sampledLateness{25};
    static constexpr qsizetype keptStalls = 12;

    // Starts the heartbeat and the watchdog at once.
    explicit StallRecorder(QString reportPath, QObject* parent = nullptr);
    // Finishes (writes the report) if that was not done yet.
    ~StallRecorder() override;
    StallRecorder(const StallRecorder&) = delete;
    StallRecorder& operator=(const StallRecorder&) = delete;

    // The recorder the environment asks for: ORVEL_STALL_PROBE names the report file.
    [[nodiscard]] static std::unique_ptr<StallRecorder> fromEnvironment();

    // Stops the heartbeat and the watchdog and writes the report. Again: nothing.
    void finish();

    [[nodiscard]] Summary summary() const;
    [[nodiscard]] const QList<Stall>& longestStalls() const { return m_longest; }

    // The figures of a list of lateness samples (percentiles by nearest rank).
    [[nodiscard]] static Summary summarize(std::vector<Milliseconds> lateness,
                                           Milliseconds recorded);
    // Keeps the `limit` latest-running stalls of `stalls` plus `stall`, longest first.
    static void keepLongest(QList<Stall>& stalls, Stall stall, qsizetype limit);
    // The report's text: the figures as "name: value" lines, then the longest stalls with
    // their stacks, each frame described by `describe`.
    [[nodiscard]] static QString report(const Summary& summary, const QList<Stall>& longest,
                                        const std::function<QString(std::uintptr_t)>& describe);
    // A return address of this process as "<file>+0x<offset>", followed by the function's name
    // when the file exports it; the program's own functions are named afterwards from the
    // offsets (addr2line), which keeps the exit quick.
    [[nodiscard]] static QString describeFrame(std::uintptr_t address);

private:
    using Clock = std::chrono::steady_clock;

    void beat();
    void watch(const std::stop_token& stop);

    QString m_reportPath;
    QTimer* m_timer = nullptr;
    Clock::time_point m_started;
    Clock::time_point m_due;
    std::vector<Milliseconds> m_lateness;
    QList<Stall> m_longest;
    bool m_finished = false;

    // Shared with the watchdog: when the last beat ran (nanoseconds of the steady clock), and
    // the stacks sampled during the current stall.
    std::atomic<std::int64_t> m_lastBeat{0};
    std::mutex m_samplesLock;
    std::int64_t m_samplesBeat = 0;
    std::vector<std::vector<std::uintptr_t>> m_samples;
    long m_interfaceThread = 0;
    std::jthread m_watchdog;
};

} // namespace orvel
