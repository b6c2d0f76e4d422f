/*
 * Feeds readings set in advance through the ordinary metric source interface. The owner stores a
 * whole snapshot with set(), and each source takes its own metric out through copy() under the
 * same lock. The sources made by one all() call share the same readings.
 */
#include "SystemMetrics/InProcessMetricSource.h"

#include <utility>

namespace orvel {

void InProcessMetricReadings::set(const MetricsSnapshot& snapshot) {
    const std::lock_guard lock(m_lock);
    m_snapshot = snapshot;
}

void InProcessMetricReadings::copy(MetricID metric, MetricsSnapshot& snapshot) const {
    const std::lock_guard lock(m_lock);
    // Only the field of `metric` is written, so several sources can fill one snapshot in turn. It
    // is overwritten whatever it held, even when the stored reading is absent.
    switch (metric) {
    case MetricID::cpu:
        snapshot.cpu = m_snapshot.cpu;
        break;
    case MetricID::memory:
        snapshot.memory = m_snapshot.memory;
        break;
    case MetricID::disk:
        snapshot.disk = m_snapshot.disk;
        break;
    case MetricID::battery:
        snapshot.battery = m_snapshot.battery;
        break;
    case MetricID::processes:
        snapshot.processes = m_snapshot.processes;
        break;
    case MetricID::network:
        snapshot.network = m_snapshot.network;
        break;
    }
}

InProcessMetricSource::InProcessMetricSource(
    MetricID metric, std::shared_ptr<const InProcessMetricReadings> readings)
    : m_metric(metric)
    , m_readings(std::move(readings)) {}

MetricSources InProcessMetricSource::all(std::shared_ptr<const InProcessMetricReadings> readings) {
    MetricSources sources;
    for (const MetricID metric : EnumCases<MetricID>::all) {
        sources.push_back(std::make_shared<InProcessMetricSource>(metric, readings));
    }
    return sources;
}

} // namespace orvel
