/*
 * Drives the debouncer and the throttler on a clock moved by hand, so delays are exact and no test
 * waits in real time. Debounced actions run inside advance(), while the throttler runs its action
 * inside an accepted request(). SingleFlight needs no clock: its tests keep the completion
 * callback and call it when the work should end.
 */
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/RateControl.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(Debouncer, BurstRunsOnceAfterDelayFromFirstRequest) {
    ManualScheduler scheduler;
    std::vector<double> runs;
    Debouncer debouncer(scheduler, 0.4, [&] { runs.push_back(scheduler.monotonicNow()); });

    debouncer.request();
    scheduler.advance(0.1);
    debouncer.request();
    // The clock now reads 0.39. Had the second request restarted the delay, the run would come at
    // 0.5 instead of 0.4.
    scheduler.advance(0.29);
    EXPECT_TRUE(runs.empty());
    scheduler.advance(0.01);
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_NEAR(runs[0], 0.4, 1e-9);
    EXPECT_FALSE(debouncer.isPending());
}

TEST(Debouncer, RequestDuringActionStartsNewBurst) {
    ManualScheduler scheduler;
    int runs = 0;
    // The action needs the debouncer it is passed to, so it goes through a pointer that is set
    // before the first request.
    Debouncer* self = nullptr;
    Debouncer debouncer(scheduler, 1, [&] {
        if (++runs == 1) {
            self->request();
        }
    });
    self = &debouncer;
    debouncer.request();
    scheduler.advance(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(debouncer.isPending());
    scheduler.advance(1);
    EXPECT_EQ(runs, 2);
}

TEST(Debouncer, DestructionCancelsPendingRun) {
    ManualScheduler scheduler;
    int runs = 0;
    {
        Debouncer debouncer(scheduler, 1, [&] { ++runs; });
        debouncer.request();
    }
    scheduler.advance(5);
    EXPECT_EQ(runs, 0);
}

TEST(Throttler, DropsRequestsInsideInterval) {
    ManualScheduler scheduler;
    int runs = 0;
    Throttler throttler(scheduler, 2, [&] { ++runs; });
    EXPECT_TRUE(throttler.request());
    scheduler.advance(1.9);
    EXPECT_FALSE(throttler.request());
    // Exactly 2 s after the accepted request is outside the interval, and the refused one at 1.9
    // did not extend it.
    scheduler.advance(0.1);
    EXPECT_TRUE(throttler.request());
    EXPECT_EQ(runs, 2);
}

TEST(SingleFlight, ConcurrentCallersShareOneResult) {
    SingleFlight<int> flight;
    int starts = 0;
    std::function<void(int)> finish;
    const auto work = [&](std::function<void(int)> done) {
        ++starts;
        finish = std::move(done);
    };
    std::vector<int> results;
    EXPECT_TRUE(flight.run(work, [&](const int& value) { results.push_back(value); }));
    // The factor of ten tells the callers apart: both receive 7, in the order they joined.
    EXPECT_FALSE(flight.run(work, [&](const int& value) { results.push_back(value * 10); }));
    EXPECT_EQ(starts, 1);
    finish(7);
    EXPECT_EQ(results, (std::vector<int>{7, 70}));
    EXPECT_FALSE(flight.isInFlight());

    // A later call starts fresh work.
    EXPECT_TRUE(flight.run(work, [&](const int& value) { results.push_back(value); }));
    EXPECT_EQ(starts, 2);
}

TEST(SingleFlight, CancelledWorkDeliversNothing) {
    SingleFlight<int> flight;
    std::function<void(int)> finish;
    int calls = 0;
    flight.run([&](std::function<void(int)> done) { finish = std::move(done); },
               [&](const int&) { ++calls; });
    flight.cancel();
    // The work still reports after the cancellation, and its late result must reach nobody.
    finish(1);
    EXPECT_EQ(calls, 0);
}
