#include "OrvelUI/CalendarPresence.h"

#include <QStringList>

#include <algorithm>

namespace orvel {

namespace {

// The desktop calendar service's own calendars, by the identifiers its store gives them: the
// local calendar it creates for every user and the one it derives from the address book.
bool isServiceDefault(const CalendarInfo& calendar) {
    return calendar.id == QLatin1StringView("eds:system-calendar") ||
           calendar.id == QLatin1StringView("eds:birthdays");
}

} // namespace

bool hasNoCalendarOfTheirOwn(const CalendarSnapshot& snapshot) {
    if (!snapshot.lastSuccessfulRefresh || snapshot.lastError) {
        return false;
    }
    return std::ranges::all_of(snapshot.calendars, [&](const CalendarInfo& calendar) {
        return isServiceDefault(calendar) &&
               std::ranges::none_of(snapshot.events, [&](const MeetingEvent& event) {
                   return event.calendarID == calendar.id;
               });
    });
}

std::optional<QString> unreadableCalendars(const CalendarSnapshot& snapshot) {
    QStringList lines;
    for (const CalendarInfo& calendar : snapshot.calendars) {
        if (!calendar.failure) {
            // The service's own empty calendars do not count as calendars that read.
            const bool idle = isServiceDefault(calendar) &&
                              std::ranges::none_of(snapshot.events, [&](const MeetingEvent& event) {
                                  return event.calendarID == calendar.id;
                              });
            if (!idle) {
                return std::nullopt;
            }
            continue;
        }
        lines.append(calendar.title + QStringLiteral(": ") + *calendar.failure);
    }
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace orvel
