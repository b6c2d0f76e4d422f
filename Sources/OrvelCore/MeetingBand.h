#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Countdown.h"

#include <QString>

#include <cstdint>

namespace orvel {

// Which meeting band the notch shows.
enum class MeetingBanner { none, hint, live };

// The hint band within `hintThreshold` seconds before a start (inclusive) and while a meeting
// runs; the live band instead while it runs and a camera or microphone is in use.
[[nodiscard]] MeetingBanner meetingBanner(const CountdownState& state, bool isCaptureActive,
                                          TimeInterval hintThreshold);

// "m:ss" below an hour, "h:mm:ss" from then on; 0:00 before the start.
[[nodiscard]] QString meetingElapsedText(Date start, Date now);

// Whole minutes past the end; 0 below a minute (or when not a number).
[[nodiscard]] std::int64_t meetingOverrunMinutes(Date end, Date now);

} // namespace orvel
