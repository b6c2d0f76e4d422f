/*
 * Builds meeting events and defines equality and hashing for events, attendees and calendars. Ids,
 * titles and other texts are compared by canonical equivalence, and the hashes feed them through
 * canonical text hashes, so that two spellings of one text hash alike. The two sides must stay in
 * step: a field hashed more strictly than it is compared would let equal values land apart in a
 * hash container. Events include their attendees, so a change to the attendee rule changes theirs
 * too.
 */
#include "OrvelCore/MeetingEvent.h"

#include "OrvelCore/Hashing.h"

namespace orvel {

// `this->attendees` names the member, because the parameter of that name has been moved from by
// then. Members are initialized in declaration order, so attendees must stay declared before
// storedAttendeeCount.
MeetingEvent::MeetingEvent(QString id, QString title, Date start, Date end, bool isAllDay,
                           QString calendarID, std::optional<QString> location,
                           std::optional<QString> notes, std::optional<QUrl> url,
                           ParticipantStatus selfStatus, std::optional<QString> organizerName,
                           QList<MeetingAttendee> attendees)
    : id(std::move(id))
    , title(std::move(title))
    , start(start)
    , end(end)
    , isAllDay(isAllDay)
    , calendarID(std::move(calendarID))
    , location(std::move(location))
    , notes(std::move(notes))
    , url(std::move(url))
    , selfStatus(selfStatus)
    , organizerName(std::move(organizerName))
    , attendees(std::move(attendees))
    , storedAttendeeCount(this->attendees.size()) {}

// The list stays empty and the number is stored as given, which makes attendeeCount return it.
MeetingEvent::MeetingEvent(QString id, QString title, Date start, Date end, bool isAllDay,
                           QString calendarID, std::optional<QString> location,
                           std::optional<QString> notes, std::optional<QUrl> url,
                           ParticipantStatus selfStatus, std::optional<QString> organizerName,
                           std::int64_t attendeeCount)
    : id(std::move(id))
    , title(std::move(title))
    , start(start)
    , end(end)
    , isAllDay(isAllDay)
    , calendarID(std::move(calendarID))
    , location(std::move(location))
    , notes(std::move(notes))
    , url(std::move(url))
    , selfStatus(selfStatus)
    , organizerName(std::move(organizerName))
    , storedAttendeeCount(attendeeCount) {}

// A filled list is counted directly; the stored number answers only for an empty one. Three listed
// attendees give 3, and an event built with the number 12 gives 12.
std::int64_t MeetingEvent::attendeeCount() const {
    return attendees.isEmpty() ? storedAttendeeCount : attendees.size();
}

bool operator==(const MeetingAttendee& lhs, const MeetingAttendee& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.name, rhs.name) &&
           lhs.status == rhs.status && lhs.isOrganizer == rhs.isOrganizer &&
           lhs.isCurrentUser == rhs.isCurrentUser;
}

// Compares whole events, unlike detail::EventIdentity, so one meeting seen through two calendars
// is unequal here. storedAttendeeCount is compared itself: two events without a list but with
// counts 3 and 5 differ. Attendee lists must also match in order.
bool operator==(const MeetingEvent& lhs, const MeetingEvent& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.title, rhs.title) &&
           lhs.start == rhs.start && lhs.end == rhs.end && lhs.isAllDay == rhs.isAllDay &&
           text::canonicallyEqual(lhs.calendarID, rhs.calendarID) &&
           hashing::optionalTextEqual(lhs.location, rhs.location) &&
           hashing::optionalTextEqual(lhs.notes, rhs.notes) && lhs.url == rhs.url &&
           lhs.selfStatus == rhs.selfStatus &&
           hashing::optionalTextEqual(lhs.organizerName, rhs.organizerName) &&
           lhs.attendees == rhs.attendees && lhs.storedAttendeeCount == rhs.storedAttendeeCount;
}

// Here failure and problems compare by plain ==, stricter than the canonical comparison of the
// texts before them. Their canonical hashes still agree with it, since identical texts have one
// hash.
bool operator==(const CalendarInfo& lhs, const CalendarInfo& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.title, rhs.title) &&
           text::canonicallyEqual(lhs.sourceTitle, rhs.sourceTitle) &&
           lhs.colorRGBA == rhs.colorRGBA && lhs.allowsModification == rhs.allowsModification &&
           lhs.failure == rhs.failure && lhs.problems == rhs.problems;
}

std::size_t qHash(const MeetingAttendee& attendee, std::size_t seed) {
    seed = hashing::text(seed, attendee.id);
    seed = hashing::text(seed, attendee.name);
    seed = hashing::plain(seed, static_cast<qint64>(attendee.status));
    seed = hashing::plain(seed, attendee.isOrganizer);
    return hashing::plain(seed, attendee.isCurrentUser);
}

// Each step builds on the seed before it, so the order of the fields is part of the hash. The
// presence marker makes an absent location and an empty one feed different values.
std::size_t qHash(const MeetingEvent& event, std::size_t seed) {
    seed = hashing::text(seed, event.id);
    seed = hashing::text(seed, event.title);
    seed = hashing::real(seed, event.start.secondsSinceReference);
    seed = hashing::real(seed, event.end.secondsSinceReference);
    seed = hashing::plain(seed, event.isAllDay);
    seed = hashing::text(seed, event.calendarID);
    seed = hashing::optional(seed, event.location, hashing::text);
    seed = hashing::optional(seed, event.notes, hashing::text);
    seed = hashing::optional(seed, event.url,
                             [](std::size_t s, const QUrl& url) { return hashing::plain(s, url); });
    seed = hashing::plain(seed, static_cast<qint64>(event.selfStatus));
    seed = hashing::optional(seed, event.organizerName, hashing::text);
    // The size goes in before the attendees, so lists of different length feed different values
    // from this step on.
    seed = hashing::plain(seed, static_cast<qint64>(event.attendees.size()));
    for (const auto& attendee : event.attendees) {
        seed = hashing::combine(seed, qHash(attendee));
    }
    return hashing::plain(seed, static_cast<qint64>(event.storedAttendeeCount));
}

std::size_t qHash(const CalendarInfo& calendar, std::size_t seed) {
    seed = hashing::text(seed, calendar.id);
    seed = hashing::text(seed, calendar.title);
    seed = hashing::text(seed, calendar.sourceTitle);
    // Feeds the number of components first, then each one through hashing::real, in list order.
    seed =
        hashing::optional(seed, calendar.colorRGBA, [](std::size_t s, const QList<double>& rgba) {
            s = hashing::plain(s, static_cast<qint64>(rgba.size()));
            for (double component : rgba) {
                s = hashing::real(s, component);
            }
            return s;
        });
    seed = hashing::plain(seed, calendar.allowsModification);
    seed = hashing::optional(seed, calendar.failure, [](std::size_t s, const QString& text) {
        return hashing::text(s, text);
    });
    for (const QString& line : calendar.problems) {
        seed = hashing::text(seed, line);
    }
    return seed;
}

} // namespace orvel
