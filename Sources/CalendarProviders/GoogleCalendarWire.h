#pragma once

// The Google Calendar (v3) response bodies the Google source reads, and their translation into the
// shared records. Every field is optional (except a calendar-list entry's id): a missing key or
// null is absent, a present key of the wrong JSON type fails the whole body, unknown keys are
// ignored, texts are kept as received. Fields marked "not read" are decoded only so that their
// type is checked.

#include "CalendarKit/CalendarProvider.h"
#include "OrvelCore/Coding.h"
#include "OrvelCore/MeetingEvent.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <expected>
#include <optional>

namespace orvel {

struct GoogleCalendarListEntry {
    QString id;
    std::optional<QString> summary;
    std::optional<QString> summaryOverride;
    std::optional<QString> backgroundColor;
    std::optional<QString> timeZone; // not read
    std::optional<QString> accessRole;
    std::optional<bool> primary;  // not read
    std::optional<bool> selected; // not read
    std::optional<bool> hidden;
    std::optional<bool> deleted;
};

struct GoogleCalendarListResponse {
    std::optional<QList<GoogleCalendarListEntry>> items;
    std::optional<QString> nextPageToken;
};

struct GoogleEventDateTime {
    std::optional<QString> date;
    std::optional<QString> dateTime;
    std::optional<QString> timeZone;
};

struct GooglePerson {
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<bool> isSelf; // "self"
};

struct GoogleAttendee {
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<bool> organizer;
    std::optional<bool> isSelf; // "self"
    std::optional<bool> resource;
    std::optional<bool> optional; // not read
    std::optional<QString> responseStatus;
};

struct GoogleEntryPoint {
    std::optional<QString> entryPointType;
    std::optional<QString> uri;
    // Not read.
    std::optional<QString> label;
    std::optional<QString> pin;
    std::optional<QString> accessCode;
    std::optional<QString> meetingCode;
    std::optional<QString> passcode;
    std::optional<QString> password;
    std::optional<QString> regionCode;
};

// Not read.
struct GoogleConferenceSolutionKey {
    std::optional<QString> type;
};
struct GoogleConferenceSolution {
    std::optional<GoogleConferenceSolutionKey> key;
    std::optional<QString> name;
    std::optional<QString> iconUri;
};

struct GoogleConferenceData {
    std::optional<QString> conferenceId;                        // not read
    std::optional<GoogleConferenceSolution> conferenceSolution; // not read
    std::optional<QList<GoogleEntryPoint>> entryPoints;
    std::optional<QString> notes;     // not read
    std::optional<QString> signature; // not read

    // The first "video" entry point whose uri reads as a URL.
    [[nodiscard]] std::optional<QUrl> joinURL() const;
};

struct GoogleEvent {
    std::optional<QString> id;
    std::optional<QString> status;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<GoogleEventDateTime> start;
    std::optional<GoogleEventDateTime> end;
    std::optional<QList<GoogleAttendee>> attendees;
    std::optional<GooglePerson> organizer;
    std::optional<QString> hangoutLink;
    std::optional<GoogleConferenceData> conferenceData;
};

struct GoogleEventsResponse {
    std::optional<QList<GoogleEvent>> items;
    std::optional<QString> nextPageToken;
    std::optional<QString> timeZone;
};

template <typename T> struct GooglePage {
    QList<T> items;
    std::optional<QString> nextPageToken;
};

// One calendar-list page: the visible calendars in the order received (not sorted). A body that
// does not decode fails with "Google: takvim listesi çözümlenemedi".
[[nodiscard]] std::expected<GooglePage<CalendarInfo>, CalendarProviderError>
decodeGoogleCalendarList(QByteArrayView body);

// One events page of `calendarID`: the events that can be mapped, in the order received.
// Zone-less times are placed in the page's zone, or `fallbackTimeZone` when it names none. A body
// that does not decode fails with "Google: etkinlikler çözümlenemedi".
[[nodiscard]] std::expected<GooglePage<MeetingEvent>, CalendarProviderError>
decodeGoogleEvents(QByteArrayView body, const QString& calendarID,
                   const QTimeZone& fallbackTimeZone);

// One event, or none when it is cancelled or its start or end cannot be read. `fallbackID` is the
// id of an event without one.
[[nodiscard]] std::optional<MeetingEvent> meetingEvent(const GoogleEvent& event,
                                                       const QString& calendarID,
                                                       const QTimeZone& fallbackTimeZone,
                                                       const QString& fallbackID);

// "accepted", "declined", "tentative", "needsAction", exactly; anything else is unknown.
[[nodiscard]] ParticipantStatus participantStatus(const std::optional<QString>& googleResponse);

// An attendee that has neither email nor display name gets a fresh random id on every call.
[[nodiscard]] MeetingAttendee meetingAttendee(const GoogleAttendee& attendee);

template <> struct Codable<GoogleCalendarListEntry> {
    static coding::Decoded<GoogleCalendarListEntry> decode(const QJsonValue& json,
                                                           const coding::CodingPath& path);
};
template <> struct Codable<GoogleCalendarListResponse> {
    static coding::Decoded<GoogleCalendarListResponse> decode(const QJsonValue& json,
                                                              const coding::CodingPath& path);
};
template <> struct Codable<GoogleEventDateTime> {
    static coding::Decoded<GoogleEventDateTime> decode(const QJsonValue& json,
                                                       const coding::CodingPath& path);
};
template <> struct Codable<GooglePerson> {
    static coding::Decoded<GooglePerson> decode(const QJsonValue& json,
                                                const coding::CodingPath& path);
};
template <> struct Codable<GoogleAttendee> {
    static coding::Decoded<GoogleAttendee> decode(const QJsonValue& json,
                                                  const coding::CodingPath& path);
};
template <> struct Codable<GoogleEntryPoint> {
    static coding::Decoded<GoogleEntryPoint> decode(const QJsonValue& json,
                                                    const coding::CodingPath& path);
};
template <> struct Codable<GoogleConferenceSolutionKey> {
    static coding::Decoded<GoogleConferenceSolutionKey> decode(const QJsonValue& json,
                                                               const coding::CodingPath& path);
};
template <> struct Codable<GoogleConferenceSolution> {
    static coding::Decoded<GoogleConferenceSolution> decode(const QJsonValue& json,
                                                            const coding::CodingPath& path);
};
template <> struct Codable<GoogleConferenceData> {
    static coding::Decoded<GoogleConferenceData> decode(const QJsonValue& json,
                                                        const coding::CodingPath& path);
};
template <> struct Codable<GoogleEvent> {
    static coding::Decoded<GoogleEvent> decode(const QJsonValue& json,
                                               const coding::CodingPath& path);
};
template <> struct Codable<GoogleEventsResponse> {
    static coding::Decoded<GoogleEventsResponse> decode(const QJsonValue& json,
                                                        const coding::CodingPath& path);
};

} // namespace orvel
