#pragma once

// Internal to OrvelCore: the duplicate rule shared by the meeting selection, the alert plan and
// the day agenda, so that one meeting seen through two calendars counts once everywhere.

#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace orvel::detail {

// The duplicate key of a meeting: its title trimmed of white space and newlines and lower-cased
// locale-free (kept in NFC so that equal keys compare with ==), its start and its end. The id and
// the calendar play no part.
struct EventIdentity {
    QString title;
    Date start;
    Date end;

    explicit EventIdentity(const MeetingEvent& event);

    friend bool operator==(const EventIdentity& lhs, const EventIdentity& rhs);
};

std::size_t qHash(const EventIdentity& identity, std::size_t seed = 0);

// Instants compare as equal when they are equal or both not a number, so that sorting and
// grouping stay well defined on garbage input.
[[nodiscard]] bool sameInstant(Date lhs, Date rhs);
// Total order on instants: NaN after everything.
[[nodiscard]] bool instantBefore(Date lhs, Date rhs);

// Orders by start (NaN last), then by id in Unicode scalar order; stable.
void sortByStartThenID(std::vector<const MeetingEvent*>& meetings);

// In a list ordered by sortByStartThenID, drops every meeting whose identity an earlier one
// already has. Survivors keep their order.
void dropRepeatedIdentities(std::vector<const MeetingEvent*>& sortedMeetings);

// For a list stably ordered by start (instantBefore): of each group of duplicates, keeps the
// meeting the selection keeps (the smallest id, then the earliest in the list) and removes the
// others. Survivors keep their order.
void dropDuplicatesOrderedByStart(std::vector<const MeetingEvent*>& meetings);

} // namespace orvel::detail
