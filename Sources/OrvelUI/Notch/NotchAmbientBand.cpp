/*
 * Ranks the claims on the band by returning at the first one that holds, with no state kept
 * between calls.
 */
#include "OrvelUI/Notch/NotchAmbientBand.h"

namespace orvel {

std::optional<NotchState> ambientBand(const AmbientBandInputs& inputs) {
    switch (inputs.meetingBand) {
    case MeetingBanner::live:
        return NotchState::live;
    case MeetingBanner::hint:
        return NotchState::hint;
    case MeetingBanner::none:
        break;
    }
    if (inputs.hasWinningEvent) {
        return std::nullopt;
    }
    if (inputs.hasActivity) {
        return NotchState::activity;
    }
    // Only a leftover band is sent to calm; an expanded notch gets no request, so losing its band
    // does not close it.
    switch (inputs.state) {
    case NotchState::hint:
    case NotchState::live:
    case NotchState::activity:
        return NotchState::calm;
    case NotchState::calm:
    case NotchState::expanded:
        break;
    }
    return std::nullopt;
}

// Both bounds are exclusive: 43,199 seconds left counts, while 43,200 and 0 do not.
bool isWithinCalmCountdownWindow(const CountdownState& countdown) {
    return countdown.kind != CountdownState::Kind::idle && countdown.remaining > 0 &&
           countdown.remaining < notchCalmCountdownWindow;
}

bool hasCalmContent(const std::optional<CountdownState>& countdown, bool hasGlyphs) {
    return (countdown && isWithinCalmCountdownWindow(*countdown)) || hasGlyphs;
}

} // namespace orvel
