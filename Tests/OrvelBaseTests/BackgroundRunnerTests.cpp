#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/BackgroundThreads.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/QtScheduler.h"

#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <QThreadStorage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Starts each job on a thread of its own that waits for the test to open its gate, so that a
// test decides when work ends relative to what happens on its own thread.
class GatedThreads {
public:
    ~GatedThreads() { finish(); }

    BackgroundExecutor executor() {
        return [this](std::function<void()> job) {
            auto gate = std::make_shared<std::latch>(1);
            m_gates.push_back(gate);
            m_threads.emplace_back([gate, job = std::move(job)] {
                gate->wait();
                job();
            });
        };
    }
    // Lets job `index` (in start order) run and waits until it has returned.
    void release(std::size_t index) {
        m_gates.at(index)->count_down();
        m_threads.at(index).join();
    }
    void finish() {
        for (std::size_t index = 0; index < m_threads.size(); ++index) {
            if (m_threads[index].joinable()) {
                release(index);
            }
        }
    }
    [[nodiscard]] std::size_t started() const { return m_threads.size(); }

private:
    std::vector<std::shared_ptr<std::latch>> m_gates;
    std::vector<std::thread> m_threads;
};

// A manual scheduler that counts what reaches it, in a counter the test keeps, so that a post
// after the scheduler is gone is seen even when it does not crash.
class CountingScheduler final : public Scheduler {
public:
    explicit CountingScheduler(std::atomic<int>& posts)
        : m_posts(posts) {}
    [[nodiscard]] TimeInterval monotonicNow() const override { return m_inner.monotonicNow(); }
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override {
        return m_inner.schedule(delay, tolerance, std::move(work));
    }
    void post(std::function<void()> work) override {
        ++m_posts;
        m_inner.post(std::move(work));
    }
    void runPosted() { m_inner.runPosted(); }

private:
    std::atomic<int>& m_posts;
    ManualScheduler m_inner;
};

} // namespace

TEST(BackgroundRunner, ResultsArriveOnTheSchedulersThreadFromWorkThatRanElsewhere) {
    QtScheduler scheduler;
    BackgroundRunner runner(scheduler);
    std::thread::id workedOn;
    std::thread::id deliveredOn;
    int delivered = 0;
    runner.run(
        [&] {
            workedOn = std::this_thread::get_id();
            return 41;
        },
        [&](int value) {
            deliveredOn = std::this_thread::get_id();
            delivered = value + 1;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered != 0; }));
    EXPECT_EQ(delivered, 42);
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(BackgroundRunner, AnOwnerDestroyedWhileItsWorkRunsGetsNothingAndItsSchedulerIsLeftAlone) {
    std::atomic<int> posts = 0;
    auto scheduler = std::make_unique<CountingScheduler>(posts);
    GatedThreads threads;
    auto sharedInput = std::make_shared<int>(7);
    std::atomic<bool> workRan = false;
    bool delivered = false;
    {
        BackgroundRunner runner(*scheduler, threads.executor());
        // The work holds what it reads; the owner's members are gone by the time it runs.
        runner.run(
            [input = sharedInput, &workRan] {
                workRan = true;
                return *input;
            },
            [&](int) { delivered = true; });
        ASSERT_EQ(threads.started(), 1U);
    }
    // The owner went first, then its scheduler, as at the end of a test or of the application.
    scheduler.reset();
    threads.release(0);
    EXPECT_FALSE(workRan) << "work that had not begun when its owner went still ran";
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(delivered);
}

TEST(BackgroundRunner, WorkUnderWayWhenItsOwnerGoesFinishesWithoutPostingAnything) {
    std::atomic<int> posts = 0;
    CountingScheduler scheduler(posts);
    std::latch working(1);
    std::latch ownerGone(1);
    std::thread worker;
    bool delivered = false;
    {
        BackgroundRunner runner(
            scheduler, [&](std::function<void()> job) { worker = std::thread(std::move(job)); });
        runner.run(
            [&] {
                working.count_down();
                ownerGone.wait();
                return 1;
            },
            [&](int) { delivered = true; });
        working.wait();
    }
    ownerGone.count_down();
    worker.join();
    scheduler.runPosted();
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(delivered);
}

TEST(BackgroundRunner, OnlyTheLatestGenerationIsDelivered) {
    ManualScheduler scheduler;
    GatedThreads threads;
    BackgroundRunner runner(scheduler, threads.executor());
    std::vector<int> delivered;
    auto record = [&](int value) { delivered.push_back(value); };

    runner.runLatest([] { return 1; }, record);
    runner.runLatest([] { return 2; }, record);
    // The newer run ends first, the older one after it: the older result must not win.
    threads.release(1);
    scheduler.runPosted();
    threads.release(0);
    scheduler.runPosted();
    EXPECT_EQ(delivered, std::vector<int>{2});

    // A result already queued on the scheduler is dropped as well when a newer run starts.
    delivered.clear();
    runner.run([] { return 3; }, record);
    threads.release(2);
    runner.supersede();
    scheduler.runPosted();
    EXPECT_TRUE(delivered.empty());

    // Plain runs of one generation are all delivered, in the order they end.
    runner.run([] { return 4; }, record);
    runner.run([] { return 5; }, record);
    threads.release(4);
    threads.release(3);
    scheduler.runPosted();
    EXPECT_EQ(delivered, (std::vector<int>{5, 4}));
}

TEST(BackgroundRunner, WorkSeesItsTicketLapseAndCanHandBackMoreThanOnce) {
    ManualScheduler scheduler;
    GatedThreads threads;
    BackgroundRunner runner(scheduler, threads.executor());
    std::vector<int> progress;
    bool sawLapse = false;
    std::latch superseded(1);
    runner.run(
        [&](const BackgroundTicket& ticket) {
            ticket.deliver([&] { progress.push_back(1); });
            superseded.wait();
            sawLapse = !ticket.isCurrent();
            ticket.deliver([&] { progress.push_back(2); });
        },
        [&] { progress.push_back(3); });
    std::thread opener([&] { threads.release(0); });
    // The first hand-over is on the scheduler before the run is superseded.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return !progress.empty();
    }));
    runner.supersede();
    superseded.count_down();
    opener.join();
    scheduler.runPosted();
    EXPECT_TRUE(sawLapse);
    EXPECT_EQ(progress, std::vector<int>{1});
}

TEST(BackgroundRunner, MoveOnlyResultsAndVoidWork) {
    ManualScheduler scheduler;
    BackgroundRunner runner(scheduler, [](std::function<void()> job) { job(); });
    std::unique_ptr<int> received;
    bool voidDelivered = false;
    runner.run([] { return std::make_unique<int>(9); },
               [&](std::unique_ptr<int> value) { received = std::move(value); });
    runner.run([] {}, [&] { voidDelivered = true; });
    EXPECT_EQ(received, nullptr) << "delivered before the scheduler ran";
    scheduler.runPosted();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(*received, 9);
    EXPECT_TRUE(voidDelivered);
}

TEST(SerialBackgroundExecutor, RunsJobsOneAtATimeInOrderAndOutlivesItsHolder) {
    GatedThreads threads;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    auto job = [&](int value) {
        return [&, value] {
            const int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            order.push_back(value);
            --running;
        };
    };
    {
        BackgroundExecutor serial = serialBackgroundExecutor(threads.executor());
        serial(job(1));
        serial(job(2));
        serial(job(3));
        // One draining job on the base for all three.
        EXPECT_EQ(threads.started(), 1U);
    }
    threads.release(0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mostAtOnce, 1);

    // The pool as base: a later job after the lane ran dry starts a new drain.
    std::atomic<int> sum = 0;
    BackgroundExecutor pooled = serialBackgroundExecutor();
    for (int value = 1; value <= 20; ++value) {
        pooled([&sum, value] { sum += value; });
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return sum == 210; }));
}

// Work that lasts (a recording) must never hold back other lasting work, however many run.
TEST(LongRunningPool, EveryJobRunsAtOnceBeyondTheShortJobsPoolsSize) {
    const int jobs = backgroundThreads().maxThreadCount() + 2;
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    int finished = 0;
    int metTheOthers = 0;
    for (int job = 0; job < jobs; ++job) {
        longRunningPool()([&] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == jobs; })) {
                ++metTheOthers;
            }
            ++finished;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(40), [&] { return finished == jobs; }));
    EXPECT_EQ(metTheOthers, jobs);
}

namespace {

// Stands for what Qt keeps for each thread (its font engines): released when the thread ends.
struct ThreadLocalCache {
    std::atomic<int>* released;
    ~ThreadLocalCache() { released->fetch_add(1); }
};

} // namespace

// What a job leaves in its thread's own storage is released once the jobs are done, not whenever
// a pooled thread would expire; jobs given together all run.
TEST(ExpiringThreads, WhatAJobLeavesInItsThreadsStorageGoesWhenTheJobsAreDone) {
    static QThreadStorage<ThreadLocalCache*> storage;
    std::atomic<int> made = 0;
    std::atomic<int> released = 0;
    std::atomic<int> ran = 0;
    constexpr int jobs = 3;
    for (int job = 0; job < jobs; ++job) {
        expiringThreads()([&] {
            if (!storage.hasLocalData()) {
                storage.setLocalData(new ThreadLocalCache{&released});
                made.fetch_add(1);
            }
            ran.fetch_add(1);
        });
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load() == jobs; }));
    // However the jobs shared the threads, every thread they ran on has ended.
    EXPECT_TRUE(testsupport::waitUntil([&] { return released.load() == made.load(); }))
        << released.load() << " of " << made.load();
}
