// Which ambient band the notch asks for, from the meeting band, a module's event, the newest
// activity and the state it is in, and when the calm notch has something to show.

#include "OrvelUI/Notch/NotchAmbientBand.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const char* name(std::optional<NotchState> state) {
    if (!state) {
        return "unchanged";
    }
    switch (*state) {
    case NotchState::calm:
        return "calm";
    case NotchState::hint:
        return "hint";
    case NotchState::live:
        return "live";
    case NotchState::activity:
        return "activity";
    case NotchState::expanded:
        return "expanded";
    }
    return "?";
}

TEST(NotchAmbientBand, TheMeetingThenTheEventThenTheActivityThenCalm) {
    using S = NotchState;
    using B = MeetingBanner;
    constexpr std::optional<NotchState> unchanged;
    const struct {
        AmbientBandInputs inputs;
        std::optional<NotchState> expected;
    } cases[] = {
        // The meeting band asks for its state whatever else is there; the controller keeps an
        // expanded notch open by itself.
        {{B::hint, false, false, S::calm}, S::hint},
        {{B::hint, true, true, S::activity}, S::hint},
        {{B::live, false, false, S::hint}, S::live},
        {{B::live, true, true, S::calm}, S::live},
        {{B::hint, false, false, S::expanded}, S::hint},
        // Without one, a module's event keeps the hint band it was presented in, and an activity
        // does not push it aside.
        {{B::none, true, false, S::hint}, unchanged},
        {{B::none, true, true, S::hint}, unchanged},
        {{B::none, true, false, S::live}, unchanged},
        // The newest activity shows when nothing goes before it, also right after a meeting band.
        {{B::none, false, true, S::calm}, S::activity},
        {{B::none, false, true, S::hint}, S::activity},
        {{B::none, false, true, S::activity}, S::activity},
        // A band nobody holds any more returns to calm.
        {{B::none, false, false, S::hint}, S::calm},
        {{B::none, false, false, S::live}, S::calm},
        {{B::none, false, false, S::activity}, S::calm},
        // Calm and open stay as they are.
        {{B::none, false, false, S::calm}, unchanged},
        {{B::none, false, false, S::expanded}, unchanged},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ambientBand(each.inputs), each.expected)
            << "band " << int(each.inputs.meetingBand) << ", event " << each.inputs.hasWinningEvent
            << ", activity " << each.inputs.hasActivity << ", from " << name(each.inputs.state)
            << ": " << name(ambientBand(each.inputs)) << " instead of " << name(each.expected);
    }
}

TEST(NotchAmbientBand, CalmContentIsACountdownInsideHalfADayOrAGlyph) {
    using K = CountdownState::Kind;
    const struct {
        std::optional<CountdownState> countdown;
        bool hasGlyphs;
        bool expected;
    } cases[] = {
        {CountdownState{K::upcoming, 43'199}, false, true},
        {CountdownState{K::upcoming, 43'200}, false, false},
        {CountdownState{K::upcoming, 43'200}, true, true},
        {CountdownState{K::imminent, 30}, false, true},
        {CountdownState{K::inProgress, 600}, false, true},
        {CountdownState{K::upcoming, 0}, false, false},
        {CountdownState{K::idle, 100}, false, false},
        {std::nullopt, false, false},
        {std::nullopt, true, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(hasCalmContent(each.countdown, each.hasGlyphs), each.expected)
            << (each.countdown ? each.countdown->remaining : -1) << " " << each.hasGlyphs;
    }
}

} // namespace
