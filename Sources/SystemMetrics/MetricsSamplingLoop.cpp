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
    , m_self(std::make_shared<MetricsSamplingLoop*>(this)) {}

MetricsSamplingLoop::~MetricsSamplingLoop() = default;

void MetricsSamplingLoop::start() {
    if (m_running) {
        return;
    }
    m_running = true;
    ++m_generation;
    pass();
}

void MetricsSamplingLoop::stop() {
    m_running = false;
    m_wait.cancel();
}

void MetricsSamplingLoop::pass() {
    const SamplingRequest request = m_request ? m_request() : SamplingRequest{};
    std::weak_ptr<MetricsSamplingLoop*> weakSelf = m_self;
    m_sampler.tick(m_scheduler.monotonicNow(), request.demand, request.pace,
                   [weakSelf, generation = m_generation](const MetricsSnapshot& snapshot) {
                       if (const auto self = weakSelf.lock()) {
                           (*self)->passDone(generation, snapshot);
                       }
                   });
}

void MetricsSamplingLoop::passDone(std::uint64_t generation, const MetricsSnapshot& snapshot) {
    if (m_publish) {
        // Publishing may end the loop's owner, and the loop with it.
        const std::weak_ptr<MetricsSamplingLoop*> alive = m_self;
        m_publish(snapshot);
        if (alive.expired()) {
            return;
        }
    }
    if (!m_running || generation != m_generation) {
        return;
    }
    const SamplingRequest request = m_request ? m_request() : SamplingRequest{};
    m_wait = m_scheduler.schedule(waitAfterPass(request.pace, request.isEconomyPace), waitTolerance,
                                  [this] { pass(); });
}

} // namespace orvel
