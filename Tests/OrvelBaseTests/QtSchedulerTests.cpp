#include "OrvelBase/QtScheduler.h"

#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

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
