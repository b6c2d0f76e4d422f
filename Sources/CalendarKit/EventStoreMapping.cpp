/*
 * Translates the calendar store's records into the shared model and puts calendar lists in display
 * order. An event is converted together with its participants, whose statuses go through the same
 * mapping as the current user's own reply. Values the store leaves out are replaced on the way, so
 * the model gets a title, an identifier and a name to work with. The conversions keep no state;
 * sorting keeps one collator per thread.
 */
#include "CalendarKit/EventStoreMapping.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Text.h"

#include <QCollator>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace orvel {

// The four statuses without a counterpart in the model end as `unknown`. They are listed instead
// of caught by a `default`, so a compiler that checks enum switches can point out a new status.
ParticipantStatus participantStatus(EventStoreParticipantStatus status) {
    switch (status) {
    case EventStoreParticipantStatus::pending:
        return ParticipantStatus::pending;
    case EventStoreParticipantStatus::accepted:
        return ParticipantStatus::accepted;
    case EventStoreParticipantStatus::declined:
        return ParticipantStatus::declined;
    case EventStoreParticipantStatus::tentative:
        return ParticipantStatus::tentative;
    case EventStoreParticipantStatus::unknown:
    case EventStoreParticipantStatus::delegated:
    case EventStoreParticipantStatus::completed:
    case EventStoreParticipantStatus::inProcess:
        break;
    }
    return ParticipantStatus::unknown;
}

MeetingAttendee meetingAttendee(const EventStoreParticipant& participant) {
    const QString address = QString(participant.url).remove(QStringLiteral("mailto:"));
    std::optional<QString> name;
    if (participant.name) {
        name = text::trimmedWhitespaceAndNewlines(*participant.name);
    }
    QString localPart = address;
    // Takes the first non-empty piece: "a@b" gives "a", "@b" gives "b". If there is none,
    // `localPart` remains the whole address.
    for (const QString& piece : address.split(QLatin1Char('@'))) {
        if (!piece.isEmpty()) {
            localPart = piece;
            break;
        }
    }

    MeetingAttendee attendee;
    // The address is preferred as identifier, since two people can share a name. The random UUID
    // of the last branch is new on each conversion, so such an attendee cannot be matched between
    // two reads.
    if (!address.isEmpty()) {
        attendee.id = address;
    } else if (name) {
        attendee.id = *name;
    } else {
        attendee.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    // A name that is blank after trimming counts as missing.
    attendee.name = (name && !name->isEmpty()) ? *name : localPart;
    attendee.status = participantStatus(participant.status);
    attendee.isOrganizer = participant.role == EventStoreParticipantRole::chair;
    attendee.isCurrentUser = participant.isCurrentUser;
    return attendee;
}

MeetingEvent meetingEvent(const EventStoreEvent& event, const QString& fallbackID) {
    QString title = event.title ? text::trimmedWhitespaceAndNewlines(*event.title) : QString();
    if (title.isEmpty()) {
        title = localized("CalendarKit", QStringLiteral("(Başlıksız)"));
    }

    // Searched over all participants, before the filter on people below, so the user's own reply
    // is found whatever type their entry has. The first match wins; with none the status stays
    // `unknown`.
    ParticipantStatus selfStatus = ParticipantStatus::unknown;
    for (const auto& participant : event.participants) {
        if (participant.isCurrentUser) {
            selfStatus = participantStatus(participant.status);
            break;
        }
    }
    QList<MeetingAttendee> attendees;
    for (const auto& participant : event.participants) {
        // Rooms, resources and groups are not people at the meeting.
        if (participant.type == EventStoreParticipantType::person) {
            attendees.append(meetingAttendee(participant));
        }
    }

    return MeetingEvent(event.identifier.value_or(fallbackID), title, event.start, event.end,
                        event.isAllDay, event.calendarIdentifier.value_or(QString()),
                        event.location, event.notes, event.url, selfStatus, event.organizerName,
                        std::move(attendees));
}

CalendarInfo calendarInfo(const EventStoreCalendar& calendar) {
    // Filled by position: the order here must follow the order of the fields in `CalendarInfo`.
    return CalendarInfo{calendar.identifier,
                        calendar.title,
                        calendar.sourceTitle.value_or(QString()),
                        calendar.colorRGBA,
                        calendar.allowsContentModifications,
                        calendar.failure,
                        calendar.problems};
}

QList<CalendarInfo> sortedByTitle(QList<CalendarInfo> calendars) {
    // The C locale collates by code point and ignores the options, so it stands in for no
    // language in particular here.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    // Opening a collator is costly and every refresh sorts; one per thread and locale.
    thread_local std::optional<QCollator> cached;
    // The default locale is read anew on each call, so a changed language replaces the collator at
    // the next sort.
    if (!cached || cached->locale() != locale) {
        cached.emplace(locale);
        // With numeric mode "Team 2" comes before "Team 10"; compared digit by digit it would come
        // after.
        cached->setNumericMode(true);
        cached->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const QCollator& collator = *cached;
    std::stable_sort(calendars.begin(), calendars.end(),
                     [&collator](const CalendarInfo& lhs, const CalendarInfo& rhs) {
                         return collator.compare(lhs.title, rhs.title) < 0;
                     });
    return calendars;
}

} // namespace orvel
