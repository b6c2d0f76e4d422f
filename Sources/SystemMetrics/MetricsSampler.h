#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricReadings.h"
#include "SystemMetrics/MetricSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orvel {

using MetricSources = std::vector<std::shared_ptr<MetricSource>>;

// The sampling passes themselves, for one caller at a time: each pass samples the sources whose
// metric is demanded and whose interval at the pace has passed since their last sample, into a
// copy of the previous snapshot, so that everything not sampled is carried forward.
class MetricsSamplerCore final {
public:
    explicit MetricsSamplerCore(MetricSources sources);

    // `now` is the pass's instant on the monotonic clock. Intervals are compared in whole
    // nanoseconds, so that a 30 s interval between clock readings such as 1000.1 and 1030.1
    // counts as 30 s although their difference in floating point falls just short.
    MetricsSnapshot tick(TimeInterval now, MetricDemand demand, MetricPace pace);

    // Every source forgets its carried state; the next pass samples every demanded source from
    // the empty snapshot.
    void invalidateAll();

    [[nodiscard]] const MetricSources& sources() const { return m_sources; }

private:
    MetricSources m_sources;
    std::map<MetricID, std::int64_t> m_lastSampled; // nanoseconds
    MetricsSnapshot m_latest;
};

// The sampler on a serial lane of the process's pool, so that no probe runs on the interface
// thread. Requests run one at a time in the order they arrive; each answer comes back through
// `replies.post`, on the interface thread. Destroying the sampler never waits: a pass under way
// ends on its own (it holds the sources), the requests that have not started are dropped, and
// no answer comes any more.
class MetricsSampler final {
public:
    MetricsSampler(MetricSources sources, Scheduler& replies);
    ~MetricsSampler();
    MetricsSampler(const MetricsSampler&) = delete;
    MetricsSampler& operator=(const MetricsSampler&) = delete;

    using TickDone = std::function<void(const MetricsSnapshot&)>;

    void tick(TimeInterval now, MetricDemand demand, MetricPace pace, TickDone done);
    void invalidateAll(std::function<void()> done = {});

private:
    std::shared_ptr<MetricsSamplerCore> m_core;
    BackgroundRunner m_background;
};

} // namespace orvel
