#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <cstddef>
#include <optional>

namespace orvel {

// What the countdown shows about the followed meeting at one instant.
struct CountdownState {
    enum class Kind { upcoming, imminent, inProgress, idle };

    Kind kind = Kind::idle;
    // Seconds until the start (upcoming, imminent) or the end (inProgress); 0 for idle.
    TimeInterval remaining = 0;

    static constexpr CountdownState upcoming(TimeInterval remaining) {
        return {Kind::upcoming, remaining};
    }
    static constexpr CountdownState imminent(TimeInterval remaining) {
        return {Kind::imminent, remaining};
    }
    static constexpr CountdownState inProgress(TimeInterval remaining) {
        return {Kind::inProgress, remaining};
    }
    static constexpr CountdownState idle() { return {Kind::idle, 0}; }

    [[nodiscard]] std::optional<TimeInterval> remainingSeconds() const {
        if (kind == Kind::idle) {
            return std::nullopt;
        }
        return remaining;
    }
    [[nodiscard]] bool isImminent() const { return kind == Kind::imminent; }

    friend bool operator==(const CountdownState& lhs, const CountdownState& rhs) {
        return lhs.kind == rhs.kind && (lhs.kind == Kind::idle || lhs.remaining == rhs.remaining);
    }
};

std::size_t qHash(const CountdownState& state, std::size_t seed = 0);

// How often the countdown's text can change.
enum class TickGranularity { second, minute, none };

// Idle without a meeting, at or after its end, or when an instant is not a number. A meeting at
// most `imminentThreshold` seconds away (inclusive) is imminent.
[[nodiscard]] CountdownState countdownState(const std::optional<MeetingEvent>& event, Date now,
                                            TimeInterval imminentThreshold);

// none when nothing remains (or not a number); second within the threshold (inclusive, only when
// the threshold is positive); minute otherwise.
[[nodiscard]] TickGranularity tickGranularity(TimeInterval remaining,
                                              TimeInterval secondsThreshold);

// The next whole second or whole minute (on the Unix time line) strictly after `date`; no date
// for `none`, and none where no later boundary can be represented (an instant that is not finite
// or too large for whole seconds).
[[nodiscard]] std::optional<Date> nextBoundary(Date date, TickGranularity granularity);

} // namespace orvel

template <> struct std::hash<orvel::CountdownState> {
    std::size_t operator()(const orvel::CountdownState& value) const { return orvel::qHash(value); }
};
