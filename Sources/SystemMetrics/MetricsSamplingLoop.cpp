/*
 * Repeats sampling passes, each requested only after the previous one has answered and a wait has
 * gone by. pass() asks for the current demand and calls the sampler; passDone() publishes the
 * snapshot and schedules the next pass().
 */
#include "SystemMetrics/MetricsSamplingLoop.h"

#include "SystemMetrics/MetricsSampler.h"

namespace orvel {

TimeInterval MetricsSamplingLoop::waitAfterPass(MetricPace pace, bool isEconomyPace) {
    if (pace == MetricPace::detail) {
        return 1;
    }
    return isEconomyPace ? 5 : 2;
}

MetricsSamplingLoop::MetricsSamplingLoop(Scheduler& scheduler, MetricsSampler& sampler,
                                         Request request, Publish publish)
    : m_scheduler(scheduler)
    , m_sampler(sampler)
    , m_request(std::move(request))
    , m_publish(std::move(publish))
    , m_lifetime(scheduler) {}

MetricsSamplingLoop::~MetricsSamplingLoop() = default;

void MetricsSamplingLoop::start() {
    if (m_running) {
        return;
    }
    m_running = true;
    // A reply still under way from before a stop() carries the old number, so it cannot start a
    // second chain of passes beside this one.
    ++m_generation;
    pass();
}

void MetricsSamplingLoop::stop() {
    m_running = false;
    // Ends only the wait; a pass under way still publishes its snapshot, then stops at the
    // generation check in passDone().
    m_wait.cancel();
}

void MetricsSamplingLoop::pass() {
    const SamplingRequest request = m_request ? m_request() : SamplingRequest{};
    m_sampler.tick(m_scheduler.monotonicNow(), request.demand, request.pace,
                   [this, alive = m_lifetime.ticket(),
                    generation = m_generation](const MetricsSnapshot& snapshot) {
                       if (alive.isCurrent()) {
                           passDone(generation, snapshot);
                       }
                   });
}

void MetricsSamplingLoop::passDone(std::uint64_t generation, const MetricsSnapshot& snapshot) {
    if (m_publish) {
        // Publishing may end the loop's owner, and the loop with it.
        const BackgroundTicket alive = m_lifetime.ticket();
        m_publish(snapshot);
        if (!alive.isCurrent()) {
            return;
        }
    }
    if (!m_running || generation != m_generation) {
        return;
    }
    // Asked again after publishing, so a pace that changed meanwhile already sets this wait.
    const SamplingRequest request = m_request ? m_request() : SamplingRequest{};
    m_wait = m_scheduler.schedule(waitAfterPass(request.pace, request.isEconomyPace), waitTolerance,
                                  [this] { pass(); });
}

} // namespace orvel
