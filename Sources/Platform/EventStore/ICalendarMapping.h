#pragma once

// An occurrence's fields (texts, link, organizer, attendees with their responses) as the event
// store hands them out. Internal to the iCalendar event store.

#include "Platform/EventStore/EventStore.h"
#include "Platform/EventStore/ICalendarExpansion.h"

#include <QSet>

namespace orvel::ical {

EventStoreEvent toEvent(const Occurrence& occurrence, const QString& calendarIdentifier,
                        const QSet<QString>& userAddresses);

} // namespace orvel::ical
