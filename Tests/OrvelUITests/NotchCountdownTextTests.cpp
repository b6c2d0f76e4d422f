/*
 * Pins the text shown for a countdown from the seconds that remain, chiefly at the values where
 * its format changes. Each case goes straight through notchCountdownText, with no clock or notch
 * involved.
 */
#include "OrvelUI/Notch/NotchCountdownText.h"

#include <gtest/gtest.h>

using namespace orvel;

// The interface language's units are checked with the other notch texts, in both languages.
TEST(NotchCountdownTextTest, FormatsByTheSizeOfWhatRemains) {
    // Seconds are rounded before the format is chosen: 3599.4 stays 59:59, while 3599.5 becomes
    // 3600 and reads 1:00 as hours and minutes. From ten hours on, whole units are cut off, not
    // rounded, so 172799 seconds, about 47.99 hours, gives 47.
    const std::pair<CountdownState, QString> cases[] = {
        {CountdownState::idle(), QStringLiteral("—")},
        {CountdownState::upcoming(0), QStringLiteral("—")},
        {CountdownState::inProgress(-5), QStringLiteral("—")},
        {CountdownState::imminent(0.4), QStringLiteral("0:00")},
        {CountdownState::imminent(0.5), QStringLiteral("0:01")},
        {CountdownState::imminent(59.4), QStringLiteral("0:59")},
        {CountdownState::imminent(59.5), QStringLiteral("1:00")},
        {CountdownState::upcoming(3599), QStringLiteral("59:59")},
        {CountdownState::upcoming(3599.4), QStringLiteral("59:59")},
        {CountdownState::upcoming(3599.5), QStringLiteral("1:00")},
        {CountdownState::upcoming(3600), QStringLiteral("1:00")},
        {CountdownState::inProgress(35'999), QStringLiteral("9:59")},
        {CountdownState::inProgress(35'999.4), QStringLiteral("9:59")},
        {CountdownState::upcoming(35'999.5), QStringLiteral("10sa")},
        {CountdownState::upcoming(36'000), QStringLiteral("10sa")},
        {CountdownState::upcoming(172'799), QStringLiteral("47sa")},
        {CountdownState::upcoming(172'800), QStringLiteral("2g")},
        {CountdownState::upcoming(259'199), QStringLiteral("2g")},
    };
    // The seconds are printed on failure because texts such as 1:00 occur in several rows.
    for (const auto& [state, expected] : cases) {
        EXPECT_EQ(notchCountdownText(state), expected) << state.remaining;
    }
}

TEST(NotchCountdownTextTest, NotANumberCountsAsNothingLeft) {
    // NaN compares false with every number, so a plain "zero or less" test would let it through.
    EXPECT_EQ(notchCountdownText(CountdownState::upcoming(std::nan(""))), QStringLiteral("—"));
}
