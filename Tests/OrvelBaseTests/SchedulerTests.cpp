/*
 * Fixes the rules of the virtual-time scheduler: tasks and posted work run only inside advance(),
 * in order of deadline and then of scheduling. A task from after() or schedule() lives as long as
 * its TaskHandle, so the tests keep handles in variables even when they never read them. Posted
 * work has no handle.
 */
#include "OrvelBase/ManualScheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace orvel;

TEST(ManualScheduler, RunsTasksInDeadlineOrderThenSchedulingOrder) {
    ManualScheduler scheduler;
    std::vector<int> order;
    auto late = scheduler.after(5, [&] { order.push_back(3); });
    auto early = scheduler.after(1, [&] { order.push_back(1); });
    auto tie = scheduler.after(1, [&] { order.push_back(2); });

    scheduler.advance(0.999);
    EXPECT_TRUE(order.empty());
    scheduler.advance(0.001);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    scheduler.advance(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(scheduler.monotonicNow(), 11);
}

TEST(ManualScheduler, DestroyingOrReassigningTheHandleCancels) {
    ManualScheduler scheduler;
    int runs = 0;
    {
        auto handle = scheduler.after(1, [&] { ++runs; });
        EXPECT_TRUE(handle.isPending());
    }
    // Each task adds a different amount, so a total of 100 proves that only the replacement ran.
    TaskHandle replaced = scheduler.after(1, [&] { runs += 10; });
    replaced = scheduler.after(2, [&] { runs += 100; });
    scheduler.advance(5);
    EXPECT_EQ(runs, 100);
    EXPECT_FALSE(replaced.isPending());
    // A task that has run is neither pending nor cancelled.
    EXPECT_FALSE(replaced.isCancelled());
}

TEST(ManualScheduler, TaskCanRescheduleItselfThroughItsOwnHandle) {
    ManualScheduler scheduler;
    std::vector<double> fired;
    TaskHandle handle;
    // A std::function can be captured and scheduled again by its own body. Each round overwrites
    // the handle of the task that is still running.
    std::function<void()> loop = [&] {
        fired.push_back(scheduler.monotonicNow());
        if (fired.size() < 3) {
            handle = scheduler.after(2, loop);
        }
    };
    handle = scheduler.after(2, loop);
    // One advance also runs tasks scheduled on the way, and the clock shows each one's own
    // deadline: 2, 4 and 6, not 100.
    scheduler.advance(100);
    EXPECT_EQ(fired, (std::vector<double>{2, 4, 6}));
}

TEST(ManualScheduler, RecordsToleranceAndSanitizesOddDelays) {
    ManualScheduler scheduler(100);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int runs = 0;
    auto a = scheduler.schedule(30, 3, [&] { ++runs; });
    // NaN and negative delays count as zero, so both tasks are due at the starting time of 100.
    auto b = scheduler.schedule(nan, nan, [&] { ++runs; });
    auto c = scheduler.schedule(-4, -1, [&] { ++runs; });
    auto never = scheduler.schedule(inf, 0, [&] { runs += 100; });

    const auto pending = scheduler.pendingTasks();
    // The list is sorted by deadline and leaves out the infinite task, although its handle still
    // reports it as pending.
    ASSERT_EQ(pending.size(), 3U);
    EXPECT_DOUBLE_EQ(pending[0].deadline, 100);
    EXPECT_DOUBLE_EQ(pending[0].tolerance, 0);
    EXPECT_DOUBLE_EQ(pending[2].deadline, 130);
    EXPECT_DOUBLE_EQ(pending[2].tolerance, 3);

    scheduler.advance(inf);
    scheduler.advance(nan);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(never.isPending());
}

TEST(ManualScheduler, PostedWorkRunsOnAdvance) {
    ManualScheduler scheduler;
    int runs = 0;
    scheduler.post([&] {
        ++runs;
        scheduler.post([&] { ++runs; });
    });
    EXPECT_EQ(runs, 0);
    // Advancing by zero is enough, and work posted by posted work runs in the same call.
    scheduler.advance(0);
    EXPECT_EQ(runs, 2);
}

TEST(ManualScheduler, CancelInsideRunningTaskIsHarmless) {
    ManualScheduler scheduler;
    TaskHandle handle;
    int runs = 0;
    handle = scheduler.after(1, [&] {
        ++runs;
        handle.cancel();
        handle = TaskHandle();
    });
    scheduler.advance(2);
    EXPECT_EQ(runs, 1);
}
