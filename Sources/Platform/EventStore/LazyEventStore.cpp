/*
 * Stands in for an event store that is created on demand. Each query or write goes through
 * store(), which runs the factory on the first such call and returns the same pointer, possibly
 * null, ever after. With a null store, reads give empty results and writes give notFound.
 * Observers register with this object's own notifier, and the made store's changes are forwarded
 * to it.
 */
#include "Platform/EventStore/LazyEventStore.h"

namespace orvel {

LazyEventStore::LazyEventStore(Make make)
    : m_make(std::move(make)) {}

// The forwarding goes before the store it observes.
LazyEventStore::~LazyEventStore() {
    // Members are destroyed in reverse order, which would take m_notifier before the forwarding;
    // resetting it here ends the forwarding while everything else still exists.
    m_forwarding = EventStoreObservation();
}

EventStore* LazyEventStore::store() const {
    // Threads arriving during the first call wait here until the store is ready, then all see the
    // same result.
    std::call_once(m_once, [this] {
        // Emptying m_make lets go of whatever the factory captured once it has run. An empty
        // factory is skipped and leaves the store null.
        if (Make make = std::exchange(m_make, nullptr)) {
            m_store = make();
        }
        if (m_store) {
            // Captures a copy of the notifier and not `this`, so the handler does not refer back
            // to this object.
            m_forwarding = m_store->observeChanges([notifier = m_notifier] { notifier.notify(); });
        }
        // Set last, so a true value means the store and its forwarding are in place. It is also
        // set when the factory gave nothing.
        m_made = true;
    });
    return m_store.get();
}

bool LazyEventStore::isMade() const {
    return m_made.load();
}

EventStoreAuthorization LazyEventStore::authorizationStatus() const {
    EventStore* made = store();
    return made != nullptr ? made->authorizationStatus() : EventStoreAuthorization::notDetermined;
}

// Without a store the request counts as refused, not as failed, so there is no error text.
std::expected<bool, QString> LazyEventStore::requestFullAccess() {
    EventStore* made = store();
    return made != nullptr ? made->requestFullAccess() : false;
}

QList<EventStoreCalendar> LazyEventStore::calendars() {
    EventStore* made = store();
    return made != nullptr ? made->calendars() : QList<EventStoreCalendar>();
}

std::optional<EventStoreCalendar> LazyEventStore::defaultCalendarForNewEvents() {
    EventStore* made = store();
    return made != nullptr ? made->defaultCalendarForNewEvents() : std::nullopt;
}

EventStoreQueryResult LazyEventStore::events(Date from, Date to,
                                             const QSet<QString>& calendarIdentifiers) {
    EventStore* made = store();
    return made != nullptr ? made->events(from, to, calendarIdentifiers) : EventStoreQueryResult();
}

std::optional<EventStoreEvent> LazyEventStore::event(const QString& identifier) {
    EventStore* made = store();
    return made != nullptr ? made->event(identifier) : std::nullopt;
}

// Unlike the reads, a write without a store has to report an error, or the caller would believe
// the event was kept.
std::expected<std::optional<QString>, EventStoreWriteError>
LazyEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    if (EventStore* made = store()) {
        return made->saveNewEvent(event);
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

std::expected<void, EventStoreWriteError> LazyEventStore::moveEvent(const QString& identifier,
                                                                    TimeInterval shift) {
    if (EventStore* made = store()) {
        return made->moveEvent(identifier, shift);
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

std::expected<void, EventStoreWriteError>
LazyEventStore::setParticipation(const QString& identifier, EventStoreParticipantStatus status) {
    if (EventStore* made = store()) {
        return made->setParticipation(identifier, status);
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

EventStoreObservation LazyEventStore::observeChanges(std::function<void()> handler) {
    // Registering a handler is no use of the store: it is not made for it.
    return m_notifier.observe(std::move(handler));
}

void LazyEventStore::abandonReads() {
    // A store not made yet has no read to end (and is not made for this).
    if (m_made.load()) {
        // The factory has already run at this point, so store() only fetches the pointer, which
        // may still be null.
        if (EventStore* made = store()) {
            made->abandonReads();
        }
    }
}

} // namespace orvel
