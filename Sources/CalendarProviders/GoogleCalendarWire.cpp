/*
 * Translates response bodies into the shared records in two stages: the Codable specializations
 * check the JSON and fill plain wire structs, then the mapping functions choose between fields,
 * apply defaults and convert values. decodeGoogleCalendarList() and decodeGoogleEvents() run both
 * stages for one page and pass its nextPageToken along. The stages differ in strictness: a value
 * of the wrong type loses the whole page, while an event without readable times is merely left
 * out. Nothing is remembered between pages, so each page settles its own time zone.
 */
#include "CalendarProviders/GoogleCalendarWire.h"

#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"

#include <QUuid>

namespace orvel {

using namespace Qt::StringLiterals;
using coding::CodingPath;
using coding::Decoded;
using coding::ObjectReader;

// MARK: decoding

Decoded<GoogleCalendarListEntry> Codable<GoogleCalendarListEntry>::decode(const QJsonValue& json,
                                                                          const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleCalendarListEntry entry;
    // The one required key in these decoders. The id addresses the calendar in event requests and
    // is the last resort for its title, so an entry without it fails instead of being defaulted.
    reader.required("id"_L1, entry.id);
    reader.optional("summary"_L1, entry.summary);
    reader.optional("summaryOverride"_L1, entry.summaryOverride);
    reader.optional("backgroundColor"_L1, entry.backgroundColor);
    reader.optional("timeZone"_L1, entry.timeZone);
    reader.optional("accessRole"_L1, entry.accessRole);
    reader.optional("primary"_L1, entry.primary);
    reader.optional("selected"_L1, entry.selected);
    reader.optional("hidden"_L1, entry.hidden);
    reader.optional("deleted"_L1, entry.deleted);
    return reader.finish(std::move(entry));
}

Decoded<GoogleCalendarListResponse>
Codable<GoogleCalendarListResponse>::decode(const QJsonValue& json, const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleCalendarListResponse response;
    // A body without items still decodes; the mapping treats it as a page with an empty list.
    reader.optional("items"_L1, response.items);
    reader.optional("nextPageToken"_L1, response.nextPageToken);
    return reader.finish(std::move(response));
}

Decoded<GoogleEventDateTime> Codable<GoogleEventDateTime>::decode(const QJsonValue& json,
                                                                  const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleEventDateTime value;
    // All three may be absent without failing the decode. Whether the object holds a usable time
    // is decided later by instantOf(), so that a single event can be dropped instead of the page.
    reader.optional("date"_L1, value.date);
    reader.optional("dateTime"_L1, value.dateTime);
    reader.optional("timeZone"_L1, value.timeZone);
    return reader.finish(std::move(value));
}

Decoded<GooglePerson> Codable<GooglePerson>::decode(const QJsonValue& json,
                                                    const CodingPath& path) {
    ObjectReader reader(json, path);
    GooglePerson person;
    reader.optional("email"_L1, person.email);
    reader.optional("displayName"_L1, person.displayName);
    reader.optional("self"_L1, person.isSelf);
    return reader.finish(std::move(person));
}

Decoded<GoogleAttendee> Codable<GoogleAttendee>::decode(const QJsonValue& json,
                                                        const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleAttendee attendee;
    reader.optional("email"_L1, attendee.email);
    reader.optional("displayName"_L1, attendee.displayName);
    reader.optional("organizer"_L1, attendee.organizer);
    reader.optional("self"_L1, attendee.isSelf);
    reader.optional("resource"_L1, attendee.resource);
    reader.optional("optional"_L1, attendee.optional);
    reader.optional("responseStatus"_L1, attendee.responseStatus);
    return reader.finish(std::move(attendee));
}

Decoded<GoogleEntryPoint> Codable<GoogleEntryPoint>::decode(const QJsonValue& json,
                                                            const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleEntryPoint point;
    // Only entryPointType and uri take part in finding the join link. The other seven are still
    // checked, so a pin sent as a number instead of a text fails the page.
    reader.optional("entryPointType"_L1, point.entryPointType);
    reader.optional("uri"_L1, point.uri);
    reader.optional("label"_L1, point.label);
    reader.optional("pin"_L1, point.pin);
    reader.optional("accessCode"_L1, point.accessCode);
    reader.optional("meetingCode"_L1, point.meetingCode);
    reader.optional("passcode"_L1, point.passcode);
    reader.optional("password"_L1, point.password);
    reader.optional("regionCode"_L1, point.regionCode);
    return reader.finish(std::move(point));
}

Decoded<GoogleConferenceSolutionKey>
Codable<GoogleConferenceSolutionKey>::decode(const QJsonValue& json, const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleConferenceSolutionKey key;
    reader.optional("type"_L1, key.type);
    return reader.finish(std::move(key));
}

Decoded<GoogleConferenceSolution>
Codable<GoogleConferenceSolution>::decode(const QJsonValue& json, const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleConferenceSolution solution;
    reader.optional("key"_L1, solution.key);
    reader.optional("name"_L1, solution.name);
    reader.optional("iconUri"_L1, solution.iconUri);
    return reader.finish(std::move(solution));
}

Decoded<GoogleConferenceData> Codable<GoogleConferenceData>::decode(const QJsonValue& json,
                                                                    const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleConferenceData data;
    reader.optional("conferenceId"_L1, data.conferenceId);
    reader.optional("conferenceSolution"_L1, data.conferenceSolution);
    reader.optional("entryPoints"_L1, data.entryPoints);
    reader.optional("notes"_L1, data.notes);
    reader.optional("signature"_L1, data.signature);
    return reader.finish(std::move(data));
}

Decoded<GoogleEvent> Codable<GoogleEvent>::decode(const QJsonValue& json, const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleEvent event;
    // Optional here, unlike a calendar's id: decodeGoogleEvents() provides a substitute built from
    // the calendar id and the position.
    reader.optional("id"_L1, event.id);
    reader.optional("status"_L1, event.status);
    reader.optional("summary"_L1, event.summary);
    reader.optional("description"_L1, event.description);
    reader.optional("location"_L1, event.location);
    reader.optional("start"_L1, event.start);
    reader.optional("end"_L1, event.end);
    reader.optional("attendees"_L1, event.attendees);
    reader.optional("organizer"_L1, event.organizer);
    reader.optional("hangoutLink"_L1, event.hangoutLink);
    reader.optional("conferenceData"_L1, event.conferenceData);
    return reader.finish(std::move(event));
}

Decoded<GoogleEventsResponse> Codable<GoogleEventsResponse>::decode(const QJsonValue& json,
                                                                    const CodingPath& path) {
    ObjectReader reader(json, path);
    GoogleEventsResponse response;
    reader.optional("items"_L1, response.items);
    reader.optional("nextPageToken"_L1, response.nextPageToken);
    // The zone for start times that name none of their own; see the zone order in meetingEvent().
    reader.optional("timeZone"_L1, response.timeZone);
    return reader.finish(std::move(response));
}

// MARK: mapping

namespace {

// Strict parsing gives no URL for a malformed text, such as one with a stray percent sign, where
// the default tolerant mode would repair it. Callers can then move on to their next candidate
// link.
std::optional<QUrl> readableURL(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// The instant of a start or end object: the date-time when present (even if unreadable), else the
// date.
std::optional<Date> instantOf(const GoogleEventDateTime& value, const QTimeZone& zone) {
    const std::optional<QString>& text = value.dateTime ? value.dateTime : value.date;
    if (!text) {
        return std::nullopt;
    }
    const auto parsed = parseTimestamp(*text);
    if (!parsed) {
        return std::nullopt;
    }
    // The zone matters only for texts without an offset: 09:00 in a zone three hours ahead of UTC
    // becomes 06:00 UTC, while a time written with its own offset keeps its instant.
    return resolveDate(*parsed, zone);
}

// The user's own answer to the event. The first attendee marked as self decides, even if the
// response is missing and the result is therefore unknown; the organizer is consulted only when no
// attendee is marked.
ParticipantStatus selfStatusOf(const GoogleEvent& event) {
    if (event.attendees) {
        for (const GoogleAttendee& attendee : *event.attendees) {
            if (attendee.isSelf.value_or(false)) {
                return participantStatus(attendee.responseStatus);
            }
        }
    }
    // An organizer need not appear among the attendees, for example in an event without guests.
    // Owning the event then counts as having accepted it.
    if (event.organizer && event.organizer->isSelf.value_or(false)) {
        return ParticipantStatus::accepted;
    }
    return ParticipantStatus::unknown;
}

} // namespace

std::optional<QUrl> GoogleConferenceData::joinURL() const {
    if (!entryPoints) {
        return std::nullopt;
    }
    for (const GoogleEntryPoint& point : *entryPoints) {
        // An absent type also compares unequal to "video", so entry points without a type are
        // skipped along with phone and other kinds.
        if (point.entryPointType != u"video"_s) {
            continue;
        }
        // A video entry with a missing or malformed uri does not end the search; a later one may
        // still supply the link.
        if (auto url = readableURL(point.uri)) {
            return url;
        }
    }
    return std::nullopt;
}

ParticipantStatus participantStatus(const std::optional<QString>& googleResponse) {
    if (!googleResponse) {
        return ParticipantStatus::unknown;
    }
    if (*googleResponse == u"accepted"_s) {
        return ParticipantStatus::accepted;
    }
    if (*googleResponse == u"declined"_s) {
        return ParticipantStatus::declined;
    }
    if (*googleResponse == u"tentative"_s) {
        return ParticipantStatus::tentative;
    }
    if (*googleResponse == u"needsAction"_s) {
        return ParticipantStatus::pending;
    }
    // A response value introduced by the service later ends up here instead of failing the event.
    return ParticipantStatus::unknown;
}

MeetingAttendee meetingAttendee(const GoogleAttendee& attendee) {
    MeetingAttendee result;
    // An empty email is passed over like an absent one, because it would give several attendees
    // the same id.
    if (attendee.email && !attendee.email->isEmpty()) {
        result.id = *attendee.email;
    } else if (attendee.displayName) {
        result.id = *attendee.displayName;
    } else {
        result.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // Trimming affects only the name shown; an id taken from the display name above keeps its
    // spaces. A name made of blanks counts as missing and leads to the email.
    const QString trimmedName = attendee.displayName.value_or(QString()).trimmed();
    if (!trimmedName.isEmpty()) {
        result.name = trimmedName;
    } else if (attendee.email) {
        // The part before "@" stands in for the name: "x@y" gives "x". Empty parts are skipped, so
        // "@y" gives "y", and "@" alone leaves no part and is used whole.
        const QStringList pieces = attendee.email->split(u'@', Qt::SkipEmptyParts);
        result.name = pieces.isEmpty() ? *attendee.email : pieces.first();
    }

    result.status = participantStatus(attendee.responseStatus);
    result.isOrganizer = attendee.organizer.value_or(false);
    result.isCurrentUser = attendee.isSelf.value_or(false);
    return result;
}

std::optional<MeetingEvent> meetingEvent(const GoogleEvent& event, const QString& calendarID,
                                         const QTimeZone& fallbackTimeZone,
                                         const QString& fallbackID) {
    // Checked before any time is read, since a cancelled entry may come without start and end. An
    // absent status does not equal "cancelled", so such an event is kept.
    if (event.status == u"cancelled"_s || !event.start || !event.end) {
        return std::nullopt;
    }
    // The start uses its own zone, else the fallback; the end uses its own zone, else the start's.
    // An event that names Europe/Istanbul only at its start is therefore read in that zone at both
    // ends, and its length does not change with the page's zone.
    const QTimeZone startZone = timeZoneNamed(event.start->timeZone).value_or(fallbackTimeZone);
    const QTimeZone endZone = timeZoneNamed(event.end->timeZone).value_or(startZone);
    const auto start = instantOf(*event.start, startZone);
    if (!start) {
        return std::nullopt;
    }
    const auto end = instantOf(*event.end, endZone);
    if (!end) {
        return std::nullopt;
    }

    // A summary of blanks counts as no title, so the placeholder covers absent, empty and blank
    // texts alike.
    QString title = event.summary.value_or(QString()).trimmed();
    if (title.isEmpty()) {
        title = localized("CalendarProviders", QStringLiteral("(Başlıksız)"));
    }

    // The conference's video link comes first. hangoutLink is used when there is no conference
    // data, or when the data holds no readable video entry, such as a conference with only a phone
    // number.
    std::optional<QUrl> url = event.conferenceData ? event.conferenceData->joinURL() : std::nullopt;
    if (!url) {
        url = readableURL(event.hangoutLink);
    }

    std::optional<QString> organizerName;
    if (event.organizer) {
        organizerName =
            event.organizer->displayName ? event.organizer->displayName : event.organizer->email;
    }

    QList<MeetingAttendee> attendees;
    // Rooms and equipment are listed by the service as attendees with the resource flag; they are
    // left out so that the list holds people. An absent flag means a person. selfStatusOf() reads
    // the unfiltered list.
    if (event.attendees) {
        for (const GoogleAttendee& attendee : *event.attendees) {
            if (!attendee.resource.value_or(false)) {
                attendees.append(meetingAttendee(attendee));
            }
        }
    }

    // The service gives all-day events a `date` in place of a `dateTime`, so the presence of
    // `date` in the start marks them. The fallback id replaces only an absent id.
    return MeetingEvent(event.id.value_or(fallbackID), title, *start, *end,
                        event.start->date.has_value(), calendarID, event.location,
                        event.description, url, selfStatusOf(event), organizerName,
                        std::move(attendees));
}

std::expected<GooglePage<CalendarInfo>, CalendarProviderError>
decodeGoogleCalendarList(QByteArrayView body) {
    auto response = decodeResponseBody<GoogleCalendarListResponse>(body);
    if (!response) {
        return std::unexpected(CalendarProviderError::provider(localized(
            "CalendarProviders", QStringLiteral("Google: takvim listesi çözümlenemedi"))));
    }
    GooglePage<CalendarInfo> page;
    // The token is taken over whatever happens to the items. A page whose entries are all filtered
    // out can still have a successor, so an empty page does not mean the end of the listing.
    page.nextPageToken = response->nextPageToken;
    for (const GoogleCalendarListEntry& entry :
         response->items.value_or(QList<GoogleCalendarListEntry>())) {
        // Absent flags count as false: a calendar is listed unless the service explicitly calls it
        // hidden or deleted.
        if (entry.hidden.value_or(false) || entry.deleted.value_or(false)) {
            continue;
        }
        const QString role = entry.accessRole.value_or(QString());
        // The title is the user's own name for the calendar, else its summary, else its id. The
        // last value is true for the three roles that may change events; "reader", an absent role
        // or an unfamiliar one gives false.
        page.items.append(CalendarInfo{
            entry.id,
            entry.summaryOverride.value_or(entry.summary.value_or(entry.id)),
            QStringLiteral("Google"),
            parseHexColor(entry.backgroundColor),
            role == u"owner"_s || role == u"writer"_s || role == u"writerWithoutPrivateAccess"_s,
        });
    }
    return page;
}

std::expected<GooglePage<MeetingEvent>, CalendarProviderError>
decodeGoogleEvents(QByteArrayView body, const QString& calendarID,
                   const QTimeZone& fallbackTimeZone) {
    auto response = decodeResponseBody<GoogleEventsResponse>(body);
    if (!response) {
        return std::unexpected(CalendarProviderError::provider(
            localized("CalendarProviders", QStringLiteral("Google: etkinlikler çözümlenemedi"))));
    }
    const QTimeZone pageZone = timeZoneNamed(response->timeZone).value_or(fallbackTimeZone);
    GooglePage<MeetingEvent> page;
    page.nextPageToken = response->nextPageToken;
    const QList<GoogleEvent> items = response->items.value_or(QList<GoogleEvent>());
    for (qsizetype position = 0; position < items.size(); ++position) {
        // The position counts every received item, including those that are not mapped: the third
        // item of calendar "work" gets "work#2" even when the first two are dropped.
        const QString fallbackID = calendarID + u'#' + QString::number(position);
        // pageZone is passed as the event's fallback, which completes the order of zones: the
        // event's own, then the page's, then the caller's. An event that cannot be mapped is
        // skipped without failing the page.
        if (auto event = meetingEvent(items.at(position), calendarID, pageZone, fallbackID)) {
            page.items.append(std::move(*event));
        }
    }
    return page;
}

} // namespace orvel
