/*
 * Tests how metric sources are scheduled and run, using fake sources that record when and on which
 * thread they were sampled. MetricsSamplerCore is driven directly: each tick gets the time, the
 * demanded metrics and a pace, samples the sources that are due and returns the accumulated
 * snapshot. MetricsSampler takes the same requests but runs the sources on another thread and
 * posts the answers to a scheduler, so those tests must run the posted work before they can look
 * at results. The fakes are shared pointers, which lets a test inspect them after handing them
 * over.
 */
#include "SystemMetrics/MetricsSampler.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvel;

namespace {

// A source that records the pass instants it sampled at and writes a reading of its metric.
class RecordingSource final : public MetricSource {
public:
    RecordingSource(MetricID metric, TimeInterval glance, TimeInterval detail)
        : m_metric(metric)
        , m_glance(glance)
        , m_detail(detail) {}

    MetricID id() const override { return m_metric; }
    TimeInterval interval(MetricPace pace) const override {
        return pace == MetricPace::glance ? m_glance : m_detail;
    }
    void sample(MetricsSnapshot& snapshot) override {
        // The source reads the pass time from the snapshot, so the sampler has to set the
        // timestamp before it samples. A -1 in the record means that it was missing.
        sampledAt.push_back(snapshot.timestamp.value_or(-1));
        threads.push_back(std::this_thread::get_id());
        // Raised before the reading is built, and the reading is derived from it, so two samples
        // of one source differ: the processor gives 0.01, then 0.02. Tests use this to tell a new
        // reading from a kept one.
        ++count;
        // The hook replaces the default reading entirely; a hook that writes nothing leaves its
        // metric as it was.
        if (write) {
            write(snapshot);
            return;
        }
        switch (m_metric) {
        case MetricID::cpu:
            snapshot.cpu = CPUReading{static_cast<double>(count) / 100, {}, {}, {}, {}};
            break;
        case MetricID::memory:
            snapshot.memory = MemoryReading{static_cast<std::uint64_t>(count), 100, 0, 0, {}};
            break;
        case MetricID::disk:
            snapshot.disk = DiskReading{std::nullopt, count, 100};
            break;
        case MetricID::battery:
            snapshot.battery = BatteryReading{count, false, true, std::nullopt};
            break;
        case MetricID::processes:
            snapshot.processes = {ProcessReading{count, QStringLiteral("p"), {}, 0, 0}};
            break;
        case MetricID::network:
            snapshot.network = NetworkReading{static_cast<double>(count), 0};
            break;
        }
    }
    void invalidate() override { ++invalidations; }

    std::vector<TimeInterval> sampledAt;
    // Filled on whichever thread samples, without a lock. With MetricsSampler a test may read
    // these records only once a later callback shows that the passes are over.
    std::vector<std::thread::id> threads;
    int count = 0;
    int invalidations = 0;
    std::function<void(MetricsSnapshot&)> write;

private:
    MetricID m_metric;
    TimeInterval m_glance;
    TimeInterval m_detail;
};

// The intervals of the running system's sources.
struct StandardFakes {
    std::shared_ptr<RecordingSource> cpu = std::make_shared<RecordingSource>(MetricID::cpu, 2, 1);
    std::shared_ptr<RecordingSource> memory =
        std::make_shared<RecordingSource>(MetricID::memory, 2, 1);
    std::shared_ptr<RecordingSource> disk =
        std::make_shared<RecordingSource>(MetricID::disk, 30, 10);
    // An interval of zero makes the battery due on every pass, at either pace.
    std::shared_ptr<RecordingSource> battery =
        std::make_shared<RecordingSource>(MetricID::battery, 0, 0);
    std::shared_ptr<RecordingSource> processes =
        std::make_shared<RecordingSource>(MetricID::processes, 120, 3);
    std::shared_ptr<RecordingSource> network =
        std::make_shared<RecordingSource>(MetricID::network, 2, 1);

    // The order matters, since sources later in the list see what earlier ones wrote in the same
    // pass.
    MetricSources all() const { return {cpu, memory, disk, battery, processes, network}; }
};

} // namespace

TEST(MetricsSamplerCore, AnEmptyDemandOnlyMovesTheTimestamp) {
    StandardFakes fakes;
    MetricsSamplerCore sampler(fakes.all());
    const MetricsSnapshot first = sampler.tick(0, MetricDemand::all, MetricPace::detail);
    // Five seconds on, the processor, memory, processes, network and battery would all be due at
    // this pace. Only the empty demand keeps them from running.
    const MetricsSnapshot second = sampler.tick(5, MetricDemand(), MetricPace::detail);
    MetricsSnapshot expected = first;
    expected.timestamp = 5;
    EXPECT_EQ(second, expected);
    for (const auto& source : fakes.all()) {
        EXPECT_EQ(static_cast<RecordingSource&>(*source).count, 1);
    }
}

// At glance, 0 to 240 s in steps of 2 makes 121 passes: the processor is due on each, the disk
// every 30 s and processes every 120 s. At detail the 13 passes from 0 to 12 s reach the disk's 10
// s interval once after the first sample.
TEST(MetricsSamplerCore, SourcesAreDueByTheirIntervalAtThePace) {
    const struct {
        const char* name;
        MetricPace pace;
        TimeInterval step;
        TimeInterval until;
        std::vector<TimeInterval> disk;
        std::vector<TimeInterval> processes;
        std::size_t cpuCount;
        std::size_t batteryCount;
    } cases[] = {
        {"glance, a pass every 2 s", MetricPace::glance, 2, 240,
         std::vector<TimeInterval>{0, 30, 60, 90, 120, 150, 180, 210, 240},
         std::vector<TimeInterval>{0, 120, 240}, 121, 121},
        {"detail, a pass every second", MetricPace::detail, 1, 12, std::vector<TimeInterval>{0, 10},
         std::vector<TimeInterval>{0, 3, 6, 9, 12}, 13, 13},
    };
    for (const auto& testCase : cases) {
        StandardFakes fakes;
        MetricsSamplerCore sampler(fakes.all());
        for (TimeInterval now = 0; now <= testCase.until; now += testCase.step) {
            sampler.tick(now, MetricDemand::all, testCase.pace);
        }
        EXPECT_EQ(fakes.disk->sampledAt, testCase.disk) << testCase.name;
        EXPECT_EQ(fakes.processes->sampledAt, testCase.processes) << testCase.name;
        EXPECT_EQ(fakes.cpu->sampledAt.size(), testCase.cpuCount) << testCase.name;
        EXPECT_EQ(fakes.battery->sampledAt.size(), testCase.batteryCount)
            << testCase.name << ": a zero interval samples on every pass";
    }
}

TEST(MetricsSamplerCore, IntervalsAreExactBetweenRealClockReadings) {
    // 1030.1 − 1000.1 is 29.999999999999886 in floating point.
    StandardFakes fakes;
    MetricsSamplerCore sampler(fakes.all());
    sampler.tick(1000.1, MetricDemand::disk, MetricPace::glance);
    // The difference falls just short of the disk's 30 s, so a plain comparison with the interval
    // would skip this pass and delay the sample to the next one.
    sampler.tick(1030.1, MetricDemand::disk, MetricPace::glance);
    EXPECT_EQ(fakes.disk->sampledAt, (std::vector<TimeInterval>{1000.1, 1030.1}));
}

TEST(MetricsSamplerCore, APassBeforeTheRecordedInstantSkipsTheSource) {
    StandardFakes fakes;
    MetricsSamplerCore sampler(fakes.all());
    sampler.tick(100, MetricDemand::cpu, MetricPace::detail);
    // 50 lies before the sample recorded at 100, so the source is not due and nothing is recorded.
    // The pass at 101 is one full interval after 100 and samples again.
    sampler.tick(50, MetricDemand::cpu, MetricPace::detail);
    sampler.tick(101, MetricDemand::cpu, MetricPace::detail);
    EXPECT_EQ(fakes.cpu->sampledAt, (std::vector<TimeInterval>{100, 101}));
}

TEST(MetricsSamplerCore, ReadingsOfMetricsNoLongerDemandedStayUntilInvalidated) {
    StandardFakes fakes;
    MetricsSamplerCore sampler({fakes.cpu, fakes.memory});
    const MetricsSnapshot both =
        sampler.tick(0, MetricDemand::cpu | MetricDemand::memory, MetricPace::detail);
    ASSERT_TRUE(both.memory);
    const MetricsSnapshot cpuOnly = sampler.tick(1, MetricDemand::cpu, MetricPace::detail);
    // The memory reading is carried over unchanged from the first pass, so a reading in a snapshot
    // can be older than its timestamp.
    EXPECT_EQ(cpuOnly.memory, both.memory);
    EXPECT_NE(cpuOnly.cpu, both.cpu);

    sampler.invalidateAll();
    EXPECT_EQ(fakes.cpu->invalidations, 1);
    EXPECT_EQ(fakes.memory->invalidations, 1);
    // Only 0.5 s after the last sample, with an interval of 1 s: invalidating also forgets when
    // each source last ran. The memory reading is gone because the kept snapshot was cleared and
    // memory is not demanded now.
    const MetricsSnapshot fresh = sampler.tick(1.5, MetricDemand::cpu, MetricPace::detail);
    EXPECT_FALSE(fresh.memory);
    EXPECT_TRUE(fresh.cpu) << "sampled although its interval has not passed since the last one";
    EXPECT_EQ(fakes.cpu->sampledAt, (std::vector<TimeInterval>{0, 1, 1.5}));
}

TEST(MetricsSamplerCore, AMetricWithoutASourceStaysAbsent) {
    StandardFakes fakes;
    MetricsSamplerCore sampler({fakes.cpu});
    for (TimeInterval now = 0; now < 5; ++now) {
        const MetricsSnapshot snapshot = sampler.tick(now, MetricDemand::all, MetricPace::detail);
        EXPECT_FALSE(snapshot.network);
        EXPECT_TRUE(snapshot.processes.isEmpty());
    }
}

TEST(MetricsSamplerCore, LaterSourcesSeeWhatEarlierOnesWroteInThePass) {
    StandardFakes fakes;
    std::optional<CPUReading> seen;
    // Captures what the memory source finds in the snapshot when its turn comes, after the
    // processor source listed before it.
    fakes.memory->write = [&](MetricsSnapshot& snapshot) { seen = snapshot.cpu; };
    MetricsSamplerCore sampler({fakes.cpu, fakes.memory});
    const MetricsSnapshot snapshot = sampler.tick(0, MetricDemand::all, MetricPace::glance);
    // Checked first, because two absent readings would also compare equal below.
    EXPECT_TRUE(seen);
    EXPECT_EQ(seen, snapshot.cpu);
}

TEST(MetricsSampler, SourcesRunOffTheCallingThreadAndAnswersComeBackThroughThePost) {
    ManualScheduler scheduler;
    StandardFakes fakes;
    MetricsSampler sampler(fakes.all(), scheduler);
    std::vector<MetricsSnapshot> answers;
    std::vector<std::thread::id> answerThreads;
    for (TimeInterval now : {0.0, 1.0, 2.0}) {
        sampler.tick(now, MetricDemand::all, MetricPace::detail,
                     [&](const MetricsSnapshot& snapshot) {
                         answers.push_back(snapshot);
                         answerThreads.push_back(std::this_thread::get_id());
                     });
    }
    bool invalidated = false;
    // Queued behind the three passes, so its callback also signals that their answers have
    // arrived.
    sampler.invalidateAll([&] { invalidated = true; });
    // Posted callbacks run only inside runPosted, so each check has to run them; merely waiting
    // for the flag would never see it change.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return invalidated;
    }));
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        EXPECT_EQ(answers[index].timestamp, static_cast<TimeInterval>(index))
            << "answers in the order of the requests";
        // The callbacks ran within runPosted on the test's own thread, while the source recorded a
        // different one. Callers can therefore touch their own state in a callback without
        // locking.
        EXPECT_EQ(answerThreads[index], std::this_thread::get_id());
    }
    EXPECT_EQ(fakes.cpu->invalidations, 1) << "after the passes queued before it";
    ASSERT_FALSE(fakes.cpu->threads.empty());
    EXPECT_NE(fakes.cpu->threads.front(), std::this_thread::get_id());
}

TEST(MetricsSampler, DestroyingTheSamplerDropsRequestsNotYetStarted) {
    ManualScheduler scheduler;
    int answers = 0;
    // Held by the source: destroying the sampler does not wait for the pass under way, which may
    // still read these after the test has returned.
    struct Gate {
        std::atomic<bool> started = false;
        std::atomic<bool> release = false;
    };
    const auto gate = std::make_shared<Gate>();
    std::atomic<bool>& started = gate->started;
    std::atomic<bool>& release = gate->release;
    {
        auto slow = std::make_shared<RecordingSource>(MetricID::cpu, 0, 0);
        // Captures the shared pointer by value, so the gate lives as long as the source does. The
        // first pass spins here and holds up the ones queued after it.
        slow->write = [gate](MetricsSnapshot&) {
            gate->started = true;
            while (!gate->release) {
                std::this_thread::yield();
            }
        };
        MetricsSampler sampler({slow}, scheduler);
        // The source has a zero interval, so none of the five passes would be skipped as not due.
        for (int pass = 0; pass < 5; ++pass) {
            sampler.tick(pass, MetricDemand::cpu, MetricPace::detail,
                         [&](const MetricsSnapshot&) { ++answers; });
        }
        const bool didStart = testsupport::waitUntil([&] { return started.load(); });
        // Opened before the assertion, because a failing ASSERT_TRUE returns from the test at once
        // and would leave the worker spinning.
        release = true;
        ASSERT_TRUE(didStart);
    }
    // Runs only after the sampler is gone, so an answer posted earlier is still counted. Zero is
    // accepted as well, since the running pass may finish too late to answer.
    scheduler.runPosted();
    EXPECT_LE(answers, 1) << "only the pass under way may answer";
}
