#include "OrvelBase/QtScheduler.h"

#include "TestSupport/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace orvel;

// These run on the real event loop; they wait for events, never for fixed times.
TEST(QtScheduler, FiresOnBootTimeClockAndCancelStopsIt) {
    QtScheduler scheduler;
    bool fired = false;
    bool cancelledFired = false;
    const double start = scheduler.monotonicNow();
    auto handle = scheduler.after(0.05, [&] { fired = true; });
    auto cancelled = scheduler.after(0.01, [&] { cancelledFired = true; });
    cancelled.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired; }));
    EXPECT_GE(scheduler.monotonicNow() - start, 0.05);
    EXPECT_FALSE(cancelledFired);
    EXPECT_FALSE(handle.isPending());
}

TEST(QtScheduler, PostFromAnotherThreadRunsOnTheEventLoopThread) {
    QtScheduler scheduler;
    std::thread::id ranOn;
    std::thread worker([&] { scheduler.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtScheduler, CoalescedDeadlinesAlignToTheCoarsestGridTheToleranceAllows) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::nanoseconds earliest;
        std::chrono::nanoseconds tolerance;
        std::chrono::nanoseconds expected;
        const char* what;
    };
    const Case cases[] = {
        {5030ms, 0ms, 5030ms, "no tolerance: as asked"},
        {5030ms + 123ns, 999us, 5030ms + 123ns, "below a millisecond: as asked"},
        {5030ms, -200ms, 5030ms, "a negative tolerance counts as none"},
        {5030ms, 200ms, 5120ms, "200 ms: up to the next multiple of 128 ms"},
        {5070ms, 200ms, 5120ms, "a task due 40 ms later meets it"},
        {5120ms, 200ms, 5120ms, "already on the grid: not moved"},
        {5120ms + 1ns, 200ms, 5248ms, "just past a grid point: the next one"},
        {5121ms, 128ms, 5248ms, "a power of two is its own grid"},
        {5030400us, 1ms, 5031ms, "one millisecond: the next whole millisecond"},
        {29600ms, 2960ms, 30720ms, "a tenth of a 29.6 s sleep: multiples of 2.048 s"},
        {29600ms, 6s, 32768ms, "six seconds: multiples of 4.096 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(coalescedDeadline(c.earliest, c.tolerance).count(), c.expected.count()) << c.what;
    }
}

TEST(QtScheduler, CoalescedDeadlinesStayWithinTheToleranceWindow) {
    using namespace std::chrono_literals;
    // Uptimes from a fresh boot to a year, tolerances from none to an hour and beyond.
    const std::chrono::nanoseconds uptimes[] = {
        0ns, 1ns, 999'999ns, 5030ms + 7ns, 86'399'999ms, std::chrono::hours(24 * 365) + 3ns};
    const std::chrono::nanoseconds tolerances[] = {1ms,
                                                   1ms + 1ns,
                                                   3ms,
                                                   100ms,
                                                   200ms,
                                                   2960ms,
                                                   60s,
                                                   std::chrono::hours(1),
                                                   std::chrono::hours(24 * 365 * 100)};
    for (const auto earliest : uptimes) {
        for (const auto tolerance : tolerances) {
            const auto due = coalescedDeadline(earliest, tolerance);
            EXPECT_GE(due, earliest) << earliest.count() << " " << tolerance.count();
            EXPECT_LE(due, earliest + tolerance) << earliest.count() << " " << tolerance.count();
            EXPECT_EQ(coalescedDeadline(due, tolerance), due) << "aligning is idempotent";
        }
    }
}

// Two tasks whose tolerance brings them to the same grid point share one timer, while a task
// without tolerance in between has its own. Delays are chosen from the clock so that both tasks
// fall in one grid cell with a third of a second to spare for a slow machine.
TEST(QtScheduler, TasksDueCloseTogetherWithToleranceShareOneWakeUp) {
    using namespace std::chrono_literals;
    QtScheduler scheduler;
    const auto toNanoseconds = [](double seconds) {
        return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
    };
    const auto toSeconds = [](std::chrono::nanoseconds ns) {
        return static_cast<double>(ns.count()) / 1e9;
    };
    const std::chrono::nanoseconds tolerance = 1s; // grid of 512 ms
    const auto now = toNanoseconds(scheduler.monotonicNow());
    const auto gridPoint = coalescedDeadline(now + 450ms, tolerance);
    const auto dueA = gridPoint - 420ms;
    const auto dueB = gridPoint - 350ms;
    const auto dueAlone = gridPoint - 380ms;

    std::vector<char> order;
    double firedA = 0;
    double firedB = 0;
    const std::uint64_t before = scheduler.wakeUpCount();
    auto a = scheduler.schedule(toSeconds(dueA - now), toSeconds(tolerance), [&] {
        order.push_back('a');
        firedA = scheduler.monotonicNow();
    });
    auto alone = scheduler.after(toSeconds(dueAlone - now), [&] { order.push_back('c'); });
    auto b = scheduler.schedule(toSeconds(dueB - now), toSeconds(tolerance), [&] {
        order.push_back('b');
        firedB = scheduler.monotonicNow();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector{'c', 'a', 'b'}));
    EXPECT_EQ(scheduler.wakeUpCount() - before, 2U);
    EXPECT_GE(firedA, toSeconds(dueA));
    EXPECT_GE(firedB, toSeconds(dueB));
}

TEST(QtScheduler, CancellingTasksOfASharedWakeUp) {
    using namespace std::chrono_literals;
    QtScheduler scheduler;
    bool keptFired = false;
    bool cancelledFired = false;
    // Both land on the same multiple of 64 ms (a tolerance of 100 ms) unless they straddle one;
    // either way cancelling one must leave the other alone.
    auto cancelled = scheduler.schedule(0.02, 0.1, [&] { cancelledFired = true; });
    auto kept = scheduler.schedule(0.02, 0.1, [&] { keptFired = true; });
    cancelled.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return keptFired; }));
    EXPECT_FALSE(cancelledFired);

    // A wake-up whose every task was cancelled does not happen.
    bool late = false;
    auto gone = scheduler.schedule(0.02, 0.1, [&] { cancelledFired = true; });
    gone.cancel();
    const std::uint64_t before = scheduler.wakeUpCount();
    auto marker = scheduler.after(0.3, [&] { late = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return late; }));
    EXPECT_FALSE(cancelledFired);
    EXPECT_EQ(scheduler.wakeUpCount() - before, 1U);
}

TEST(QtScheduler, ATaskMayCancelAnotherOfTheSameWakeUp) {
    QtScheduler scheduler;
    TaskHandle second;
    bool secondFired = false;
    bool firstFired = false;
    // The same delay and tolerance always give the same deadline only when scheduled at the same
    // instant; the test holds whether or not they share a timer.
    auto first = scheduler.schedule(0.03, 0.2, [&] {
        firstFired = true;
        second.cancel();
    });
    second = scheduler.schedule(0.03, 0.2, [&] { secondFired = true; });
    bool done = false;
    auto marker = scheduler.after(0.5, [&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(firstFired);
    EXPECT_FALSE(secondFired);
}

namespace {
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}
} // namespace

// An idle application keeps dozens of tasks waiting (refreshes, polls, expiries); the event loop
// must not watch one descriptor per task.
TEST(QtScheduler, ManyWaitingTasksShareOneTimer) {
    QtScheduler scheduler;
    bool first = false;
    auto warmUp = scheduler.after(0.001, [&] { first = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return first; }));
    const int before = openDescriptors();
    std::vector<TaskHandle> waiting;
    for (int index = 0; index < 40; ++index) {
        waiting.push_back(scheduler.after(100.0 + index * 7.3, [] {}));
    }
    EXPECT_LE(openDescriptors() - before, 0);
}

// A task scheduled after a later one but due before it runs first: the timer is brought forward,
// and put back for the later one once the earlier has run; cancelling the earliest moves it on.
TEST(QtScheduler, TheTimerFollowsTheEarliestDeadline) {
    QtScheduler scheduler;
    std::vector<char> order;
    auto late = scheduler.after(0.3, [&] { order.push_back('c'); });
    auto cancelled = scheduler.after(0.01, [&] { order.push_back('x'); });
    auto early = scheduler.after(0.05, [&] { order.push_back('a'); });
    auto middle = scheduler.after(0.15, [&] { order.push_back('b'); });
    cancelled.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector{'a', 'b', 'c'}));
}

// Owners that keep a scheduler of their own (a settings view, say) may go before their tasks are
// due; those tasks still run, and one cancelled after its scheduler is gone does not.
TEST(QtScheduler, TasksOutliveTheirScheduler) {
    bool ran = false;
    bool cancelledRan = false;
    TaskHandle kept;
    TaskHandle cancelled;
    {
        QtScheduler scheduler;
        kept = scheduler.after(0.05, [&] { ran = true; });
        cancelled = scheduler.after(0.02, [&] { cancelledRan = true; });
    }
    cancelled.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }));
    EXPECT_FALSE(cancelledRan);
}
