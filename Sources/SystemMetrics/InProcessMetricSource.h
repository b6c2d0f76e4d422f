#pragma once

// The in-process stand-in for the machine's probes: sources that copy their metric from readings
// their owner sets, so that a store runs its real loop over figures chosen in advance.

#include "SystemMetrics/MetricSource.h"
#include "SystemMetrics/MetricsSampler.h"

#include <memory>
#include <mutex>

namespace orvel {

// The readings the sources hand out; written by their owner, read on the sampler's thread.
class InProcessMetricReadings final {
public:
    void set(const MetricsSnapshot& snapshot);
    // Copies `metric` of the readings into `snapshot`.
    void copy(MetricID metric, MetricsSnapshot& snapshot) const;

private:
    mutable std::mutex m_lock;
    MetricsSnapshot m_snapshot;
};

class InProcessMetricSource final : public MetricSource {
public:
    InProcessMetricSource(MetricID metric, std::shared_ptr<const InProcessMetricReadings> readings);

    [[nodiscard]] MetricID id() const override { return m_metric; }
    // Sampled on every pass.
    [[nodiscard]] TimeInterval interval(MetricPace) const override { return 0; }
    void sample(MetricsSnapshot& snapshot) override { m_readings->copy(m_metric, snapshot); }

    // One source of every metric over the same readings.
    [[nodiscard]] static MetricSources all(std::shared_ptr<const InProcessMetricReadings> readings);

private:
    MetricID m_metric;
    std::shared_ptr<const InProcessMetricReadings> m_readings;
};

} // namespace orvel
