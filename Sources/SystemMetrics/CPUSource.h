#pragma once

#include "Platform/SystemStats/ProcessorStats.h"
#include "Platform/SystemStats/SystemStatsRoots.h"
#include "SystemMetrics/MetricSource.h"

#include <QByteArray>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// The busy share of one core between two reads of its counters: nothing without a previous
// read, when a counter went backwards (wrapped, or reset across a suspend) or when no tick
// passed at all.
[[nodiscard]] std::optional<double> cpuUsage(const std::optional<CPUTicks>& previous,
                                             const CPUTicks& current);

// The processor: per-core busy shares from the change of /proc/stat's counters since the
// previous sample, their mean, the means of the efficiency and performance cores of a hybrid
// processor, and the load averages of /proc/loadavg.
class CPUSource final : public MetricSource {
public:
    // Reads the core clusters once, when a sample or `clusters` first needs them (not at
    // construction, which happens while the application launches).
    explicit CPUSource(const SystemStatsRoots& roots = {});

    [[nodiscard]] MetricID id() const override { return MetricID::cpu; }
    [[nodiscard]] TimeInterval interval(MetricPace pace) const override;
    // The first sample after construction or invalidate() only records the counters and sets
    // no reading. A sample whose cores differ from the previous one's (a core went offline or
    // came back), or whose counters went backwards, sets no reading either and starts again
    // from the new counters. When /proc/stat cannot be read nothing changes.
    void sample(MetricsSnapshot& snapshot) override;
    void invalidate() override;

    [[nodiscard]] const CoreClusters& clusters() const;

private:
    const QByteArray m_statPath;
    const QByteArray m_loadAveragePath;
    const SystemStatsRoots m_roots;
    mutable std::once_flag m_clustersRead;
    mutable CoreClusters m_clusters;
    std::mutex m_lock;
    std::shared_ptr<const std::vector<CoreTicks>> m_previous;
};

} // namespace orvel
