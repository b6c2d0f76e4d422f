/*
 * Runs sampling passes in the background and hands their snapshots back to the caller.
 * MetricsSampler passes each request to its runner, where MetricsSamplerCore does the work and
 * keeps the latest snapshot and the sampling instants. The core takes no lock, so its calls must
 * not overlap.
 */
#include "SystemMetrics/MetricsSampler.h"

#include <cmath>
#include <limits>

namespace orvel {

namespace {

// Out-of-range values saturate because llround gives no dependable result for them; the limit lies
// just below 2^63, about 9.223e18.
std::int64_t nanoseconds(TimeInterval seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    constexpr double limit = 9.2e18;
    const double scaled = seconds * 1e9;
    if (scaled >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (scaled <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return std::llround(scaled);
}

} // namespace

MetricsSamplerCore::MetricsSamplerCore(MetricSources sources)
    : m_sources(std::move(sources)) {}

MetricsSnapshot MetricsSamplerCore::tick(TimeInterval now, MetricDemand demand, MetricPace pace) {
    MetricsSnapshot working = m_latest;
    working.timestamp = now;
    const std::int64_t nowNanoseconds = nanoseconds(now);
    for (const auto& source : m_sources) {
        const MetricID metric = source->id();
        if (!demand.contains(metric)) {
            continue;
        }
        // A source with no recorded instant is sampled whatever its interval. With one at 100 s
        // and an interval of 30 s, a pass at 120 s skips it and one at 130 s samples it.
        const auto last = m_lastSampled.find(metric);
        if (last != m_lastSampled.end()) {
            const std::int64_t interval = nanoseconds(source->interval(pace));
            // Written so that neither side can overflow: both instants are clock readings.
            if (nowNanoseconds < last->second || nowNanoseconds - last->second < interval) {
                continue;
            }
        }
        source->sample(working);
        // Recorded even if the source left its reading alone, so a failed probe also waits out its
        // interval.
        m_lastSampled[metric] = nowNanoseconds;
    }
    m_latest = working;
    return working;
}

void MetricsSamplerCore::invalidateAll() {
    for (const auto& source : m_sources) {
        source->invalidate();
    }
    // Without this, the old instants could hold sources back while the snapshot is already empty.
    m_lastSampled.clear();
    m_latest = MetricsSnapshot();
}

MetricsSampler::MetricsSampler(MetricSources sources, Scheduler& replies)
    : m_core(std::make_shared<MetricsSamplerCore>(std::move(sources)))
    , m_background(replies, serialBackgroundExecutor()) {}

MetricsSampler::~MetricsSampler() = default;

void MetricsSampler::tick(TimeInterval now, MetricDemand demand, MetricPace pace, TickDone done) {
    m_background.run([core = m_core, now, demand, pace] { return core->tick(now, demand, pace); },
                     [done = std::move(done)](const MetricsSnapshot& snapshot) {
                         if (done) {
                             done(snapshot);
                         }
                     });
}

void MetricsSampler::invalidateAll(std::function<void()> done) {
    m_background.run([core = m_core] { core->invalidateAll(); },
                     [done = std::move(done)] {
                         if (done) {
                             done();
                         }
                     });
}

} // namespace orvel
