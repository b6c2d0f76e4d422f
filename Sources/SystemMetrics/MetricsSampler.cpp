#include "SystemMetrics/MetricsSampler.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace orvel {

namespace {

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
        const auto last = m_lastSampled.find(metric);
        if (last != m_lastSampled.end()) {
            const std::int64_t interval = nanoseconds(source->interval(pace));
            // Written so that neither side can overflow: both instants are clock readings.
            if (nowNanoseconds < last->second || nowNanoseconds - last->second < interval) {
                continue;
            }
        }
        source->sample(working);
        m_lastSampled[metric] = nowNanoseconds;
    }
    m_latest = working;
    return working;
}

void MetricsSamplerCore::invalidateAll() {
    for (const auto& source : m_sources) {
        source->invalidate();
    }
    m_lastSampled.clear();
    m_latest = MetricsSnapshot();
}

struct MetricsSampler::Worker {
    MetricsSamplerCore core;
    Scheduler& replies;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> requests;
    bool stopping = false;
    std::thread thread;

    Worker(MetricSources sources, Scheduler& replyScheduler)
        : core(std::move(sources))
        , replies(replyScheduler) {
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            requests.clear();
        }
        wake.notify_one();
        thread.join();
    }

    void enqueue(std::function<void()> request) {
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(request));
        }
        wake.notify_one();
    }

    void run() {
        pthread_setname_np(pthread_self(), "orvel-metrics");
        for (;;) {
            std::function<void()> request;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !requests.empty(); });
                if (stopping) {
                    return;
                }
                request = std::move(requests.front());
                requests.pop_front();
            }
            request();
        }
    }
};

MetricsSampler::MetricsSampler(MetricSources sources, Scheduler& replies)
    : m_worker(std::make_unique<Worker>(std::move(sources), replies)) {}

MetricsSampler::~MetricsSampler() = default;

void MetricsSampler::tick(TimeInterval now, MetricDemand demand, MetricPace pace, TickDone done) {
    Worker* worker = m_worker.get();
    worker->enqueue([worker, now, demand, pace, done = std::move(done)]() mutable {
        MetricsSnapshot snapshot = worker->core.tick(now, demand, pace);
        if (done) {
            worker->replies.post(
                [done = std::move(done), snapshot = std::move(snapshot)] { done(snapshot); });
        }
    });
}

void MetricsSampler::invalidateAll(std::function<void()> done) {
    Worker* worker = m_worker.get();
    worker->enqueue([worker, done = std::move(done)]() mutable {
        worker->core.invalidateAll();
        if (done) {
            worker->replies.post(std::move(done));
        }
    });
}

} // namespace orvel
