// One sampling pass of the metrics store as the open dashboard and the tray item see it: the
// pass alone (sources that copy fixed readings, so no probe is timed), the pass with the open
// dashboard following it (its layout and paint included), and the pass with the tray item that
// draws the levels as bars. The figures alternate between two machines whose rows are the same,
// as they do from one second to the next.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/StatusItem/InProcessStatusItem.h"
#include "SystemMetrics/InProcessMetricSource.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/SystemDashboardView.h"
#include "SystemMonitorUI/SystemStatusItem.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

namespace {

MetricsSnapshot machine(bool busy) {
    MetricsSnapshot snapshot;
    snapshot.cpu = CPUReading{
        busy ? 0.34 : 0.33, busy ? 0.52 : 0.5, 0.18, {}, LoadAverage{2.4, 1.9, busy ? 1.7 : 1.8}};
    snapshot.memory = MemoryReading{busy ? 11'800'000'000ULL : 11'700'000'000ULL, 17'179'869'184,
                                    1'200'000'000, 0, MemoryPressure::normal};
    snapshot.disk = DiskReading{QStringLiteral("Sistem"), 412'000'000'000, 2'000'000'000'000};
    snapshot.battery = BatteryReading{76, false, true, busy ? 185 : 184};
    snapshot.network = NetworkReading{busy ? 1'450'000.0 : 90'000.0, 142'000};
    for (int index = 0; index < 40; ++index) {
        snapshot.processes.append(
            ProcessReading{index + 100, QStringLiteral("process-%1").arg(index), std::nullopt,
                           (busy ? index : 40 - index) / 40.0, std::uint64_t(index) * 10'000'000});
    }
    return snapshot;
}

class Passes {
public:
    Passes() {
        store =
            std::make_shared<SystemMetricsStore>(InProcessMetricSource::all(readings), scheduler,
                                                 std::make_shared<InProcessSessionEventCenter>());
        QObject::connect(store.get(), &SystemMetricsStore::snapshotChanged,
                         [this] { ++published; });
        set(true);
        token = store->subscribe(MetricDemand::all, MetricPace::detail);
        waitFor(1);
    }
    ~Passes() { store->release(token); }

    // One pass with the other machine's figures, and what the interface does with it.
    void next() {
        busy = !busy;
        set(busy);
        const int before = published;
        scheduler.advanceToNext();
        waitFor(before + 1);
        QApplication::processEvents();
    }

    ManualScheduler scheduler;
    std::shared_ptr<InProcessMetricReadings> readings = std::make_shared<InProcessMetricReadings>();
    std::shared_ptr<SystemMetricsStore> store;
    DemandToken token;
    int published = 0;
    bool busy = true;

private:
    void set(bool which) { readings->set(machine(which)); }
    void waitFor(int count) {
        while (published < count) {
            scheduler.runPosted();
        }
    }
};

void passAlone(benchmark::State& state) {
    Passes passes;
    for (auto _ : state) {
        passes.next();
    }
}

void passWithOpenDashboard(benchmark::State& state) {
    Passes passes;
    SystemDashboardView view(*passes.store);
    view.resize(1060, 300);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        passes.next();
    }
}

void passWithTrayItem(benchmark::State& state) {
    Passes passes;
    SystemStatusItem item(
        passes.store, [](const QString&) { return std::make_unique<InProcessStatusItem>(false); });
    item.install();
    for (auto _ : state) {
        passes.next();
    }
    item.remove();
}

} // namespace

BENCHMARK(passAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(passWithOpenDashboard)->Unit(benchmark::kMicrosecond);
BENCHMARK(passWithTrayItem)->Unit(benchmark::kMicrosecond);
