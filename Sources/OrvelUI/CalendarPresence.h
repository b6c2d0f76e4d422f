#pragma once

#include "CalendarKit/CalendarSnapshot.h"

#include <QString>

#include <optional>

namespace orvel {

// Whether a clean read found no calendar the user keeps meetings in: none at all, or only what
// the desktop's calendar service makes for every account before anything is added (its local
// "Personal" calendar and its contacts' "Birthdays"), with no event in them. "No upcoming
// meetings" would then be a false all-clear; the user needs to hear where calendars come from.
// False before the first success and while the last read failed.
[[nodiscard]] bool hasNoCalendarOfTheirOwn(const CalendarSnapshot& snapshot);

// When every calendar the user keeps meetings in failed to read (a calendars folder whose only
// files are damaged or unreadable), one line per calendar, "title: why", as the calendar list
// in the settings says it; none when at least one of them reads. An empty read would otherwise
// pass for "no upcoming meetings".
[[nodiscard]] std::optional<QString> unreadableCalendars(const CalendarSnapshot& snapshot);

} // namespace orvel
