/*
 * Derives what a countdown shows at a given instant and when that can next change. countdownState
 * sorts a meeting into a state with its remaining seconds, tickGranularity picks a tick size from
 * remaining seconds, and nextBoundary turns that size into a date. The functions keep no state
 * between calls.
 */
#include "OrvelCore/Countdown.h"

#include "OrvelCore/Hashing.h"

#include <cmath>

namespace orvel {

std::size_t qHash(const CountdownState& state, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<int>(state.kind));
    // Equality ignores `remaining` for idle, so the hash must leave it out too, or equal states
    // would hash differently.
    return state.kind == CountdownState::Kind::idle ? seed : hashing::real(seed, state.remaining);
}

CountdownState countdownState(const std::optional<MeetingEvent>& event, Date now,
                              TimeInterval imminentThreshold) {
    // Written so that every comparison with a NaN falls through to idle.
    if (!event || !(now < event->end)) {
        return CountdownState::idle();
    }
    if (event->start <= now) {
        return CountdownState::inProgress(event->end - now);
    }
    // Reached with start <= now false, so this fails just when the start is not a number.
    if (!(event->start > now)) {
        return CountdownState::idle();
    }
    const TimeInterval remaining = event->start - now;
    if (remaining <= imminentThreshold) {
        return CountdownState::imminent(remaining);
    }
    return CountdownState::upcoming(remaining);
}

TickGranularity tickGranularity(TimeInterval remaining, TimeInterval secondsThreshold) {
    if (!(remaining > 0)) {
        return TickGranularity::none;
    }
    if (secondsThreshold > 0 && remaining <= secondsThreshold) {
        return TickGranularity::second;
    }
    return TickGranularity::minute;
}

std::optional<Date> nextBoundary(Date date, TickGranularity granularity) {
    const double unixTime = date.unixTime();
    double boundary = 0;
    switch (granularity) {
    case TickGranularity::second:
        boundary = 1 + std::floor(unixTime);
        break;
    case TickGranularity::minute:
        // 125 gives 60 + 60 * 2 = 180; exactly 120 also gives 180, strictly later.
        boundary = 60 + 60 * std::floor(unixTime / 60);
        break;
    case TickGranularity::none:
        return std::nullopt;
    }
    // Beyond 2^53 seconds whole seconds are no longer apart; a "boundary" that is not later than
    // the date would make a ticker spin.
    if (!std::isfinite(boundary) || !(boundary > unixTime)) {
        return std::nullopt;
    }
    return Date::fromUnix(boundary);
}

} // namespace orvel
