/*
 * Turns one expanded occurrence into the event the event store hands out. toEvent takes times and
 * identifier from the occurrence and the texts, links and people from the libical component behind
 * it. The small functions above it each translate one libical property or parameter and hold no
 * state of their own. libical keeps the position of a property walk inside the component, so two
 * walks over one component must not be interleaved: the link search finishes and returns plain
 * strings before the organizer and attendees are read.
 */
#include "Platform/EventStore/ICalendarMapping.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvel::ical {

namespace {

// fromUtf8 copies the bytes, so the result does not depend on how long libical keeps its buffer.
QString textOf(const char* value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

// Keeps "not given" apart from "given but empty": null becomes nullopt, while "" becomes a
// present, empty string.
std::optional<QString> optionalText(const char* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    return QString::fromUtf8(value);
}

// A missing PARTSTAT and an unfamiliar one differ: without the parameter the standard's default
// applies (pending), while a value outside the cases below gives unknown.
EventStoreParticipantStatus statusOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantStatus::pending; // NEEDS-ACTION is the default
    }
    switch (icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_NEEDSACTION:
        return EventStoreParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED:
        return EventStoreParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED:
        return EventStoreParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE:
        return EventStoreParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED:
        return EventStoreParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED:
        return EventStoreParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS:
        return EventStoreParticipantStatus::inProcess;
    default:
        return EventStoreParticipantStatus::unknown;
    }
}

// The role as the attendee line states it. toEvent asks for it only when the attendee is not the
// organizer.
EventStoreParticipantRole roleOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_ROLE_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantRole::required; // REQ-PARTICIPANT is the default
    }
    switch (icalparameter_get_role(parameter)) {
    case ICAL_ROLE_CHAIR:
        return EventStoreParticipantRole::chair;
    case ICAL_ROLE_REQPARTICIPANT:
        return EventStoreParticipantRole::required;
    case ICAL_ROLE_OPTPARTICIPANT:
        return EventStoreParticipantRole::optional;
    case ICAL_ROLE_NONPARTICIPANT:
        return EventStoreParticipantRole::nonParticipant;
    default:
        return EventStoreParticipantRole::unknown;
    }
}

// As with the status, a missing CUTYPE means a person, but a value not listed here is unknown
// rather than guessed to be one.
EventStoreParticipantType typeOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_CUTYPE_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantType::person; // INDIVIDUAL is the default
    }
    switch (icalparameter_get_cutype(parameter)) {
    case ICAL_CUTYPE_INDIVIDUAL:
        return EventStoreParticipantType::person;
    case ICAL_CUTYPE_GROUP:
        return EventStoreParticipantType::group;
    case ICAL_CUTYPE_RESOURCE:
        return EventStoreParticipantType::resource;
    case ICAL_CUTYPE_ROOM:
        return EventStoreParticipantType::room;
    default:
        return EventStoreParticipantType::unknown;
    }
}

std::optional<QString> commonNameOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER);
    return parameter == nullptr ? std::nullopt : optionalText(icalparameter_get_cn(parameter));
}

// Only the scheme is normalised: "MAILTO:Ann" becomes "mailto:Ann", keeping the case of the rest
// for display. The 7 is the length of "mailto:". Other schemes pass through, trimmed.
QString participantURL(const char* value) {
    QString url = textOf(value).trimmed();
    if (url.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        url.replace(0, 7, QStringLiteral("mailto:"));
    }
    return url;
}

// Looks at the prefix alone; whether the rest forms a URL is decided when toEvent parses the link.
bool isWebLink(const QString& text) {
    return text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive);
}

// The web links of an HTML text's anchors, in order.
QStringList anchorLinks(const QString& html) {
    // Static, so the pattern is compiled once. The capture takes what stands between the quotes,
    // single or double, with spaces allowed around the equals sign.
    static const QRegularExpression anchor(QStringLiteral("href\\s*=\\s*[\"']([^\"']+)[\"']"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (auto match = anchor.globalMatch(html); match.hasNext();) {
        QString link = match.next().captured(1).trimmed();
        // An attribute value writes "&" as an entity: "?a=1&amp;b=2" has to become "?a=1&b=2" or
        // the link's second parameter would be misnamed.
        link.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        if (isWebLink(link)) {
            links.append(link);
        }
    }
    return links;
}

// Where calendars put a meeting's link besides URL and DESCRIPTION: the conference properties
// (RFC 7986's CONFERENCE, Microsoft's Teams link, Google's Meet link) and the anchors of the
// HTML description Outlook writes beside the plain one (X-ALT-DESC), which the plain one may
// have lost. Only web links: a conference may also be a telephone number.
QStringList meetingLinksBesideTheText(icalcomponent* component) {
    QStringList conference;
    QStringList html;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        const auto kind = icalproperty_isa(property);
        if (kind == ICAL_CONFERENCE_PROPERTY) {
            const QString link = textOf(icalproperty_get_value_as_string(property)).trimmed();
            if (isWebLink(link)) {
                conference.append(link);
            }
        } else if (kind == ICAL_X_PROPERTY) {
            // Property names are case-insensitive in iCalendar, hence upper case before comparing
            // with the names below.
            const QByteArray name = QByteArray(icalproperty_get_x_name(property)).toUpper();
            const QString value = textOf(icalproperty_get_x(property)).trimmed();
            if (name == "X-MICROSOFT-SKYPETEAMSMEETINGURL" || name == "X-GOOGLE-CONFERENCE") {
                if (isWebLink(value)) {
                    conference.append(value);
                }
            } else if (name == "X-ALT-DESC") {
                html.append(anchorLinks(value));
            }
        }
    }
    // Conference links go first wherever they stood in the component, because toEvent gives an
    // event without a URL the first link that parses.
    return conference + html;
}

} // namespace

EventStoreEvent toEvent(const Occurrence& occurrence, const QString& calendarIdentifier,
                        const QSet<QString>& userAddresses) {
    icalcomponent* component = occurrence.source.component;
    EventStoreEvent event;
    event.identifier = occurrence.identifier;
    event.title = optionalText(icalcomponent_get_summary(component));
    // The occurrence's own times, not the component's: the DTSTART of a repeating series names
    // only its first occurrence.
    event.start = Date::fromUnix(occurrence.start);
    event.end = Date::fromUnix(occurrence.end);
    event.isAllDay = occurrence.isAllDay;
    event.calendarIdentifier = calendarIdentifier;
    event.location = optionalText(icalcomponent_get_location(component));
    event.notes = optionalText(icalcomponent_get_description(component));
    if (icalproperty* url = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY)) {
        // Text that does not parse strictly leaves the event without a URL, so a link found
        // elsewhere can take that place below.
        const QUrl parsed(textOf(icalproperty_get_url(url)).trimmed(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isEmpty()) {
            event.url = parsed;
        }
    }
    // Links found elsewhere reach link detection as the event's link when it has none, and
    // otherwise as lines after the notes (each once, and not when the notes already hold it).
    for (const QString& link : meetingLinksBesideTheText(component)) {
        // Example with no URL, no notes and the links A, B, A: A becomes the URL, B becomes the
        // notes, and the second A is skipped as equal to the URL.
        if (!event.url) {
            const QUrl parsed(link, QUrl::StrictMode);
            if (parsed.isValid()) {
                event.url = parsed;
                continue;
            }
        }
        if (event.url && *event.url == QUrl(link)) {
            continue;
        }
        if (!event.notes) {
            event.notes = link;
        } else if (!event.notes->contains(link)) {
            event.notes->append(QLatin1Char('\n') + link);
        }
    }

    // Read before the attendees, since their roles depend on it; stays empty when the event names
    // no organizer.
    QString organizerAddress;
    if (icalproperty* organizer =
            icalcomponent_get_first_property(component, ICAL_ORGANIZER_PROPERTY)) {
        event.organizerName = commonNameOf(organizer);
        organizerAddress = comparableAddress(textOf(icalproperty_get_organizer(organizer)));
    }

    for (icalproperty* attendee =
             icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY);
         attendee != nullptr;
         attendee = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
        EventStoreParticipant participant;
        participant.url = participantURL(icalproperty_get_attendee(attendee));
        participant.name = commonNameOf(attendee);
        participant.status = statusOf(attendee);
        participant.type = typeOf(attendee);
        // The comparable form is lower-case, so an attendee matches the organizer and the user's
        // addresses however each was typed.
        const QString address = comparableAddress(participant.url);
        // The organizer's own attendee line counts as chair whatever its ROLE says. Without the
        // check for empty, an attendee with no address would match a missing organizer.
        participant.role = (!organizerAddress.isEmpty() && address == organizerAddress)
                               ? EventStoreParticipantRole::chair
                               : roleOf(attendee);
        participant.isCurrentUser = !address.isEmpty() && userAddresses.contains(address);
        event.participants.append(participant);
    }
    return event;
}

} // namespace orvel::ical
