/*
 * Connects subscribers to the sampling loop and holds the figures they read. Subscriptions decide
 * whether the loop runs, and the loop asks back for their combined demand and pace through a
 * callback. Its answers arrive in publish(), which updates the snapshot, then the histories, and
 * signals last. Waking from sleep clears all of this and resets the sampler, while demonstration
 * mode puts fixed figures in place and makes publish() ignore later passes.
 */
#include "SystemMetrics/SystemMetricsStore.h"

#include "SystemEvents/SystemEventObserver.h"
#include "SystemMetrics/BatterySource.h"
#include "SystemMetrics/CPUSource.h"
#include "SystemMetrics/DiskSource.h"
#include "SystemMetrics/MemorySource.h"
#include "SystemMetrics/MetricsSamplingLoop.h"
#include "SystemMetrics/NetworkSource.h"
#include "SystemMetrics/ProcessSource.h"

namespace orvel {

MetricSources standardSources(const std::shared_ptr<PowerSources>& powerSources) {
    return {std::make_shared<CPUSource>(),     std::make_shared<MemorySource>(),
            std::make_shared<DiskSource>(),    std::make_shared<BatterySource>(powerSources),
            std::make_shared<ProcessSource>(), std::make_shared<NetworkSource>()};
}

SystemMetricsStore::SystemMetricsStore(MetricSources sources, Scheduler& scheduler,
                                       std::shared_ptr<SessionEventCenter> sessionEvents,
                                       QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_sessionEvents(std::move(sessionEvents))
    , m_sampler(std::make_unique<MetricsSampler>(std::move(sources), scheduler))
    , m_lifetime(scheduler) {
    // Built in the constructor's body, once the sampler it refers to exists. The callbacks capture
    // this, so the loop must not outlive the store.
    m_loop = std::make_unique<MetricsSamplingLoop>(
        m_scheduler, *m_sampler,
        [this] {
            // In the demonstration, passes sample nothing and publish nothing.
            return SamplingRequest{m_isDemo ? MetricDemand() : demand(), pace(), m_isEconomyPace};
        },
        [this](const MetricsSnapshot& snapshot) { publish(snapshot); });
}

// The wake observer goes first, since its handler uses the sampler. The loop goes before the
// sampler because it holds a reference to it.
SystemMetricsStore::~SystemMetricsStore() {
    m_wakeObserver.reset();
    m_loop.reset();
    // A pass under way ends on its own; its answer is dropped.
    m_sampler.reset();
}

void SystemMetricsStore::setEconomyPace(bool economy) {
    if (economy == m_isEconomyPace) {
        return;
    }
    m_isEconomyPace = economy;
    emit isEconomyPaceChanged();
}

MetricDemand SystemMetricsStore::demand() const {
    MetricDemand all;
    for (const auto& [demand, pace] : m_demands) {
        all.insert(demand);
    }
    return all;
}

MetricPace SystemMetricsStore::pace() const {
    // One detail subscription sets the pace for everyone: three at glance and one at detail run at
    // detail.
    for (const auto& [demand, pace] : m_demands) {
        if (pace == MetricPace::detail) {
            return MetricPace::detail;
        }
    }
    return MetricPace::glance;
}

DemandToken SystemMetricsStore::subscribe(MetricDemand demand, MetricPace pace) {
    // A fresh token each time keeps two identical subscriptions apart, so releasing one leaves the
    // other in force.
    const DemandToken token{QUuid::createUuid()};
    m_demands.insert(token, {demand, pace});
    updateLoop();
    return token;
}

void SystemMetricsStore::release(const DemandToken& token) {
    // Returning here on an unknown token means that a second release of the same one cannot affect
    // the loop.
    if (m_demands.remove(token) == 0) {
        return;
    }
    updateLoop();
}

// Called after every subscribe or release. While the loop runs and demands remain there is nothing
// to do, as the loop asks for the current demand before its next pass.
void SystemMetricsStore::updateLoop() {
    if (m_demands.isEmpty()) {
        m_loop->stop();
        setRunning(false);
    } else if (!m_loop->isRunning()) {
        // Set before start(), which takes the first pass at once, so observers hear that sampling
        // runs before any of its results.
        setRunning(true);
        m_loop->start();
    }
}

void SystemMetricsStore::start() {
    if (m_hasStarted) {
        return;
    }
    m_hasStarted = true;
    m_wakeObserver = std::make_unique<SystemEventObserver>(m_sessionEvents);
    m_wakeObserver->start([this, alive = m_lifetime.ticket()](SystemEvent event) {
        if (event != SystemEvent::didWake) {
            return;
        }
        // The ticket is checked before the store is touched, because the captured pointer alone
        // cannot tell whether the store still exists.
        if (alive.isCurrent()) {
            didWake();
        }
    });
}

// Tokens still held by subscribers become unknown here, so a later release() of them does nothing.
// The snapshot and histories stay as they were, and start() can install a new observer afterwards.
void SystemMetricsStore::stop() {
    m_loop->stop();
    setRunning(false);
    m_demands.clear();
    m_wakeObserver.reset();
    m_hasStarted = false;
}

void SystemMetricsStore::publish(const MetricsSnapshot& snapshot) {
    if (m_isDemo) {
        return;
    }
    // Signals only when the figures differ, whereas the histories below gain a value for every
    // pass that carries a reading, so a steady load still moves the curve on.
    setSnapshot(snapshot);
    if (snapshot.cpu) {
        m_cpuHistory.append(snapshot.cpu->total);
        emit cpuHistoryChanged();
    }
    if (snapshot.memory) {
        m_memoryHistory.append(snapshot.memory->fraction());
        emit memoryHistoryChanged();
    }
    emit published();
}

// Figures from before the sleep would join up with new ones as if no time had passed, so the
// histories and the snapshot are emptied and announced before the sources are reset.
void SystemMetricsStore::didWake() {
    m_cpuHistory.removeAll();
    emit cpuHistoryChanged();
    m_memoryHistory.removeAll();
    emit memoryHistoryChanged();
    setSnapshot(MetricsSnapshot());
    emit published();
    // A pass already queued at the sampler may still publish the figures from before.
    m_sampler->invalidateAll();
}

void SystemMetricsStore::loadDemoSnapshot() {
    // Set first, so that from here on the loop asks for an empty demand and publish() drops
    // whatever a pass under way brings back.
    m_isDemo = true;
    MetricsSnapshot demo;
    demo.timestamp = m_scheduler.monotonicNow();
    demo.cpu = CPUReading{0.34, 0.51, 0.18, {0.2, 0.3, 0.5, 0.4}, LoadAverage{2.4, 1.9, 1.7}};
    demo.memory =
        MemoryReading{18'400'000'000, 25'600'000'000, 2'100'000'000, 0, MemoryPressure::normal};
    demo.disk = DiskReading{QStringLiteral("Macintosh HD"), 412'000'000'000, 2'000'000'000'000};
    demo.battery = BatteryReading{92, true, true, 130};
    demo.network = NetworkReading{142'000, 18'000};
    demo.processes = {
        ProcessReading{1, QStringLiteral("Xcode"), std::nullopt, 1.42, 4'200'000'000},
        ProcessReading{2, QStringLiteral("Safari"), std::nullopt, 0.38, 1'800'000'000},
        ProcessReading{3, QStringLiteral("Orvel"), std::nullopt, 0.04, 180'000'000},
    };
    setSnapshot(std::move(demo));
    m_cpuHistory.removeAll();
    m_memoryHistory.removeAll();
    for (const double value : {0.18, 0.22, 0.31, 0.55, 0.82, 0.61, 0.40, 0.33, 0.29, 0.34}) {
        m_cpuHistory.append(value);
        // Derives a flatter memory curve from the processor values: 0.18 becomes 0.692 and 0.82
        // becomes about 0.735.
        m_memoryHistory.append(value / 15 + 0.68);
    }
    emit cpuHistoryChanged();
    emit memoryHistoryChanged();
    emit published();
}

// Takes its argument by value so that callers with a temporary can move it in. An equal snapshot
// is dropped without a signal, which spares views a needless redraw.
void SystemMetricsStore::setSnapshot(MetricsSnapshot snapshot) {
    if (snapshot == m_snapshot) {
        return;
    }
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
}

void SystemMetricsStore::setRunning(bool running) {
    if (running == m_isRunning) {
        return;
    }
    m_isRunning = running;
    emit isRunningChanged();
}

} // namespace orvel
