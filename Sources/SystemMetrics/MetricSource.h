#pragma once

#include "OrvelBase/Scheduler.h"
#include "OrvelCore/MetricRules.h"
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricReadings.h"

namespace orvel {

// One probe of the machine, writing one metric's reading. Sources run on the sampler's thread,
// one call at a time; whatever a source carries between samples it guards with its own lock,
// since its owner may reach it from another thread.
class MetricSource {
public:
    virtual ~MetricSource() = default;

    // The metric this source writes; fixed at construction.
    [[nodiscard]] virtual MetricID id() const = 0;

    // The least time between two samples at `pace`, in seconds; 0 samples on every pass that
    // demands the metric.
    [[nodiscard]] virtual TimeInterval interval(MetricPace pace) const = 0;

    // Measures now and writes this source's reading into `snapshot`, touching no other field.
    // The snapshot's timestamp is already the pass's instant (seconds on the monotonic clock
    // that keeps counting while suspended), so sources that measure rates take their instants
    // from it. A source that cannot measure leaves the reading alone; one that measures over
    // an interval writes no reading on its first sample after construction or invalidate().
    virtual void sample(MetricsSnapshot& snapshot) = 0;

    // Forgets what the source carries from one sample to the next.
    virtual void invalidate() {}
};

} // namespace orvel
