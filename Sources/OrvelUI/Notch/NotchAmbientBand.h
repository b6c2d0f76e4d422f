#pragma once

// Which ambient band the notch shows while it is not expanded, decided from values alone: the
// meeting's band first, then a module's event, then the newest activity, otherwise calm.

#include "NotchKit/NotchTypes.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingBand.h"

#include <optional>

namespace orvel {

// The meeting band's window before a start, the calm countdown's window and the age at which an
// activity is dropped.
inline constexpr TimeInterval notchHintThreshold = 300;
inline constexpr TimeInterval notchCalmCountdownWindow = 43'200;
inline constexpr TimeInterval notchActivityAgeLimit = 600;

struct AmbientBandInputs {
    MeetingBanner meetingBand = MeetingBanner::none;
    // A module's event owns the hint band (it is presented and withdrawn on its own).
    bool hasWinningEvent = false;
    bool hasActivity = false;
    NotchState state = NotchState::calm;

    friend bool operator==(const AmbientBandInputs&, const AmbientBandInputs&) = default;
};

// The state to ask of the controller, or none to leave the state as it is. The meeting band
// always asks for its state (the controller keeps an expanded notch open); without one, a
// module's event is left alone, an activity shows, and a band nobody holds any more returns to
// calm.
[[nodiscard]] std::optional<NotchState> ambientBand(const AmbientBandInputs& inputs);

// Whether a countdown is one the calm notch shows: to a meeting, or to a running meeting's end,
// less than half a day away (strictly).
[[nodiscard]] bool isWithinCalmCountdownWindow(const CountdownState& countdown);

// Whether the calm notch has something to show: a countdown to a meeting less than half a day
// away (strictly), or a module glyph on either side.
[[nodiscard]] bool hasCalmContent(const std::optional<CountdownState>& countdown, bool hasGlyphs);

} // namespace orvel
