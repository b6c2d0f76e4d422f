#pragma once

#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// How the invited people answered.
struct AttendeeSummary {
    std::int64_t total = 0;
    std::int64_t accepted = 0;
    std::int64_t declined = 0;
    std::int64_t tentative = 0;
    // Pending or unknown.
    std::int64_t awaiting = 0;

    // "3/5": accepted of total.
    [[nodiscard]] QString acceptedRatioText() const;

    friend bool operator==(const AttendeeSummary& lhs, const AttendeeSummary& rhs) = default;
};

std::size_t qHash(const AttendeeSummary& summary, std::size_t seed = 0);

struct VisibleAttendees {
    QList<MeetingAttendee> shown;
    std::int64_t overflow = 0;
};

[[nodiscard]] AttendeeSummary attendeeSummary(const QList<MeetingAttendee>& attendees);

// "Ayşe kabul etti · 2 yanıt yok" from the others' answers (the user left out); no value when
// nobody else accepted or is still to answer.
[[nodiscard]] std::optional<QString> attendeeHeadline(const QList<MeetingAttendee>& attendees);

[[nodiscard]] QString attendeeStatusLabel(ParticipantStatus status);

// One line per attendee in listing order, "name — status"; no value without attendees.
[[nodiscard]] std::optional<QString> attendeeRosterText(const QList<MeetingAttendee>& attendees);

// The first `limit` attendees in listing order (accepted, tentative, pending, unknown, declined;
// then by id) and how many more there are.
[[nodiscard]] VisibleAttendees visibleAttendees(const QList<MeetingAttendee>& attendees,
                                                std::int64_t limit);

} // namespace orvel
