// The write side of the system calendar source.

#include "CalendarKit/EventKitCalendarProvider.h"
#include "CalendarKit/EventStoreMapping.h"
#include "OrvelBase/Localization.h"

namespace orvel {

namespace {

constexpr const char* kModule = "CalendarKit";

// Any status other than `fullAccess`, a partial one included, counts as no access.
bool hasFullAccess(const EventStore& store) {
    return store.authorizationStatus() == EventStoreAuthorization::fullAccess;
}

// Fetches the store's calendar list on each call and returns a copy of the first match, so the
// result outlives the temporary list. An identifier that is not listed gives `nullopt`, which
// callers turn into an error of their own choosing.
std::optional<EventStoreCalendar> calendarNamed(EventStore& store, const QString& identifier) {
    for (const auto& calendar : store.calendars()) {
        if (calendar.identifier == identifier) {
            return calendar;
        }
    }
    return std::nullopt;
}

// Only `failed` leaves the switch and passes the store's message on; the other kinds map to a
// fixed error and drop their message.
CalendarWriteError writeError(const EventStoreWriteError& error) {
    switch (error.kind) {
    case EventStoreWriteError::Kind::notFound:
        return CalendarWriteError::eventNotFound();
    case EventStoreWriteError::Kind::readOnly:
        return CalendarWriteError::calendarIsReadOnly();
    case EventStoreWriteError::Kind::notAnAttendee:
        return CalendarWriteError::notAnAttendee();
    case EventStoreWriteError::Kind::failed:
        break;
    }
    return CalendarWriteError::provider(error.message);
}

// The checks shared by the operations that change an existing event.
std::optional<CalendarWriteError> checkEditable(EventStore& store, const QString& eventID) {
    // Access is checked before the lookup, so a caller without it hears `notAuthorized` rather
    // than `eventNotFound` for an event that may well exist.
    if (!hasFullAccess(store)) {
        return CalendarWriteError::notAuthorized();
    }
    const auto event = store.event(eventID);
    if (!event) {
        return CalendarWriteError::eventNotFound();
    }
    // An event without a calendar identifier, or whose calendar the store does not list, is
    // refused as read-only: with no calendar to ask, permission to change it cannot be shown.
    const auto calendar =
        event->calendarIdentifier ? calendarNamed(store, *event->calendarIdentifier) : std::nullopt;
    if (!calendar || !calendar->allowsContentModifications) {
        return CalendarWriteError::calendarIsReadOnly();
    }
    return std::nullopt;
}

} // namespace

// A reply recorded only in the local copy of an invitation never reaches its organizer, and the
// next sync would undo it: the system calendar cannot send replies, so it refuses them, without
// reading or changing anything.
void EventKitCalendarProvider::respond(QString /*eventID*/, ParticipantStatus /*status*/,
                                       Completion completion) {
    using Result = std::expected<void, CalendarWriteError>;
    // Even this fixed refusal goes through the worker, so it arrives like every other result: on
    // the interface thread, after the jobs queued before it.
    m_worker.run<Result>(
        []() -> Result {
            return std::unexpected(CalendarWriteError::provider(localized(
                kModule, QStringLiteral("Sistem takvimi üzerinden katılım yanıtı gönderilemiyor. "
                                        "Google veya Outlook hesabını Orvel'a doğrudan bağlayarak "
                                        "yanıt verebilirsin."))));
        },
        std::move(completion));
}

// Access check, choice of calendar and save form one job, so no other job of this worker can run
// between the checks and the save.
void EventKitCalendarProvider::createEvent(QString title, Date start, Date end,
                                           std::optional<QString> calendarID,
                                           std::optional<QString> notes, std::optional<QUrl> url,
                                           CreateCompletion completion) {
    EventStore* store = m_store.get();
    using Result = std::expected<QString, CalendarWriteError>;
    m_worker.run<Result>(
        [store, title = std::move(title), start, end, calendarID = std::move(calendarID),
         notes = std::move(notes), url = std::move(url)]() -> Result {
            if (!hasFullAccess(*store)) {
                return std::unexpected(CalendarWriteError::notAuthorized());
            }
            // The default calendar is used only when no identifier was given. One that matches
            // nothing is an error, not a reason to fall back, so an event never lands in a
            // calendar the caller did not name.
            const auto calendar = calendarID ? calendarNamed(*store, *calendarID)
                                             : store->defaultCalendarForNewEvents();
            if (!calendar) {
                // `eventNotFound` stands here for a missing calendar: an unknown identifier, or a
                // store that has no default.
                return std::unexpected(CalendarWriteError::eventNotFound());
            }
            if (!calendar->allowsContentModifications) {
                return std::unexpected(CalendarWriteError::calendarIsReadOnly());
            }
            const auto saved = store->saveNewEvent(
                EventStoreNewEvent{title, start, end, calendar->identifier, notes, url});
            if (!saved) {
                return std::unexpected(writeError(saved.error()));
            }
            // `saved` is an expected result around an optional identifier. The store has reported
            // success at this point, so the event may exist even though the caller gets an error:
            // without an identifier it could not be addressed later.
            if (!saved->has_value() || (*saved)->isEmpty()) {
                return std::unexpected(CalendarWriteError::provider(
                    localized(kModule, QStringLiteral("Etkinlik kimliği alınamadı"))));
            }
            return **saved;
        },
        std::move(completion));
}

// Takes a shift, not a new start time, and leaves the date arithmetic to the store. The check and
// the move share one job for the same reason as in `createEvent`.
void EventKitCalendarProvider::reschedule(QString eventID, TimeInterval shift,
                                          Completion completion) {
    EventStore* store = m_store.get();
    using Result = std::expected<void, CalendarWriteError>;
    m_worker.run<Result>(
        [store, eventID = std::move(eventID), shift]() -> Result {
            if (auto refusal = checkEditable(*store, eventID)) {
                return std::unexpected(*refusal);
            }
            // The store can still refuse after `checkEditable` has passed, for instance when the
            // event has gone in the meantime, so its own error is translated too.
            if (auto moved = store->moveEvent(eventID, shift); !moved) {
                return std::unexpected(writeError(moved.error()));
            }
            return {};
        },
        std::move(completion));
}

// Makes no access check and has no way to report an error: the completion gets a plain list, empty
// when the store lists no calendar that can be changed.
void EventKitCalendarProvider::writableCalendars(WritableCalendarsCompletion completion) {
    EventStore* store = m_store.get();
    m_worker.run<QList<CalendarInfo>>(
        [store] {
            QList<CalendarInfo> calendars;
            for (const auto& calendar : store->calendars()) {
                if (calendar.allowsContentModifications) {
                    calendars.append(calendarInfo(calendar));
                }
            }
            return sortedByTitle(std::move(calendars));
        },
        std::move(completion));
}

} // namespace orvel
