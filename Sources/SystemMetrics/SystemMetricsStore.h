#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricHistory.h"
#include "SystemMetrics/MetricReadings.h"
#include "SystemMetrics/MetricsSampler.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <utility>

namespace orvel {

class MetricsSamplingLoop;
class PowerSources;
class SessionEventCenter;
class SystemEventObserver;

// The six sources of the running system, new on every call, in this order: processor, memory,
// disk, battery (observing `powerSources`, the machine's in the application), processes, network.
[[nodiscard]] MetricSources standardSources(const std::shared_ptr<PowerSources>& powerSources);

// The one place the rest of the application reads the machine's metrics from. Subscribers say
// what they need with subscribe() and keep the token; while any token is held, one loop asks
// the sampler for a pass, publishes the snapshot and appends the processor and memory figures
// to two histories of 60 values, then waits 1 s (detail), 2 s or 5 s (glance, economy). When
// the last token is released the loop ends; a pass already at the sampler still publishes.
// After the machine wakes, the store drops what it had and the sampler starts afresh. Lives on
// the interface thread.
class SystemMetricsStore final : public QObject {
    Q_OBJECT

public:
    static constexpr int historyCapacity = 60;

    // Over `sources`, on `scheduler` (the loop's waits and the sampler's answers). The wake
    // observer, once start() installs it, follows `sessionEvents` (required). Starts nothing.
    SystemMetricsStore(MetricSources sources, Scheduler& scheduler,
                       std::shared_ptr<SessionEventCenter> sessionEvents,
                       QObject* parent = nullptr);
    ~SystemMetricsStore() override;

    [[nodiscard]] const MetricsSnapshot& snapshot() const { return m_snapshot; }
    [[nodiscard]] const MetricHistory& cpuHistory() const { return m_cpuHistory; }
    [[nodiscard]] const MetricHistory& memoryHistory() const { return m_memoryHistory; }
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] bool isEconomyPace() const { return m_isEconomyPace; }
    // At glance pace, wait 5 s between passes instead of 2 s; takes effect after the current
    // wait.
    void setEconomyPace(bool economy);

    // The union of every open subscription's demand.
    [[nodiscard]] MetricDemand demand() const;
    // detail when any open subscription asked for it, else glance.
    [[nodiscard]] MetricPace pace() const;

    // Records the demand under a new token; the first subscription starts the loop, whose first
    // pass runs at once. A new demand or pace takes effect at the next pass.
    [[nodiscard]] DemandToken subscribe(MetricDemand demand, MetricPace pace);
    // Ends a subscription; the last one ends the loop. Unknown and released tokens are ignored.
    void release(const DemandToken& token);

    // Installs the wake observer, once. Sampling does not depend on it.
    void start();
    // Ends the loop, forgets every subscription and removes the wake observer.
    void stop();

    // Shows fixed figures from now on: passes publish nothing more (for screenshots and demos).
    void loadDemoSnapshot();

    [[nodiscard]] std::size_t subscriptionCount() const {
        return static_cast<std::size_t>(m_demands.size());
    }
    [[nodiscard]] bool hasStarted() const { return m_hasStarted; }
    [[nodiscard]] bool isDemo() const { return m_isDemo; }

signals:
    void snapshotChanged();
    void cpuHistoryChanged();
    void memoryHistoryChanged();
    // Once per pass (and per reset after a wake or a demonstration load), after the snapshot
    // and both histories hold the new figures: a view that shows them together redraws once.
    void published();
    void isRunningChanged();
    void isEconomyPaceChanged();

private:
    void updateLoop();
    void publish(const MetricsSnapshot& snapshot);
    void didWake();
    void setSnapshot(MetricsSnapshot snapshot);
    void setRunning(bool running);

    Scheduler& m_scheduler;
    std::shared_ptr<SessionEventCenter> m_sessionEvents;
    MetricsSnapshot m_snapshot;
    MetricHistory m_cpuHistory{historyCapacity};
    MetricHistory m_memoryHistory{historyCapacity};
    bool m_isRunning = false;
    bool m_isEconomyPace = false;
    std::unique_ptr<MetricsSampler> m_sampler;
    QHash<DemandToken, std::pair<MetricDemand, MetricPace>> m_demands;
    std::unique_ptr<MetricsSamplingLoop> m_loop;
    std::unique_ptr<SystemEventObserver> m_wakeObserver;
    bool m_hasStarted = false;
    bool m_isDemo = false;
    // The wake handler's invalidation finds the store through this, or finds it gone.
    // Lapses when the store goes: a wake announced later finds it gone.
    BackgroundRunner m_lifetime;
};

} // namespace orvel
