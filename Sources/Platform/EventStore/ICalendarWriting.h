#pragma once

// Changes to parsed iCalendar trees for the store's writes. Internal to the iCalendar event
// store; the caller writes the file afterwards.

#include "Platform/EventStore/EventStore.h"
#include "Platform/EventStore/ICalendarExpansion.h"

#include <QDateTime>

#include <expected>

namespace orvel::ical {

// A VCALENDAR with the version and product lines every iCalendar object needs.
ComponentPtr newCalendar();
// A VEVENT for a new event, times in UTC.
ComponentPtr newEvent(const EventStoreNewEvent& event, const QString& uid, const QDateTime& now);

// Moves one occurrence by `shift` seconds. A single event or an override is changed in place;
// an occurrence of a series gets an override (RECURRENCE-ID) so the rest of the series stays.
// Dates move by whole days only.
std::expected<void, QString> moveOccurrence(const Occurrence& occurrence, const EventGroup& group,
                                            TimeInterval shift, const QDateTime& now);

// Sets the user's PARTSTAT on every component of the series; returns how many attendee lines
// were the user's.
int setParticipation(const EventGroup& group, const QSet<QString>& userAddresses,
                     EventStoreParticipantStatus status, const QDateTime& now);

} // namespace orvel::ical
