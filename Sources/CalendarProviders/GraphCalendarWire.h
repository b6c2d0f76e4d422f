#pragma once

// The Microsoft Graph (v1.0) response bodies the Graph source reads, and their translation into
// the shared records. Every field is optional: a missing key or null is absent, a present key of
// the wrong JSON type fails the whole body, unknown keys are ignored, texts are kept as received.
// Fields marked "not read" are decoded only so that their type is checked.

#include "CalendarKit/CalendarProvider.h"
#include "OrvelCore/Coding.h"
#include "OrvelCore/MeetingEvent.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <optional>

namespace orvel {

// A page of a Graph listing; `nextLink` ("@odata.nextLink") is the absolute URL of the next one.
template <typename T> struct GraphCollection {
    std::optional<QList<T>> value;
    std::optional<QString> nextLink;
};

struct GraphEmailAddress {
    std::optional<QString> name;
    std::optional<QString> address;
};

struct GraphCalendar {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> hexColor;
    std::optional<QString> color;          // not read
    std::optional<bool> isDefaultCalendar; // not read
    std::optional<bool> canEdit;
    std::optional<GraphEmailAddress> owner;
};

struct GraphDateTimeTimeZone {
    std::optional<QString> dateTime;
    std::optional<QString> timeZone;
};

struct GraphItemBody {
    std::optional<QString> contentType; // not read
    std::optional<QString> content;
};

struct GraphLocation {
    std::optional<QString> displayName;
    std::optional<QString> locationUri;  // not read
    std::optional<QString> locationType; // not read
};

struct GraphOnlineMeetingInfo {
    std::optional<QString> joinUrl;
    // Not read.
    std::optional<QString> conferenceId;
    std::optional<QString> tollNumber;
    std::optional<QString> quickDial;
};

struct GraphRecipient {
    std::optional<GraphEmailAddress> emailAddress;
};

struct GraphResponseStatus {
    std::optional<QString> response;
    std::optional<QString> time; // not read
};

struct GraphAttendee {
    std::optional<QString> type;
    std::optional<GraphResponseStatus> status;
    std::optional<GraphEmailAddress> emailAddress;
};

struct GraphEvent {
    std::optional<QString> id;
    std::optional<QString> subject;
    std::optional<QString> bodyPreview;
    std::optional<GraphItemBody> body;
    std::optional<GraphDateTimeTimeZone> start;
    std::optional<GraphDateTimeTimeZone> end;
    std::optional<bool> isAllDay;
    std::optional<bool> isCancelled;
    std::optional<GraphLocation> location;
    std::optional<QString> webLink;               // not read
    std::optional<bool> isOnlineMeeting;          // not read
    std::optional<QString> onlineMeetingProvider; // not read
    std::optional<GraphOnlineMeetingInfo> onlineMeeting;
    std::optional<QString> onlineMeetingUrl;
    std::optional<GraphRecipient> organizer;
    std::optional<QList<GraphAttendee>> attendees;
    std::optional<GraphResponseStatus> responseStatus;
    std::optional<QString> seriesMasterId; // not read
    std::optional<QString> type;           // not read
};

struct GraphCalendarsPage {
    QList<CalendarInfo> calendars;
    std::optional<QString> nextLink;
};

struct GraphEventsPage {
    QList<MeetingEvent> events;
    std::optional<QString> nextLink;
};

// One calendar-list page: the calendars with an id, in the order received (not sorted). A body
// that does not decode fails with "Microsoft: takvim listesi çözümlenemedi".
[[nodiscard]] std::expected<GraphCalendarsPage, CalendarProviderError>
decodeGraphCalendars(QByteArrayView body);

// One calendar-view page of `calendarID`: the events that can be mapped, in the order received.
// All-day events start and end at midnight in `allDayTimeZone`. A body that does not decode fails
// with "Microsoft: etkinlikler çözümlenemedi".
[[nodiscard]] std::expected<GraphEventsPage, CalendarProviderError>
decodeGraphCalendarView(QByteArrayView body, const QString& calendarID,
                        const QTimeZone& allDayTimeZone);

// One event, or none when it is cancelled or its start or end cannot be read. `fallbackID` is the
// id of an event without one.
[[nodiscard]] std::optional<MeetingEvent> meetingEvent(const GraphEvent& event,
                                                       const QString& calendarID,
                                                       const QTimeZone& allDayTimeZone,
                                                       const QString& fallbackID);

// The zone of a Graph zone name: an IANA identifier, a Windows zone name ("Pacific Standard
// Time"), or a common abbreviation. Absent, empty, "UTC" in any case and unknown names are UTC.
[[nodiscard]] QTimeZone graphTimeZone(const std::optional<QString>& name);

// An attendee's response: "accepted" and "organizer" accepted, "declined", "tentativelyAccepted"
// tentative, "notResponded" and "none" pending, exactly; anything else unknown.
[[nodiscard]] ParticipantStatus graphAttendeeStatus(const std::optional<QString>& graphResponse);
// The user's own response: as for an attendee, except that "none" is unknown.
[[nodiscard]] ParticipantStatus graphSelfStatus(const std::optional<QString>& graphResponse);

// An attendee that has neither address nor name gets a fresh random id on every call.
[[nodiscard]] MeetingAttendee meetingAttendee(const GraphAttendee& attendee);

template <typename T> struct Codable<GraphCollection<T>> {
    static coding::Decoded<GraphCollection<T>> decode(const QJsonValue& json,
                                                      const coding::CodingPath& path) {
        using namespace Qt::StringLiterals;
        coding::ObjectReader reader(json, path);
        GraphCollection<T> collection;
        reader.optional("value"_L1, collection.value);
        reader.optional("@odata.nextLink"_L1, collection.nextLink);
        return reader.finish(std::move(collection));
    }
};
template <> struct Codable<GraphEmailAddress> {
    static coding::Decoded<GraphEmailAddress> decode(const QJsonValue& json,
                                                     const coding::CodingPath& path);
};
template <> struct Codable<GraphCalendar> {
    static coding::Decoded<GraphCalendar> decode(const QJsonValue& json,
                                                 const coding::CodingPath& path);
};
template <> struct Codable<GraphDateTimeTimeZone> {
    static coding::Decoded<GraphDateTimeTimeZone> decode(const QJsonValue& json,
                                                         const coding::CodingPath& path);
};
template <> struct Codable<GraphItemBody> {
    static coding::Decoded<GraphItemBody> decode(const QJsonValue& json,
                                                 const coding::CodingPath& path);
};
template <> struct Codable<GraphLocation> {
    static coding::Decoded<GraphLocation> decode(const QJsonValue& json,
                                                 const coding::CodingPath& path);
};
template <> struct Codable<GraphOnlineMeetingInfo> {
    static coding::Decoded<GraphOnlineMeetingInfo> decode(const QJsonValue& json,
                                                          const coding::CodingPath& path);
};
template <> struct Codable<GraphRecipient> {
    static coding::Decoded<GraphRecipient> decode(const QJsonValue& json,
                                                  const coding::CodingPath& path);
};
template <> struct Codable<GraphResponseStatus> {
    static coding::Decoded<GraphResponseStatus> decode(const QJsonValue& json,
                                                       const coding::CodingPath& path);
};
template <> struct Codable<GraphAttendee> {
    static coding::Decoded<GraphAttendee> decode(const QJsonValue& json,
                                                 const coding::CodingPath& path);
};
template <> struct Codable<GraphEvent> {
    static coding::Decoded<GraphEvent> decode(const QJsonValue& json,
                                              const coding::CodingPath& path);
};

} // namespace orvel
