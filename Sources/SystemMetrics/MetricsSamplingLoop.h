#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricReadings.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orvel {

class MetricsSampler;

// What the owner of the loop wants sampled, asked afresh before every pass and every wait.
struct SamplingRequest {
    MetricDemand demand;
    MetricPace pace = MetricPace::glance;
    // At glance pace, wait 5 s between passes instead of 2 s.
    bool isEconomyPace = false;
};

// The interface thread's side of sampling: one pass at once, then, each time the sampler's
// answer is back, one wait on the scheduler and the next pass. At most one wait is pending at a
// time, so the loop wakes the interface thread once per pass: every 1 s at detail pace, every
// 2 s (or 5 s) at glance pace, never while stopped.
class MetricsSamplingLoop final {
public:
    using Request = std::function<SamplingRequest()>;
    using Publish = std::function<void(const MetricsSnapshot&)>;

    // The wait may end up to this much late, so that the scheduler can coalesce wake-ups.
    static constexpr TimeInterval waitTolerance = 0.2;

    // The wait after a pass: 1 s at detail pace, otherwise 5 s with economy pace, else 2 s.
    [[nodiscard]] static TimeInterval waitAfterPass(MetricPace pace, bool isEconomyPace);

    MetricsSamplingLoop(Scheduler& scheduler, MetricsSampler& sampler, Request request,
                        Publish publish);
    ~MetricsSamplingLoop();
    MetricsSamplingLoop(const MetricsSamplingLoop&) = delete;
    MetricsSamplingLoop& operator=(const MetricsSamplingLoop&) = delete;

    // Takes the first pass at once. Does nothing while running.
    void start();
    // Cancels the wait. A pass already at the sampler still publishes its snapshot, but no
    // further pass follows.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    void pass();
    void passDone(std::uint64_t generation, const MetricsSnapshot& snapshot);

    Scheduler& m_scheduler;
    MetricsSampler& m_sampler;
    Request m_request;
    Publish m_publish;
    bool m_running = false;
    std::uint64_t m_generation = 0;
    TaskHandle m_wait;
    // Answers that arrive after the loop is gone are dropped.
    // Lapses when the loop goes: a pass answered later, or a publish that ended the loop, finds
    // it gone.
    BackgroundRunner m_lifetime;
};

} // namespace orvel
