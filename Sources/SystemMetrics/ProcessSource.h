#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"
#include "SystemMetrics/MetricSource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace orvel {

class ProcessFiles;

// Every process's share of processor time since the previous sample, with its resident memory,
// from /proc/<pid>/stat. A process is known by its pid and start time together, so a pid that
// the kernel hands to a new process between two samples gives no share for that interval.
class ProcessSource final : public MetricSource {
public:
    explicit ProcessSource(const SystemStatsRoots& roots = {});
    ~ProcessSource() override;

    [[nodiscard]] MetricID id() const override { return MetricID::processes; }
    [[nodiscard]] TimeInterval interval(MetricPace pace) const override;
    // Lists every process seen in both this sample and the previous one, in the order of /proc,
    // named by name(). Kernel threads (no resident memory and an empty command line) are left
    // out. The first sample after construction or invalidate() only records the times.
    // Processes that end between the listing and the reading are left out. When /proc cannot be
    // listed, the list and the baseline stay as they were; when no process has a share, the
    // list does.
    void sample(MetricsSnapshot& snapshot) override;
    void invalidate() override;

private:
    struct Seen {
        std::uint64_t cpuNanoseconds = 0;
        std::uint64_t startTicks = 0;
        // The name given to the process while it kept this kernel name, so that it is looked
        // up once rather than on every sample.
        QByteArray command;
        QString name;
        // Known once asked: a kernel thread stays one for its life.
        std::optional<bool> isKernelThread;
    };

    const QString m_procRoot;
    // Used by sample() alone, which the sampler never runs twice at once.
    std::unique_ptr<ProcessFiles> m_files;
    std::mutex m_lock;
    std::unordered_map<std::int32_t, Seen> m_previous;
    std::optional<TimeInterval> m_previousInstant;
};

} // namespace orvel
