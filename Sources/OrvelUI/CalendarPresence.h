#pragma once

#include "CalendarKit/CalendarSnapshot.h"

namespace orvel {

// Whether a clean read found no calendar the user keeps meetings in: none at all, or only what
// the desktop's calendar service makes for every account before anything is added (its local
// "Personal" calendar and its contacts' "Birthdays"), with no event in them. "No upcoming
// meetings" would then be a false all-clear; the user needs to hear where calendars come from.
// False before the first success and while the last read failed.
[[nodiscard]] bool hasNoCalendarOfTheirOwn(const CalendarSnapshot& snapshot);

} // namespace orvel
