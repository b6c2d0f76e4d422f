/*
 * Keeps calendars, events and prepared answers in plain members, all guarded by one mutex, and
 * answers the event store calls from them. Moves and replies pass through changeableEvent(), which
 * settles whether the change is allowed before anything is altered; a new event makes the same
 * kind of checks against its calendar. Successful changes notify observers only after the lock is
 * released, so a handler can read the store again. The private helpers do not lock, and calling
 * them without the mutex would race. The authorization is only stored and reported: queries and
 * writes do not consult it.
 */
#include "Platform/EventStore/InProcessEventStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvel {

namespace {

EventStoreWriteError writeError(EventStoreWriteError::Kind kind) {
    return EventStoreWriteError{kind, {}};
}

// The series an occurrence identifier belongs to: the UID before "/<original start>", or the
// identifier itself for a single event.
QString seriesOf(const QString& identifier) {
    // Matches only at the end of the text: "trip/" followed by eight digits gives "trip", while
    // "trip/day" is returned whole. The second form is eight digits, T, six digits and Z.
    static const QRegularExpression occurrence(QStringLiteral("/(\\d{8}|\\d{8}T\\d{6}Z)$"));
    const auto match = occurrence.match(identifier);
    return match.hasMatch() ? identifier.left(match.capturedStart()) : identifier;
}

} // namespace

void InProcessEventStore::setAuthorization(EventStoreAuthorization authorization) {
    const std::lock_guard lock(m_mutex);
    m_authorization = authorization;
}

void InProcessEventStore::setAccessAnswer(std::expected<bool, QString> answer) {
    const std::lock_guard lock(m_mutex);
    m_accessAnswer = std::move(answer);
}

void InProcessEventStore::setCalendars(QList<EventStoreCalendar> calendars) {
    const std::lock_guard lock(m_mutex);
    m_calendars = std::move(calendars);
}

void InProcessEventStore::setDefaultCalendar(std::optional<QString> identifier) {
    const std::lock_guard lock(m_mutex);
    m_defaultCalendar = std::move(identifier);
}

// Replaces the list without telling observers; simulateExternalChange() does that separately.
void InProcessEventStore::setEvents(QList<EventStoreEvent> events) {
    const std::lock_guard lock(m_mutex);
    m_events = std::move(events);
}

void InProcessEventStore::setProblems(QStringList problems) {
    const std::lock_guard lock(m_mutex);
    m_problems = std::move(problems);
}

// Stays armed until a write passes its own checks and reaches takeFailure(). A second call before
// then replaces the text.
void InProcessEventStore::failNextWrite(QString message) {
    const std::lock_guard lock(m_mutex);
    m_nextFailure = std::move(message);
}

void InProcessEventStore::omitNextIdentifier() {
    const std::lock_guard lock(m_mutex);
    m_omitNextIdentifier = true;
}

QList<EventStoreEvent> InProcessEventStore::allEvents() const {
    const std::lock_guard lock(m_mutex);
    return m_events;
}

int InProcessEventStore::queryCount() const {
    const std::lock_guard lock(m_mutex);
    return m_queryCount;
}

std::thread::id InProcessEventStore::lastQueryThread() const {
    const std::lock_guard lock(m_mutex);
    return m_lastQueryThread;
}

// Takes no lock, so that handlers may call back into the store.
void InProcessEventStore::simulateExternalChange() {
    m_notifier.notify();
}

EventStoreAuthorization InProcessEventStore::authorizationStatus() const {
    const std::lock_guard lock(m_mutex);
    return m_authorization;
}

// A yes or no also changes the authorization reported from then on, while an error text leaves it
// alone. The answer is not used up: asking again gives the same one.
std::expected<bool, QString> InProcessEventStore::requestFullAccess() {
    const std::lock_guard lock(m_mutex);
    if (m_accessAnswer.has_value()) {
        m_authorization =
            *m_accessAnswer ? EventStoreAuthorization::fullAccess : EventStoreAuthorization::denied;
    }
    return m_accessAnswer;
}

QList<EventStoreCalendar> InProcessEventStore::calendars() {
    const std::lock_guard lock(m_mutex);
    return m_calendars;
}

// A default that names a calendar missing from the list counts as no default.
std::optional<EventStoreCalendar> InProcessEventStore::defaultCalendarForNewEvents() {
    const std::lock_guard lock(m_mutex);
    if (!m_defaultCalendar) {
        return std::nullopt;
    }
    for (const auto& calendar : m_calendars) {
        if (calendar.identifier == *m_defaultCalendar) {
            return calendar;
        }
    }
    return std::nullopt;
}

EventStoreQueryResult InProcessEventStore::events(Date from, Date to,
                                                  const QSet<QString>& calendarIdentifiers) {
    const std::lock_guard lock(m_mutex);
    ++m_queryCount;
    m_lastQueryThread = std::this_thread::get_id();
    EventStoreQueryResult result;
    // The problems are copied, not taken, so later queries repeat them until setProblems() is
    // called again.
    result.problems = m_problems;
    for (const auto& event : m_events) {
        // An empty set of identifiers selects no events; it does not mean all calendars.
        if (!calendarIdentifiers.contains(event.calendarIdentifier.value_or(QString()))) {
            continue;
        }
        // The range includes `from` and excludes `to`. For 100 to 200, an event from 50 to 100 is
        // out and one from 199 to 250 is in. An event of no length needs its own test: at 100 it
        // belongs to the range, but `end > from` would drop it.
        const bool overlaps = event.start == event.end ? (event.start >= from && event.start < to)
                                                       : (event.start < to && event.end > from);
        if (overlaps) {
            result.events.append(event);
        }
    }
    return result;
}

std::optional<EventStoreEvent> InProcessEventStore::event(const QString& identifier) {
    const std::lock_guard lock(m_mutex);
    for (const auto& event : m_events) {
        if (event.identifier == identifier) {
            return event;
        }
    }
    return std::nullopt;
}

// Hands out the prepared failure once and clears it, so the write after that goes through.
std::optional<EventStoreWriteError> InProcessEventStore::takeFailure() {
    if (!m_nextFailure) {
        return std::nullopt;
    }
    EventStoreWriteError error{EventStoreWriteError::Kind::failed, *m_nextFailure};
    m_nextFailure.reset();
    return error;
}

// The pointer leads into m_calendars and holds only while the mutex is held and the list is
// unchanged.
const EventStoreCalendar* InProcessEventStore::calendarNamed(const QString& identifier) const {
    const auto found = std::find_if(
        m_calendars.cbegin(), m_calendars.cend(),
        [&](const EventStoreCalendar& calendar) { return calendar.identifier == identifier; });
    return found == m_calendars.cend() ? nullptr : &*found;
}

// Events without an identifier match nothing. The non-const begin() gives the list its own data
// first, so edits through the iterator do not reach copies returned earlier by allEvents().
QList<EventStoreEvent>::iterator InProcessEventStore::eventNamed(const QString& identifier) {
    return std::find_if(m_events.begin(), m_events.end(),
                        [&](const auto& event) { return event.identifier == identifier; });
}

// The checks run in a fixed order: unknown event, read-only calendar, prepared failure. A write
// refused by one of the first two leaves the prepared failure for the next.
std::expected<QList<EventStoreEvent>::iterator, EventStoreWriteError>
InProcessEventStore::changeableEvent(const QString& identifier) {
    const auto found = eventNamed(identifier);
    if (found == m_events.end()) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
    }
    // As in a real store, a listed calendar that takes no changes refuses them; an event of a
    // calendar the test never listed is left changeable.
    const EventStoreCalendar* calendar =
        calendarNamed(found->calendarIdentifier.value_or(QString()));
    if (calendar != nullptr && !calendar->allowsContentModifications) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
    }
    if (auto failure = takeFailure()) {
        return std::unexpected(*failure);
    }
    return found;
}

std::expected<std::optional<QString>, EventStoreWriteError>
InProcessEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    std::optional<QString> identifier;
    {
        const std::lock_guard lock(m_mutex);
        const EventStoreCalendar* calendar = calendarNamed(event.calendarIdentifier);
        // Stricter than changeableEvent(): a new event needs a calendar that is listed.
        if (calendar == nullptr) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
        }
        if (!calendar->allowsContentModifications) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
        }
        if (auto failure = takeFailure()) {
            return std::unexpected(*failure);
        }
        EventStoreEvent saved;
        // Counts memory-1, memory-2 and so on. Without a "/" part, seriesOf() treats each as a
        // series of its own.
        saved.identifier = QStringLiteral("memory-%1").arg(m_nextIdentifier++);
        saved.title = event.title;
        saved.start = event.start;
        saved.end = event.end;
        saved.calendarIdentifier = event.calendarIdentifier;
        saved.notes = event.notes;
        saved.url = event.url;
        m_events.append(saved);
        // Only the returned identifier is withheld; the held event still has one and can be found
        // through allEvents().
        if (!m_omitNextIdentifier) {
            identifier = saved.identifier;
        }
        // Reached only by a save that succeeds, so a refused one keeps the request for the next.
        m_omitNextIdentifier = false;
    }
    // The block above has released the mutex, which is not recursive: a handler reading the store
    // from inside a notification sent under the lock would deadlock.
    m_notifier.notify();
    return identifier;
}

std::expected<void, EventStoreWriteError> InProcessEventStore::moveEvent(const QString& identifier,
                                                                         TimeInterval shift) {
    {
        const std::lock_guard lock(m_mutex);
        const auto changeable = changeableEvent(identifier);
        if (!changeable) {
            return std::unexpected(changeable.error());
        }
        const auto found = *changeable;
        // Tested after changeableEvent(), so a shift of zero is still refused for an unknown or
        // read-only event and still uses up a prepared failure.
        if (shift == 0) {
            return {}; // nothing changes, so nobody is told
        }
        // Both ends move alike, which keeps the length. Other occurrences of the series stay, and
        // the identifier keeps its original start part.
        found->start += shift;
        found->end += shift;
    }
    m_notifier.notify();
    return {};
}

std::expected<void, EventStoreWriteError>
InProcessEventStore::setParticipation(const QString& identifier,
                                      EventStoreParticipantStatus status) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto changeable = changeableEvent(identifier); !changeable) {
            return std::unexpected(changeable.error());
        }
        // The reply is to the invitation, so every held occurrence of the series takes it.
        const QString series = seriesOf(identifier);
        bool answered = false;
        for (auto& event : m_events) {
            // Compares series rather than identifiers, so replying to one occurrence also reaches
            // its siblings. Only the calendar of the event that was named has been checked.
            if (!event.identifier || seriesOf(*event.identifier) != series) {
                continue;
            }
            for (auto& participant : event.participants) {
                if (participant.isCurrentUser) {
                    participant.status = status;
                    answered = true;
                }
            }
        }
        // No current user was found, so no status was altered and returning without a notification
        // is right.
        if (!answered) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notAnAttendee));
        }
    }
    m_notifier.notify();
    return {};
}

EventStoreObservation InProcessEventStore::observeChanges(std::function<void()> handler) {
    return m_notifier.observe(std::move(handler));
}

} // namespace orvel
