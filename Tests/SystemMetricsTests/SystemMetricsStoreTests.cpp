/*
 * Checks that SystemMetricsStore samples while someone subscribes, and that its snapshot,
 * histories and signals agree. A subscription brings a demand and a pace and starts the loop; a
 * pass runs on the sampler's thread, and its result reaches the store when the scheduler runs
 * posted work, so tests call settle() or nextPass() before reading figures. The scripted sources
 * write numbers derived from their sample count, so a history value tells which pass made it.
 * start() adds the session observers, through which a wake clears the figures, and stop() removes
 * them and ends the subscriptions too. The last test checks the list that standardSources()
 * builds.
 */
#include "Platform/PowerSources/InProcessPowerSources.h"
#include "SystemMetrics/BatterySource.h"
#include "SystemMetrics/CPUSource.h"
#include "SystemMetrics/DiskSource.h"
#include "SystemMetrics/MemorySource.h"
#include "SystemMetrics/NetworkSource.h"
#include "SystemMetrics/ProcessSource.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace orvel;

namespace {

// Counts a signal's emissions.
class SignalCount {
public:
    template <typename Signal>
    SignalCount(SystemMetricsStore* store, Signal signal)
        : m_connection(QObject::connect(store, signal, [this] { ++m_count; })) {}
    // The connected lambda holds this object's address, so the connection has to end here: a later
    // signal from the store would write to a counter that is gone.
    ~SignalCount() { QObject::disconnect(m_connection); }
    // A copy would share the connection while the lambda went on counting in the first object.
    SignalCount(const SignalCount&) = delete;
    SignalCount& operator=(const SignalCount&) = delete;
    [[nodiscard]] int count() const { return m_count; }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

// Writes a processor reading (total = 0.01 × the sample's number) or a memory reading, and
// counts its samples and invalidations.
class ScriptedSource final : public MetricSource {
public:
    explicit ScriptedSource(MetricID metric)
        : m_metric(metric) {}
    MetricID id() const override { return m_metric; }
    // With 0 the metric is due at every pass that demands it, which the numbered history values
    // rely on.
    TimeInterval interval(MetricPace) const override { return 0; }
    void sample(MetricsSnapshot& snapshot) override {
        // Numbers start at 1, so the first pass writes 0.01.
        const int number = ++samples;
        if (m_metric == MetricID::cpu) {
            snapshot.cpu = CPUReading{number / 100.0, {}, {}, {}, {}};
        } else {
            // The sample's number out of 100, so the memory fraction equals the processor total of
            // the same pass: 0.02 for the second.
            snapshot.memory = MemoryReading{std::uint64_t(number), 100, 0, 0, {}};
        }
    }
    void invalidate() override { ++invalidations; }

    // Both counters are atomic because the sampler's thread changes them while the test reads
    // them.
    std::atomic<int> samples = 0;
    std::atomic<int> invalidations = 0;

private:
    MetricID m_metric;
};

class StoreTest : public ::testing::Test {
protected:
    ManualScheduler scheduler{500};
    std::shared_ptr<InProcessSessionEventCenter> session =
        std::make_shared<InProcessSessionEventCenter>();
    std::shared_ptr<ScriptedSource> cpu = std::make_shared<ScriptedSource>(MetricID::cpu);
    std::shared_ptr<ScriptedSource> memory = std::make_shared<ScriptedSource>(MetricID::memory);
    // Has to stay below the scheduler, the session and both sources: members are initialised in
    // the order of declaration, and makeStore() uses these.
    std::unique_ptr<SystemMetricsStore> store = makeStore({cpu, memory});
    int published = 0;

    std::unique_ptr<SystemMetricsStore> makeStore(MetricSources sources) {
        auto made = std::make_unique<SystemMetricsStore>(std::move(sources), scheduler, session);
        // The fixture's count follows snapshotChanged, not the store's signal that is also called
        // published.
        QObject::connect(made.get(), &SystemMetricsStore::snapshotChanged, [this] { ++published; });
        return made;
    }

    // Waits until `passes` snapshots have been published in all.
    void settle(int passes) {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return published >= passes;
        })) << "waiting for pass "
            << passes;
    }
    // The wait the loop chose after its last pass.
    TimeInterval nextWait() {
        const auto pending = scheduler.pendingTasks();
        EXPECT_EQ(pending.size(), 1u);
        // The -1 matches no real wait, so an empty list fails the caller's comparison instead of
        // reading a front() that does not exist.
        return pending.empty() ? -1 : pending.front().deadline - scheduler.monotonicNow();
    }
    // Ends the current wait and waits for its pass.
    void nextPass() {
        // Counts from the present value, so the step works however many snapshots were published
        // before it.
        const int before = published;
        scheduler.advanceToNext();
        settle(before + 1);
    }
};

} // namespace

TEST_F(StoreTest, TheFirstSubscriptionStartsAtOnceWithoutAWait) {
    SignalCount running(store.get(), &SystemMetricsStore::isRunningChanged);
    EXPECT_EQ(store->snapshot(), MetricsSnapshot());
    const DemandToken token =
        store->subscribe(MetricDemand::cpu | MetricDemand::memory, MetricPace::glance);
    EXPECT_TRUE(store->isRunning()) << "before subscribe returns";
    EXPECT_EQ(running.count(), 1);
    settle(1);
    EXPECT_EQ(store->snapshot().timestamp, 500.0);
    EXPECT_EQ(store->cpuHistory().values(), QList<double>{0.01});
    EXPECT_EQ(store->memoryHistory().values(), QList<double>{0.01});
    EXPECT_DOUBLE_EQ(nextWait(), 2);

    // The first subscription already covers this metric at this pace, so the combined demand stays
    // as it was and the loop is not started again.
    const DemandToken other = store->subscribe(MetricDemand::cpu, MetricPace::glance);
    EXPECT_NE(token, other);
    EXPECT_EQ(running.count(), 1) << "a second subscription changes nothing";
    EXPECT_EQ(store->demand(), MetricDemand::cpu | MetricDemand::memory);
}

TEST_F(StoreTest, TheWaitFollowsTheFastestSubscriptionAndTheEconomySetting) {
    const DemandToken glance = store->subscribe(MetricDemand::cpu, MetricPace::glance);
    const DemandToken detail = store->subscribe(MetricDemand::memory, MetricPace::detail);
    settle(1);
    EXPECT_EQ(store->pace(), MetricPace::detail);
    // The shorter wait wins: 1 s for detail against 2 s for glance.
    EXPECT_DOUBLE_EQ(nextWait(), 1);

    store->release(detail);
    EXPECT_DOUBLE_EQ(nextWait(), 1) << "the current wait is not cut short";
    // The wait of 1 s was chosen while the detail subscription was alive. Its pass has to end
    // before the loop picks the 2 s of the remaining one.
    nextPass();
    EXPECT_DOUBLE_EQ(nextWait(), 2);

    SignalCount economy(store.get(), &SystemMetricsStore::isEconomyPaceChanged);
    store->setEconomyPace(false);
    EXPECT_EQ(economy.count(), 0) << "the same value notifies nobody";
    store->setEconomyPace(true);
    EXPECT_EQ(economy.count(), 1);
    EXPECT_DOUBLE_EQ(nextWait(), 2) << "takes effect after the current wait";
    nextPass();
    // The economy setting stretches the glance wait from 2 s to 5 s.
    EXPECT_DOUBLE_EQ(nextWait(), 5);
    EXPECT_EQ(scheduler.pendingTasks().front().tolerance, 0.2);
    store->release(glance);
}

TEST_F(StoreTest, ReleasingTheLastTokenStopsAtOnceAndKeepsTheFigures) {
    const DemandToken token = store->subscribe(MetricDemand::cpu, MetricPace::glance);
    settle(1);
    nextPass();
    const MetricsSnapshot last = store->snapshot();
    store->release(token);
    EXPECT_FALSE(store->isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(store->snapshot(), last);
    EXPECT_EQ(store->cpuHistory().values(), (QList<double>{0.01, 0.02}));
    EXPECT_TRUE(store->memoryHistory().values().isEmpty()) << "no memory demanded";

    // Releasing a token twice, or one the store never gave out, does nothing.
    store->release(token);
    store->release(DemandToken{QUuid::createUuid()});
    EXPECT_FALSE(store->isRunning());
    // Long enough for 30 more glance passes, yet the source stays at the two samples taken before
    // the release.
    scheduler.advance(60);
    EXPECT_EQ(cpu->samples.load(), 2);
}

TEST_F(StoreTest, APassUnderWayWhenTheLastTokenGoesStillPublishes) {
    const DemandToken token = store->subscribe(MetricDemand::cpu, MetricPace::detail);
    store->release(token);
    EXPECT_FALSE(store->isRunning());
    // subscribe() had already sent the first pass to the sampler. Its answer is still recorded,
    // but no further wait follows it.
    settle(1);
    EXPECT_EQ(store->cpuHistory().values(), QList<double>{0.01});
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(StoreTest, TheHistoriesKeepTheLastSixtyPasses) {
    const DemandToken token = store->subscribe(MetricDemand::cpu, MetricPace::detail);
    settle(1);
    // One pass more than the history holds: the 61st pushes out 0.01, leaving 0.02 at the front
    // and 0.61 at the back.
    for (int pass = 2; pass <= 61; ++pass) {
        nextPass();
    }
    ASSERT_EQ(store->cpuHistory().values().size(), 60);
    EXPECT_DOUBLE_EQ(store->cpuHistory().values().front(), 0.02);
    EXPECT_DOUBLE_EQ(store->cpuHistory().values().back(), 0.61);
    EXPECT_EQ(store->cpuHistory().capacity(), 60);
    store->release(token);
}

// A view that shows the snapshot beside the histories redraws on one signal per pass, and at
// that signal the histories already hold the pass (a redraw on the snapshot alone would draw
// the line one pass behind).
TEST_F(StoreTest, EachPassPublishesOnceAfterTheHistoriesHoldIt) {
    QList<QList<double>> seen;
    QObject::connect(store.get(), &SystemMetricsStore::published, [&] {
        // Joins both histories, processor first, so two complete passes read 0.01, 0.02, 0.01,
        // 0.02. A signal sent before the memory history was updated would show three values.
        seen.append(store->cpuHistory().values() + store->memoryHistory().values());
    });
    const DemandToken token =
        store->subscribe(MetricDemand::cpu | MetricDemand::memory, MetricPace::glance);
    settle(1);
    nextPass();
    EXPECT_EQ(seen, (QList<QList<double>>{{0.01, 0.01}, {0.01, 0.02, 0.01, 0.02}}));

    // A wake empties both at once, and says so once.
    store->start();
    // Observers are called before post() returns, so the result can be checked without settle().
    session->post(SessionNotification::didWake);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen.last().isEmpty());
    store->loadDemoSnapshot();
    ASSERT_EQ(seen.size(), 4);
    // Ten processor values and ten memory values.
    EXPECT_EQ(seen.last().size(), 20);
    store->release(token);
}

TEST_F(StoreTest, AfterWakeTheFiguresAreGoneAndTheSamplerStartsAfresh) {
    store->start();
    store->start();
    EXPECT_EQ(session->observerCount(), 7u) << "one wake observer (with its six siblings)";

    const DemandToken token =
        store->subscribe(MetricDemand::cpu | MetricDemand::memory, MetricPace::glance);
    settle(1);
    nextPass();
    SignalCount cpuHistory(store.get(), &SystemMetricsStore::cpuHistoryChanged);
    SignalCount memoryHistory(store.get(), &SystemMetricsStore::memoryHistoryChanged);
    session->post(SessionNotification::didWake);
    EXPECT_TRUE(store->cpuHistory().values().isEmpty());
    EXPECT_TRUE(store->memoryHistory().values().isEmpty());
    EXPECT_EQ(store->snapshot(), MetricsSnapshot());
    EXPECT_EQ(cpuHistory.count(), 1);
    EXPECT_EQ(memoryHistory.count(), 1);
    // Clearing removes the values but keeps the room for sixty.
    EXPECT_EQ(store->cpuHistory().capacity(), 60);
    // The sources are invalidated on the sampler's thread, so unlike the histories this has to be
    // waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cpu->invalidations.load() == 1; }));
    EXPECT_EQ(memory->invalidations.load(), 1);
    EXPECT_TRUE(store->isRunning()) << "the loop is not touched";

    // The wait that was pending before the wake simply runs out, and its pass puts the first value
    // into the emptied history.
    nextPass();
    EXPECT_EQ(store->cpuHistory().values().size(), 1);

    // Other session events mean nothing here.
    session->post(SessionNotification::willSleep);
    EXPECT_EQ(store->cpuHistory().values().size(), 1);

    store->stop();
    EXPECT_EQ(session->observerCount(), 0u);
    EXPECT_FALSE(store->isRunning());
    EXPECT_EQ(store->subscriptionCount(), 0u);
    // stop() has already dropped this subscription, so its token is unknown by now and the release
    // has no effect.
    store->release(token);
    session->post(SessionNotification::didWake);
    EXPECT_EQ(store->cpuHistory().values().size(), 1) << "no wake observer after stop()";
}

TEST_F(StoreTest, WithoutStartWakeIsNotObserved) {
    EXPECT_EQ(session->observerCount(), 0u);
    const DemandToken token = store->subscribe(MetricDemand::cpu, MetricPace::glance);
    settle(1);
    // Subscribing runs the loop but adds no session observer; that takes start(). The wake
    // therefore goes unnoticed and the value stays.
    session->post(SessionNotification::didWake);
    EXPECT_EQ(store->cpuHistory().values().size(), 1);
    store->release(token);
}

TEST_F(StoreTest, TheDemonstrationShowsFixedFiguresThatPassesLeaveAlone) {
    // Demands everything although the fixture has just two sources, so the disk, battery, network
    // and process figures checked below come from the demonstration itself.
    const DemandToken token = store->subscribe(MetricDemand::all, MetricPace::detail);
    settle(1);
    store->loadDemoSnapshot();
    const MetricsSnapshot demo = store->snapshot();
    EXPECT_EQ(store->cpuHistory().values(),
              (QList<double>{0.18, 0.22, 0.31, 0.55, 0.82, 0.61, 0.40, 0.33, 0.29, 0.34}));
    EXPECT_NEAR(store->memoryHistory().values().front(), 0.692, 1e-12);
    ASSERT_TRUE(demo.memory && demo.disk && demo.battery && demo.network);
    EXPECT_DOUBLE_EQ(demo.memory->fraction(), 0.71875);
    EXPECT_EQ(demo.battery, (BatteryReading{92, true, true, 130}));
    ASSERT_EQ(demo.processes.size(), 3);
    EXPECT_EQ(demo.processes[0].name, QStringLiteral("Xcode"));
    EXPECT_TRUE(store->isRunning());

    const int samples = cpu->samples.load();
    scheduler.advance(1);
    scheduler.advance(1);
    // settle() is no help here because the snapshot does not change. That the loop has scheduled
    // its next wait shows that the pass is over.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return scheduler.pendingCount() == 1;
    }));
    EXPECT_EQ(store->snapshot(), demo);
    EXPECT_EQ(store->cpuHistory().values().size(), 10);
    EXPECT_EQ(cpu->samples.load(), samples) << "the demonstration samples nothing";
    store->release(token);
}

TEST(StandardSources, SixFreshSourcesInTheirOrder) {
    const auto power = std::make_shared<InProcessPowerSources>();
    const MetricSources first = standardSources(power);
    // Called again with the same power object, to show that the sources are new objects even when
    // what they are built from is shared.
    const MetricSources second = standardSources(power);
    ASSERT_EQ(first.size(), 6u);
    const MetricID order[] = {MetricID::cpu,     MetricID::memory,    MetricID::disk,
                              MetricID::battery, MetricID::processes, MetricID::network};
    for (std::size_t index = 0; index < first.size(); ++index) {
        EXPECT_EQ(first[index]->id(), order[index]);
        EXPECT_NE(first[index], second[index]) << "nothing shared between calls";
    }
    // The identifier alone does not prove the class, since ScriptedSource can report any; the
    // casts check the concrete type at each position.
    EXPECT_NE(dynamic_cast<CPUSource*>(first[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<MemorySource*>(first[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<DiskSource*>(first[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<BatterySource*>(first[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<ProcessSource*>(first[4].get()), nullptr);
    EXPECT_NE(dynamic_cast<NetworkSource*>(first[5].get()), nullptr);
}
