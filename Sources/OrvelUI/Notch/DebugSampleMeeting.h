#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

namespace orvel {

// The meeting shown for demonstrations where the calendar has none to show: "orvel.debug",
// starting 90 s after `now` and lasting until 1800 s after it, with four attendees and one
// meeting link in its notes.
[[nodiscard]] MeetingEvent debugSampleMeeting(Date now);

} // namespace orvel
