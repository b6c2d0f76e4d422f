#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvel {

// The user's (or an attendee's) response to an invitation. Raw values are the calendar store's
// numbering.
enum class ParticipantStatus : std::int64_t {
    unknown = 0,
    pending = 1,
    accepted = 2,
    declined = 3,
    tentative = 4,
};

template <> struct EnumCases<ParticipantStatus> {
    static constexpr std::array all{ParticipantStatus::unknown, ParticipantStatus::pending,
                                    ParticipantStatus::accepted, ParticipantStatus::declined,
                                    ParticipantStatus::tentative};
    static constexpr std::int64_t raw(ParticipantStatus value) {
        return static_cast<std::int64_t>(value);
    }
};

struct MeetingAttendee {
    QString id;
    QString name;
    ParticipantStatus status = ParticipantStatus::unknown;
    bool isOrganizer = false;
    bool isCurrentUser = false;

    friend bool operator==(const MeetingAttendee& lhs, const MeetingAttendee& rhs);
};

// The calendar-neutral record of one meeting occurrence. Fields are set at construction; the
// sources build it, everything else reads it.
struct MeetingEvent {
    using ParticipantStatus = orvel::ParticipantStatus;

    QString id;
    QString title;
    Date start;
    Date end;
    bool isAllDay = false;
    QString calendarID;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    ParticipantStatus selfStatus = ParticipantStatus::unknown;
    std::optional<QString> organizerName;
    QList<MeetingAttendee> attendees;
    std::int64_t storedAttendeeCount = 0;

    MeetingEvent() = default;
    // From an attendee list: the stored count is the list's length.
    MeetingEvent(QString id, QString title, Date start, Date end, bool isAllDay, QString calendarID,
                 std::optional<QString> location, std::optional<QString> notes,
                 std::optional<QUrl> url, ParticipantStatus selfStatus,
                 std::optional<QString> organizerName, QList<MeetingAttendee> attendees);
    // From a bare count, when the source knows only how many were invited.
    MeetingEvent(QString id, QString title, Date start, Date end, bool isAllDay, QString calendarID,
                 std::optional<QString> location, std::optional<QString> notes,
                 std::optional<QUrl> url, ParticipantStatus selfStatus,
                 std::optional<QString> organizerName, std::int64_t attendeeCount);

    // The list's length when there is a list, otherwise the stored count.
    [[nodiscard]] std::int64_t attendeeCount() const;
    // End minus start; negative when the source gave an end before the start.
    [[nodiscard]] TimeInterval duration() const { return end - start; }
    // At or after the end.
    [[nodiscard]] bool hasEnded(Date at) const { return at >= end; }
    // From the start (inclusive) to the end (exclusive).
    [[nodiscard]] bool isInProgress(Date at) const { return start <= at && at < end; }

    friend bool operator==(const MeetingEvent& lhs, const MeetingEvent& rhs);
};

// One calendar of the user.
struct CalendarInfo {
    QString id;
    QString title;
    QString sourceTitle;
    // sRGB red, green, blue, then alpha, each from 0 to 1.
    std::optional<QList<double>> colorRGBA;
    bool allowsModification = false;
    // Why the calendar cannot be read, or only in part, in the user's words; absent for a
    // calendar that reads. The calendar stays listed so the user sees it fail.
    std::optional<QString> failure = std::nullopt;
    // What its last read said of it that did not stop it being read (two copies of one event,
    // a change left out), one line each, as the read's problems word them.
    QStringList problems = {};

    friend bool operator==(const CalendarInfo& lhs, const CalendarInfo& rhs);
};

std::size_t qHash(const MeetingAttendee& attendee, std::size_t seed = 0);
std::size_t qHash(const MeetingEvent& event, std::size_t seed = 0);
std::size_t qHash(const CalendarInfo& calendar, std::size_t seed = 0);

} // namespace orvel

template <> struct std::hash<orvel::MeetingAttendee> {
    std::size_t operator()(const orvel::MeetingAttendee& value) const {
        return orvel::qHash(value);
    }
};
template <> struct std::hash<orvel::MeetingEvent> {
    std::size_t operator()(const orvel::MeetingEvent& value) const { return orvel::qHash(value); }
};
template <> struct std::hash<orvel::CalendarInfo> {
    std::size_t operator()(const orvel::CalendarInfo& value) const { return orvel::qHash(value); }
};
