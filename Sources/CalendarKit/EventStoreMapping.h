#pragma once

#include "OrvelCore/MeetingEvent.h"
#include "Platform/EventStore/EventStore.h"

#include <QList>
#include <QString>

namespace orvel {

// The calendar store's records as the shared model's.
[[nodiscard]] ParticipantStatus participantStatus(EventStoreParticipantStatus status);
[[nodiscard]] MeetingAttendee meetingAttendee(const EventStoreParticipant& participant);
// `fallbackID` names an event the store gave no identifier.
[[nodiscard]] MeetingEvent meetingEvent(const EventStoreEvent& event, const QString& fallbackID);
[[nodiscard]] CalendarInfo calendarInfo(const EventStoreCalendar& calendar);

// By title as file names are ordered (case-insensitive, digits as numbers), keeping the given
// order among equal titles.
[[nodiscard]] QList<CalendarInfo> sortedByTitle(QList<CalendarInfo> calendars);

} // namespace orvel
