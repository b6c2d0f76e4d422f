#pragma once

#include "CalendarKit/StubCalendarProvider.h"
#include "OrvelBase/Scheduler.h"

#include <functional>
#include <memory>

namespace orvel::DemoCalendar {

// A working day of seven meetings in two calendars, placed around the present, for running the
// application without calendar access or real data.

// "Work" and "Personal".
[[nodiscard]] const QList<CalendarInfo>& calendars();

// The demo day: the second meeting starts `startsIn` minutes after `now` (rounded up to the next
// half hour of the reference clock when `roundStarts`), the others around it.
[[nodiscard]] QList<MeetingEvent> events(Date now, double startsIn, bool roundStarts);

// The wall clock.
[[nodiscard]] Date currentDate();

// A source with full access serving the demo day for the moment `now` yields (asked once).
[[nodiscard]] std::shared_ptr<StubCalendarProvider>
provider(const std::function<Date()>& now, double startsIn, bool roundStarts, Scheduler& scheduler);

} // namespace orvel::DemoCalendar
