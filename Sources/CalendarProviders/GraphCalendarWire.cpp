/*
 * Turns Microsoft Graph JSON about calendars and events into the records shared with the rest of
 * the program. The work has two stages: the Codable decoders check JSON types and fill optional
 * fields, and the mapping functions then decide what an absent field means. The two page functions
 * at the end join the stages: a body that does not decode fails as a whole, while a single entry
 * that cannot be used is merely left out. For events, decodeGraphCalendarView calls meetingEvent,
 * which resolves zones, instants, statuses and attendees through the helpers above it. Nothing is
 * remembered between calls, so pages can be decoded in any order.
 */
#include "CalendarProviders/GraphCalendarWire.h"

#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"

#include <QUuid>

#include <utility>

namespace orvel {

using namespace Qt::StringLiterals;
using coding::CodingPath;
using coding::Decoded;
using coding::ObjectReader;

// MARK: decoding

Decoded<GraphEmailAddress> Codable<GraphEmailAddress>::decode(const QJsonValue& json,
                                                              const CodingPath& path) {
    // The other decoders follow this pattern too. The results of optional() are not looked at, so
    // a field of the wrong type can only surface through finish(), which therefore has to come
    // last and be what is returned.
    ObjectReader reader(json, path);
    GraphEmailAddress address;
    reader.optional("name"_L1, address.name);
    reader.optional("address"_L1, address.address);
    return reader.finish(std::move(address));
}

Decoded<GraphCalendar> Codable<GraphCalendar>::decode(const QJsonValue& json,
                                                      const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphCalendar calendar;
    // A calendar without an id still decodes; decodeGraphCalendars is what drops it, so one odd
    // entry does not cost the whole list.
    reader.optional("id"_L1, calendar.id);
    reader.optional("name"_L1, calendar.name);
    reader.optional("hexColor"_L1, calendar.hexColor);
    reader.optional("color"_L1, calendar.color);
    reader.optional("isDefaultCalendar"_L1, calendar.isDefaultCalendar);
    reader.optional("canEdit"_L1, calendar.canEdit);
    reader.optional("owner"_L1, calendar.owner);
    return reader.finish(std::move(calendar));
}

Decoded<GraphDateTimeTimeZone> Codable<GraphDateTimeTimeZone>::decode(const QJsonValue& json,
                                                                      const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphDateTimeTimeZone value;
    // The time stays text here because it cannot be placed yet: its zone is in the sibling field,
    // and whether only the date counts is known to the enclosing event.
    reader.optional("dateTime"_L1, value.dateTime);
    reader.optional("timeZone"_L1, value.timeZone);
    return reader.finish(std::move(value));
}

Decoded<GraphItemBody> Codable<GraphItemBody>::decode(const QJsonValue& json,
                                                      const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphItemBody body;
    reader.optional("contentType"_L1, body.contentType);
    reader.optional("content"_L1, body.content);
    return reader.finish(std::move(body));
}

Decoded<GraphLocation> Codable<GraphLocation>::decode(const QJsonValue& json,
                                                      const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphLocation location;
    reader.optional("displayName"_L1, location.displayName);
    reader.optional("locationUri"_L1, location.locationUri);
    reader.optional("locationType"_L1, location.locationType);
    return reader.finish(std::move(location));
}

Decoded<GraphOnlineMeetingInfo> Codable<GraphOnlineMeetingInfo>::decode(const QJsonValue& json,
                                                                        const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphOnlineMeetingInfo info;
    reader.optional("joinUrl"_L1, info.joinUrl);
    reader.optional("conferenceId"_L1, info.conferenceId);
    reader.optional("tollNumber"_L1, info.tollNumber);
    reader.optional("quickDial"_L1, info.quickDial);
    return reader.finish(std::move(info));
}

Decoded<GraphRecipient> Codable<GraphRecipient>::decode(const QJsonValue& json,
                                                        const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphRecipient recipient;
    reader.optional("emailAddress"_L1, recipient.emailAddress);
    return reader.finish(std::move(recipient));
}

Decoded<GraphResponseStatus> Codable<GraphResponseStatus>::decode(const QJsonValue& json,
                                                                  const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphResponseStatus status;
    // Kept as raw text because the same word is read differently for an attendee and for the user;
    // see graphAttendeeStatus and graphSelfStatus.
    reader.optional("response"_L1, status.response);
    reader.optional("time"_L1, status.time);
    return reader.finish(std::move(status));
}

Decoded<GraphAttendee> Codable<GraphAttendee>::decode(const QJsonValue& json,
                                                      const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphAttendee attendee;
    reader.optional("type"_L1, attendee.type);
    reader.optional("status"_L1, attendee.status);
    reader.optional("emailAddress"_L1, attendee.emailAddress);
    return reader.finish(std::move(attendee));
}

Decoded<GraphEvent> Codable<GraphEvent>::decode(const QJsonValue& json, const CodingPath& path) {
    ObjectReader reader(json, path);
    GraphEvent event;
    reader.optional("id"_L1, event.id);
    reader.optional("subject"_L1, event.subject);
    reader.optional("bodyPreview"_L1, event.bodyPreview);
    reader.optional("body"_L1, event.body);
    reader.optional("start"_L1, event.start);
    reader.optional("end"_L1, event.end);
    // Both flags stay optional here; meetingEvent reads an absent one as false.
    reader.optional("isAllDay"_L1, event.isAllDay);
    reader.optional("isCancelled"_L1, event.isCancelled);
    reader.optional("location"_L1, event.location);
    reader.optional("webLink"_L1, event.webLink);
    reader.optional("isOnlineMeeting"_L1, event.isOnlineMeeting);
    reader.optional("onlineMeetingProvider"_L1, event.onlineMeetingProvider);
    reader.optional("onlineMeeting"_L1, event.onlineMeeting);
    reader.optional("onlineMeetingUrl"_L1, event.onlineMeetingUrl);
    reader.optional("organizer"_L1, event.organizer);
    reader.optional("attendees"_L1, event.attendees);
    reader.optional("responseStatus"_L1, event.responseStatus);
    reader.optional("seriesMasterId"_L1, event.seriesMasterId);
    reader.optional("type"_L1, event.type);
    return reader.finish(std::move(event));
}

// MARK: mapping

namespace {

// Abbreviations people and older servers write in place of a zone; each names the zone it is
// used for where it is not ambiguous.
const std::pair<QLatin1StringView, QByteArrayView> abbreviations[] = {
    {"GMT"_L1, "UTC"},
    {"BST"_L1, "Europe/London"},
    {"CEST"_L1, "Europe/Paris"},
    {"EEST"_L1, "Europe/Helsinki"},
    {"TRT"_L1, "Europe/Istanbul"},
    {"MSK"_L1, "Europe/Moscow"},
    {"EDT"_L1, "America/New_York"},
    {"CDT"_L1, "America/Chicago"},
    {"MDT"_L1, "America/Denver"},
    {"PST"_L1, "America/Los_Angeles"},
    {"PDT"_L1, "America/Los_Angeles"},
    {"AKST"_L1, "America/Anchorage"},
    {"AKDT"_L1, "America/Anchorage"},
    {"JST"_L1, "Asia/Tokyo"},
    {"KST"_L1, "Asia/Seoul"},
    {"AEST"_L1, "Australia/Sydney"},
    {"AEDT"_L1, "Australia/Sydney"},
};

// Strict mode rejects a malformed link where Qt's default tolerant mode would try to repair it: a
// raw space in the path gives no URL instead of one with "%20" put in.
std::optional<QUrl> parsedURL(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// Reads a timestamp and places it in `zone`. With `dateOnly` just the calendar date counts: the
// clock time and any written offset are dropped, which leaves `zone` alone to place the day. An
// all-day event sent as the 5th at 00:00 with offset zero thus begins at 00:00 on the 5th in
// Istanbul, not at 03:00.
std::optional<Date> instantOf(const QString& text, const QTimeZone& zone, bool dateOnly) {
    auto parsed = parseTimestamp(text);
    if (!parsed) {
        return std::nullopt;
    }
    if (dateOnly) {
        parsed->hour = 0;
        parsed->minute = 0;
        parsed->second = 0;
        parsed->utcOffset.reset();
    }
    return resolveDate(*parsed, zone);
}

} // namespace

// Tries one kind of name after another and returns the first valid zone. "Europe/Paris" ends at
// the identifier lookup, "W. Europe Standard Time" becomes Europe/Berlin through the Windows
// table, and "PDT" gets as far as the abbreviations. A name that no step knows ends as UTC, so the
// caller has no failure to handle.
QTimeZone graphTimeZone(const std::optional<QString>& name) {
    if (!name || name->isEmpty() || name->compare("UTC"_L1, Qt::CaseInsensitive) == 0) {
        return QTimeZone::utc();
    }
    const QByteArray bytes = name->toUtf8();
    // Qt also takes any run of letters as a POSIX rule at offset zero ("PDT"), so the listed
    // identifiers come first and such rules only after the names below.
    if (QTimeZone::isTimeZoneIdAvailable(bytes)) {
        // An invalid zone is not returned; the name goes on to the next step.
        if (QTimeZone zone(bytes); zone.isValid()) {
            return zone;
        }
    }
    // Graph writes Windows zone names ("W. Europe Standard Time") unless asked for UTC; reading
    // them as UTC would move every such meeting by the zone's offset.
    const QByteArray ianaID = QTimeZone::windowsIdToDefaultIanaId(bytes);
    // Qt gives an empty identifier for a name that is not a Windows zone, which is the usual case
    // for abbreviations.
    if (!ianaID.isEmpty()) {
        if (QTimeZone zone(ianaID); zone.isValid()) {
            return zone;
        }
    }
    // The match is case-sensitive. Winter and summer forms share one zone, so the offset comes
    // from the event's date and not from the letters: a July event marked "PST" is read at UTC-7,
    // as Los Angeles then keeps summer time.
    for (const auto& [abbreviation, identifier] : abbreviations) {
        if (*name == abbreviation) {
            if (QTimeZone zone(identifier.toByteArray()); zone.isValid()) {
                return zone;
            }
        }
    }
    // Older identifiers the zone database still knows ("Asia/Calcutta", "US/Eastern").
    return timeZoneNamed(name).value_or(QTimeZone::utc());
}

ParticipantStatus graphAttendeeStatus(const std::optional<QString>& graphResponse) {
    if (!graphResponse) {
        return ParticipantStatus::unknown;
    }
    const QString& response = *graphResponse;
    // An organizer has no invitation to answer, so that response counts as attending.
    // meetingAttendee tests the raw text again to tell the two apart.
    if (response == u"accepted"_s || response == u"organizer"_s) {
        return ParticipantStatus::accepted;
    }
    if (response == u"declined"_s) {
        return ParticipantStatus::declined;
    }
    if (response == u"tentativelyAccepted"_s) {
        return ParticipantStatus::tentative;
    }
    if (response == u"notResponded"_s || response == u"none"_s) {
        return ParticipantStatus::pending;
    }
    return ParticipantStatus::unknown;
}

// Settles the one word that differs for the user and leaves the rest, an absent response included,
// to graphAttendeeStatus.
ParticipantStatus graphSelfStatus(const std::optional<QString>& graphResponse) {
    // "none" on the user's own event means there is nothing to answer, not an open invitation.
    if (graphResponse == u"none"_s) {
        return ParticipantStatus::unknown;
    }
    return graphAttendeeStatus(graphResponse);
}

// Builds the shared attendee record from whichever of address and name is present. The response is
// used twice, once for the status and once to spot the organizer.
MeetingAttendee meetingAttendee(const GraphAttendee& attendee) {
    const std::optional<QString> rawName =
        attendee.emailAddress ? attendee.emailAddress->name : std::nullopt;
    const QString address =
        attendee.emailAddress ? attendee.emailAddress->address.value_or(QString()) : QString();
    // The part before the "@" serves as a display name. Empty pieces are skipped, so "a@b" gives
    // "a" and "@b" gives "b"; "@" alone gives no pieces, and the whole text is used instead of
    // calling first() on an empty list.
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    const QString localPart = pieces.isEmpty() ? address : pieces.first();
    const std::optional<QString> trimmedName =
        rawName ? std::optional(rawName->trimmed()) : std::nullopt;

    MeetingAttendee result;
    // The address is preferred as id because two people can share a name, and because it stays the
    // same from one fetch to the next.
    if (!address.isEmpty()) {
        result.id = address;
    } else if (trimmedName) {
        result.id = *trimmedName;
    } else {
        result.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    // A name made only of spaces is empty after trimming and gives way to the local part. With no
    // address either, the name is left empty.
    result.name = trimmedName && !trimmedName->isEmpty() ? *trimmedName : localPart;
    const std::optional<QString> response =
        attendee.status ? attendee.status->response : std::nullopt;
    result.status = graphAttendeeStatus(response);
    // This has to look at the raw response: the status has already merged "organizer" with
    // "accepted".
    result.isOrganizer = response == u"organizer"_s;
    // The account's own address is not passed in, so the user cannot be recognised here. Their
    // answer reaches the event through responseStatus instead.
    result.isCurrentUser = false;
    return result;
}

// All the reasons for returning nothing come first: cancelled, a missing time, or a time that
// cannot be read. Past the end time, each absent field has a fallback or stays empty, so the event
// is kept.
std::optional<MeetingEvent> meetingEvent(const GraphEvent& event, const QString& calendarID,
                                         const QTimeZone& allDayTimeZone,
                                         const QString& fallbackID) {
    if (event.isCancelled.value_or(false)) {
        return std::nullopt;
    }
    // The dereferences of start and end below rely on this test. A missing zone name is no reason
    // to drop the event, since graphTimeZone reads it as UTC.
    if (!event.start || !event.start->dateTime || !event.end || !event.end->dateTime) {
        return std::nullopt;
    }
    const bool isAllDay = event.isAllDay.value_or(false);
    // An all-day event ignores the zone it names, because its dates mean whole days for the
    // viewer. Otherwise each end has its own zone: 09:00 in London to 12:00 in Paris lasts two
    // hours, not three.
    const QTimeZone startZone = isAllDay ? allDayTimeZone : graphTimeZone(event.start->timeZone);
    const QTimeZone endZone = isAllDay ? allDayTimeZone : graphTimeZone(event.end->timeZone);
    const auto start = instantOf(*event.start->dateTime, startZone, isAllDay);
    if (!start) {
        return std::nullopt;
    }
    // The end day is kept as sent. Graph ends a one-day event at the following midnight, so the
    // record covers the full day.
    const auto end = instantOf(*event.end->dateTime, endZone, isAllDay);
    if (!end) {
        return std::nullopt;
    }

    // Trimming comes before the test so that a subject of spaces also gets the placeholder.
    QString title = event.subject.value_or(QString()).trimmed();
    if (title.isEmpty()) {
        title = localized("CalendarProviders", QStringLiteral("(Başlıksız)"));
    }

    std::optional<QString> location;
    // An empty place name is treated like a missing one, so `location` is either unset or has
    // text.
    if (event.location && event.location->displayName && !event.location->displayName->isEmpty()) {
        location = event.location->displayName;
    }

    // The preview is only a fallback: body content replaces it whenever present. The content is
    // passed on unchanged and may be HTML.
    std::optional<QString> notes = event.bodyPreview;
    if (event.body && event.body->content) {
        notes = event.body->content;
    }

    // A join link that is there but unreadable is not replaced by the older field: both name the
    // same meeting, and the older one may be stale.
    std::optional<QUrl> url;
    // Presence of joinUrl decides, not whether it parses. An onlineMeeting object without a
    // joinUrl still lets the older field be used.
    if (event.onlineMeeting && event.onlineMeeting->joinUrl) {
        url = parsedURL(*event.onlineMeeting->joinUrl);
    } else if (event.onlineMeetingUrl) {
        url = parsedURL(*event.onlineMeetingUrl);
    }

    std::optional<QString> organizerName;
    if (event.organizer && event.organizer->emailAddress) {
        const GraphEmailAddress& organizer = *event.organizer->emailAddress;
        // The address stands in for an absent name, so organizerName can hold an address.
        organizerName = organizer.name ? organizer.name : organizer.address;
    }

    QList<MeetingAttendee> attendees;
    if (event.attendees) {
        for (const GraphAttendee& attendee : *event.attendees) {
            // Rooms and equipment are left out. An attendee with no type compares unequal to
            // "resource" and is kept.
            if (attendee.type != u"resource"_s) {
                attendees.append(meetingAttendee(attendee));
            }
        }
    }

    // The user's own answer is taken from the event itself, not searched for among the attendees.
    const std::optional<QString> selfResponse =
        event.responseStatus ? event.responseStatus->response : std::nullopt;
    return MeetingEvent(event.id.value_or(fallbackID), title, *start, *end, isAllDay, calendarID,
                        location, notes, url, graphSelfStatus(selfResponse), organizerName,
                        std::move(attendees));
}

std::expected<GraphCalendarsPage, CalendarProviderError> decodeGraphCalendars(QByteArrayView body) {
    auto collection = decodeResponseBody<GraphCollection<GraphCalendar>>(body);
    if (!collection) {
        // The decoding error is not passed on; the caller gets only this localized text.
        return std::unexpected(CalendarProviderError::provider(localized(
            "CalendarProviders", QStringLiteral("Microsoft: takvim listesi çözümlenemedi"))));
    }
    GraphCalendarsPage page;
    // The link is copied whatever the page holds. A page can come out empty and still have a
    // successor, so paging has to go by the link and not by the number of entries.
    page.nextLink = collection->nextLink;
    for (const GraphCalendar& calendar : collection->value.value_or(QList<GraphCalendar>())) {
        // Unlike an event, a calendar gets no made-up id, because the id is what identifies it in
        // later calls.
        if (!calendar.id) {
            continue;
        }
        const bool hasOwnerAddress = calendar.owner && calendar.owner->address;
        // The values are matched to fields by position. Several are strings, so swapping two of
        // them would still compile. Without a stated canEdit the calendar counts as read-only.
        page.calendars.append(CalendarInfo{
            *calendar.id,
            calendar.name.value_or(*calendar.id),
            hasOwnerAddress ? *calendar.owner->address : QStringLiteral("Microsoft"),
            parseHexColor(calendar.hexColor),
            calendar.canEdit.value_or(false),
        });
    }
    return page;
}

std::expected<GraphEventsPage, CalendarProviderError>
decodeGraphCalendarView(QByteArrayView body, const QString& calendarID,
                        const QTimeZone& allDayTimeZone) {
    auto collection = decodeResponseBody<GraphCollection<GraphEvent>>(body);
    if (!collection) {
        return std::unexpected(CalendarProviderError::provider(localized(
            "CalendarProviders", QStringLiteral("Microsoft: etkinlikler çözümlenemedi"))));
    }
    GraphEventsPage page;
    page.nextLink = collection->nextLink;
    const QList<GraphEvent> entries = collection->value.value_or(QList<GraphEvent>());
    // The position counts entries as received, including those that are dropped. With calendar
    // "work", a cancelled second entry and a third without an id, the third becomes "work#2".
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const QString fallbackID = calendarID + u'#' + QString::number(position);
        if (auto event =
                meetingEvent(entries.at(position), calendarID, allDayTimeZone, fallbackID)) {
            page.events.append(std::move(*event));
        }
    }
    return page;
}

} // namespace orvel
