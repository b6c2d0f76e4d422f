/*
 * Checks the overlay's countdown text and the short delay before the overlay is armed. The arming
 * runs on a manual scheduler, so time passes only when a test advances it and every wait can be
 * checked exactly, without sleeping.
 */
#include "OverlayKit/OverlayArming.h"

#include "OrvelBase/ManualScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

TEST(OverlayCountdownText, FormatsTheDistanceToTheStart) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The sign is dropped and the value rounded to whole seconds, halves upwards: -59.5 becomes 60
    // and reads 1:00. Hours appear only from 3600 rounded seconds on, so -3599.4 gives 59:59 and
    // -3599.5 gives 1:00:00.
    const Case cases[] = {
        {-125.4, "2:05"},    {-59.5, "1:00"},        {-0.4, "0:00"},      {0, "0:00"},
        {-3599.4, "59:59"},  {-3599.5, "1:00:00"},   {-10000, "2:46:40"}, {90, "1:30"},
        {0.5, "0:01"},       {-0.5, "0:01"},         {59.4, "0:59"},      {3600, "1:00:00"},
        {36000, "10:00:00"}, {-86399.6, "24:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlayCountdownText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(OverlayCountdownText, NeverFailsOnValuesADateDifferenceCannotGive) {
    EXPECT_EQ(overlayCountdownText(std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("0:00"));
    EXPECT_FALSE(overlayCountdownText(std::numeric_limits<double>::infinity()).isEmpty());
}

namespace {

struct ArmingProbe {
    ManualScheduler scheduler;
    int changes = 0;
};

} // namespace

TEST(OverlayArming, StepsThroughTwentyFourWaitsAndArmsAfterTheTwentyFifth) {
    ArmingProbe probe;
    // A delay of 1.2 s makes waits of 1.2 / 24 = 0.05 s. The first wait ends at progress 0 and
    // each later one adds 1/24, so arming comes after 25 waits, at 1.25 s.
    OverlayArming arming(probe.scheduler, 1.2, [&] { ++probe.changes; });
    EXPECT_FALSE(arming.isArmed());
    EXPECT_EQ(arming.progress(), 0);

    probe.scheduler.advance(0.05);
    EXPECT_EQ(arming.progress(), 0);
    EXPECT_FALSE(arming.isArmed());
    probe.scheduler.advance(0.05);
    EXPECT_DOUBLE_EQ(arming.progress(), 1.0 / 24);

    // Stops just short of 1.2 s, when 23 waits are over; the next tiny step crosses the end of the
    // 24th.
    probe.scheduler.advance(1.1 - 1e-6);
    EXPECT_DOUBLE_EQ(arming.progress(), 22.0 / 24);
    probe.scheduler.advance(2e-6);
    EXPECT_DOUBLE_EQ(arming.progress(), 23.0 / 24);
    EXPECT_FALSE(arming.isArmed());

    probe.scheduler.advance(0.05);
    EXPECT_EQ(arming.progress(), 1);
    EXPECT_TRUE(arming.isArmed());
    EXPECT_EQ(probe.changes, 25);
    EXPECT_EQ(probe.scheduler.pendingCount(), 0U);
}

TEST(OverlayArming, WaitsWithoutToleranceAndWithoutDrift) {
    ArmingProbe probe;
    OverlayArming arming(probe.scheduler, 2.4, {});
    for (int step = 1; step <= 25; ++step) {
        const auto pending = probe.scheduler.pendingTasks();
        ASSERT_EQ(pending.size(), 1U);
        // Here a wait lasts 2.4 / 24 = 0.1 s. Deadlines are compared with multiples of that from
        // the start, so small errors cannot add up unnoticed.
        EXPECT_NEAR(pending.front().deadline, 0.1 * step, 1e-9);
        EXPECT_EQ(pending.front().tolerance, 0);
        probe.scheduler.advanceToNext();
    }
    EXPECT_TRUE(arming.isArmed());
}

TEST(OverlayArming, ArmsAtOnceWithoutAPositiveDelay) {
    for (const double delay : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        ArmingProbe probe;
        OverlayArming arming(probe.scheduler, delay, [&] { ++probe.changes; });
        EXPECT_TRUE(arming.isArmed()) << delay;
        EXPECT_EQ(arming.progress(), 1) << delay;
        EXPECT_EQ(probe.scheduler.pendingCount(), 0U) << delay;
        // The state is already final after construction, so the callback is not called.
        EXPECT_EQ(probe.changes, 0) << delay;
    }
}

TEST(OverlayArming, CancelledOrDestroyedArmingChangesNothingMore) {
    ArmingProbe probe;
    {
        OverlayArming arming(probe.scheduler, 1.2, [&] { ++probe.changes; });
        probe.scheduler.advance(0.1);
        arming.cancel();
        probe.scheduler.advance(5);
        EXPECT_FALSE(arming.isArmed());
        EXPECT_DOUBLE_EQ(arming.progress(), 1.0 / 24);
    }
    {
        OverlayArming arming(probe.scheduler, 1.2, [&] { ++probe.changes; });
    }
    probe.scheduler.advance(5);
    // Both changes come from the first arming, which had 0.1 s, or two waits, before it was
    // cancelled. The second was destroyed before its first wait ended and adds none.
    EXPECT_EQ(probe.changes, 2);
}
