#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// Which meetings the user wants to see. The one rule shared by the meeting selection, the alert
// plan and the day agenda.
struct EventFilter {
    QSet<QString> excludedCalendarIDs;
    bool excludesAllDay = true;
    bool excludesDeclined = true;
    bool excludesSoloEvents = false;
    // Shorter meetings never count; 0 or less switches the test off.
    TimeInterval minimumDuration = 0;

    // The filter the meeting model starts with (built once, shared).
    static const EventFilter& defaultValue();

    [[nodiscard]] bool admits(const MeetingEvent& event) const;

    friend bool operator==(const EventFilter& lhs, const EventFilter& rhs);
};

std::size_t qHash(const EventFilter& filter, std::size_t seed = 0);

// The meeting the countdown follows: the earliest admitted meeting that has not ended (a running
// one wins over one still to begin). A preferred id replaces it only with a meeting that starts at
// the same instant.
[[nodiscard]] std::optional<MeetingEvent>
selectNextMeeting(const QList<MeetingEvent>& events, Date now, const EventFilter& filter,
                  const std::optional<QString>& preferredID);

// The first `limit` admitted, not yet ended meetings by start (then id), duplicates dropped.
// A limit of 0 or less gives an empty list.
[[nodiscard]] QList<MeetingEvent> upcomingMeetings(const QList<MeetingEvent>& events, Date now,
                                                   const EventFilter& filter, std::int64_t limit);

// The meetings that start together with the next meeting still to begin (or with the first one,
// when all run), when there are two or more; otherwise empty.
[[nodiscard]] QList<MeetingEvent> concurrentMeetings(const QList<MeetingEvent>& events, Date now,
                                                     const EventFilter& filter);

} // namespace orvel

template <> struct std::hash<orvel::EventFilter> {
    std::size_t operator()(const orvel::EventFilter& value) const { return orvel::qHash(value); }
};
