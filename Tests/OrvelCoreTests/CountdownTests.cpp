/*
 * Checks the countdown to a meeting as pure functions of the times passed in, without reading a
 * clock. countdownState classifies a moment against a meeting and a threshold, tickGranularity
 * picks the update rate from the remaining seconds, and nextBoundary gives the moment of the next
 * tick at that rate.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/Countdown.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

TEST(Countdown, StateAroundAMeeting) {
    const auto event = meeting("m", "2026-03-02T10:00:00", "2026-03-02T10:30:00");
    struct Case {
        const char* now;
        TimeInterval threshold;
        CountdownState expected;
    };
    // Remaining time runs to the start, then to the end once the meeting has begun. With a
    // threshold of 600, exactly 600 seconds left is imminent and 600.5 is still upcoming; a
    // threshold of zero or less turns imminence off. The start belongs to the meeting, the end
    // does not.
    const Case cases[] = {
        {"2026-03-02T09:59:00", 600, CountdownState::imminent(60)},
        {"2026-03-02T09:50:00", 600, CountdownState::imminent(600)},
        {"2026-03-02T09:49:59.500", 600, CountdownState::upcoming(600.5)},
        {"2026-03-02T09:59:00", 0, CountdownState::upcoming(60)},
        {"2026-03-02T09:59:00", -10, CountdownState::upcoming(60)},
        {"2026-03-02T10:00:00", 600, CountdownState::inProgress(1800)},
        {"2026-03-02T10:30:00", 600, CountdownState::idle()},
        {"2026-03-02T11:00:00", 600, CountdownState::idle()},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(countdownState(event, at(item.now), item.threshold), item.expected) << item.now;
    }
    EXPECT_EQ(countdownState(std::nullopt, at("2026-03-02T09:00:00"), 600), CountdownState::idle());
}

TEST(Countdown, DerivedValuesAndEquality) {
    EXPECT_EQ(CountdownState::imminent(5).remainingSeconds(), 5.0);
    EXPECT_EQ(CountdownState::idle().remainingSeconds(), std::nullopt);
    EXPECT_TRUE(CountdownState::imminent(5).isImminent());
    EXPECT_FALSE(CountdownState::upcoming(5).isImminent());
    EXPECT_NE(CountdownState::imminent(5), CountdownState::upcoming(5));
    EXPECT_NE(CountdownState::imminent(5), CountdownState::imminent(6));
    // 0.0 and -0.0 compare equal, so equal states must also hash equally.
    EXPECT_EQ(qHash(CountdownState::inProgress(0.0)), qHash(CountdownState::inProgress(-0.0)));
}

TEST(Countdown, TickGranularity) {
    struct Case {
        TimeInterval remaining;
        TimeInterval threshold;
        TickGranularity expected;
    };
    // The threshold is inclusive here as well: 60 ticks by the second and 60.001 by the minute.
    // With nothing left there is no tick.
    const Case cases[] = {
        {60, 60, TickGranularity::second},   {60.001, 60, TickGranularity::minute},
        {5, 0, TickGranularity::minute},     {0, 60, TickGranularity::none},
        {-3, 60, TickGranularity::none},     {0.5, 60, TickGranularity::second},
        {3600, 60, TickGranularity::minute},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(tickGranularity(item.remaining, item.threshold), item.expected)
            << item.remaining << " / " << item.threshold;
    }
}

TEST(Countdown, NextBoundary) {
    // The result is strictly later than the input, so 12:01:00 moves on to 12:01:01 rather than
    // staying put. For 23:59:30 on the last day of 1969, -30 seconds floors to minute -1 and the
    // next boundary is 0; rounding toward zero would give 00:01:00.
    EXPECT_EQ(nextBoundary(at("2026-03-02T12:00:59.200"), TickGranularity::second),
              at("2026-03-02T12:01:00"));
    EXPECT_EQ(nextBoundary(at("2026-03-02T12:01:00"), TickGranularity::second),
              at("2026-03-02T12:01:01"));
    EXPECT_EQ(nextBoundary(at("2026-03-02T12:01:00"), TickGranularity::minute),
              at("2026-03-02T12:02:00"));
    EXPECT_EQ(nextBoundary(at("2026-03-02T12:01:59.999"), TickGranularity::minute),
              at("2026-03-02T12:02:00"));
    EXPECT_EQ(nextBoundary(at("2026-03-02T12:01:00"), TickGranularity::none), std::nullopt);
    // Before 1970 the floor still rounds toward the past.
    EXPECT_EQ(nextBoundary(at("1969-12-31T23:59:30"), TickGranularity::minute),
              at("1970-01-01T00:00:00"));
}
