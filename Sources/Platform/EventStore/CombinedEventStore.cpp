/*
 * Presents several event stores as a single one by asking them in list order. Calendar lists and
 * date-range queries are concatenated, lookups stop at the first store that answers, and a write
 * goes to one store: the one listing the target calendar for a new event, the one finding the
 * identifier for a change. Change notices from the stores are passed on through one shared
 * notifier, and the registrations behind them last as long as this object.
 */
#include "Platform/EventStore/CombinedEventStore.h"

#include "Platform/EventStore/DesktopCalendarModule.h"
#include "Platform/EventStore/ICalendarEventStore.h"

namespace orvel {

CombinedEventStore::CombinedEventStore(std::vector<std::shared_ptr<EventStore>> stores)
    : m_stores(std::move(stores)) {
    // The lambda holds a copy of the notifier, which shares its table of handlers with m_notifier,
    // so it does not point back at this object.
    for (const auto& store : m_stores) {
        m_observations.push_back(
            store->observeChanges([notifier = m_notifier] { notifier.notify(); }));
    }
}

CombinedEventStore::~CombinedEventStore() = default;

std::shared_ptr<CombinedEventStore> CombinedEventStore::desktopAndFolder(Scheduler& scheduler) {
    return std::make_shared<CombinedEventStore>(std::vector<std::shared_ptr<EventStore>>{
        DesktopCalendarModule::lazyStore(), std::make_shared<ICalendarEventStore>(scheduler)});
}

EventStoreAuthorization CombinedEventStore::authorizationStatus() const {
    // An empty list of stores leaves this initial value as the answer.
    auto status = EventStoreAuthorization::notDetermined;
    for (const auto& store : m_stores) {
        status = store->authorizationStatus();
        if (status == EventStoreAuthorization::fullAccess) {
            return status;
        }
    }
    return status;
}

std::expected<bool, QString> CombinedEventStore::requestFullAccess() {
    // Every store is asked (the folder is made on request even when the service answers).
    bool granted = false;
    std::optional<QString> firstError;
    for (const auto& store : m_stores) {
        const auto answer = store->requestFullAccess();
        if (answer) {
            granted = granted || *answer;
        } else if (!firstError) {
            firstError = answer.error();
        }
    }
    // An error is reported only when no store granted access: an error and true give true, an
    // error and false give the error, false and false give false.
    if (!granted && firstError) {
        return std::unexpected(*firstError);
    }
    return granted;
}

QList<EventStoreCalendar> CombinedEventStore::calendars() {
    QList<EventStoreCalendar> all;
    for (const auto& store : m_stores) {
        all.append(store->calendars());
    }
    return all;
}

std::optional<EventStoreCalendar> CombinedEventStore::defaultCalendarForNewEvents() {
    for (const auto& store : m_stores) {
        if (auto calendar = store->defaultCalendarForNewEvents()) {
            return calendar;
        }
    }
    return std::nullopt;
}

EventStoreQueryResult CombinedEventStore::events(Date from, Date to,
                                                 const QSet<QString>& calendarIdentifiers) {
    EventStoreQueryResult all;
    for (const auto& store : m_stores) {
        EventStoreQueryResult part = store->events(from, to, calendarIdentifiers);
        all.events.append(std::move(part.events));
        all.problems.append(std::move(part.problems));
        // The first failure is kept and the later stores are still read, so a result can hold
        // events together with a failure.
        if (part.failure && !all.failure) {
            all.failure = std::move(part.failure);
        }
    }
    return all;
}

EventStore* CombinedEventStore::ownerOfEvent(const QString& identifier) {
    for (const auto& store : m_stores) {
        // Ownership is found by a full event lookup, so a move or a reply costs at least one
        // lookup before the write starts. The pointer returned is borrowed from m_stores.
        if (store->event(identifier)) {
            return store.get();
        }
    }
    return nullptr;
}

std::optional<EventStoreEvent> CombinedEventStore::event(const QString& identifier) {
    for (const auto& store : m_stores) {
        if (auto found = store->event(identifier)) {
            return found;
        }
    }
    return std::nullopt;
}

std::expected<std::optional<QString>, EventStoreWriteError>
CombinedEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    for (const auto& store : m_stores) {
        // The target calendar must be in the list the store gives at this moment; if no store
        // lists it, nothing is written and the answer is notFound.
        for (const auto& calendar : store->calendars()) {
            if (calendar.identifier == event.calendarIdentifier) {
                return store->saveNewEvent(event);
            }
        }
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

std::expected<void, EventStoreWriteError> CombinedEventStore::moveEvent(const QString& identifier,
                                                                        TimeInterval shift) {
    if (EventStore* owner = ownerOfEvent(identifier)) {
        return owner->moveEvent(identifier, shift);
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

std::expected<void, EventStoreWriteError>
CombinedEventStore::setParticipation(const QString& identifier,
                                     EventStoreParticipantStatus status) {
    if (EventStore* owner = ownerOfEvent(identifier)) {
        return owner->setParticipation(identifier, status);
    }
    return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
}

EventStoreObservation CombinedEventStore::observeChanges(std::function<void()> handler) {
    return m_notifier.observe(std::move(handler));
}

void CombinedEventStore::abandonReads() {
    for (const auto& store : m_stores) {
        store->abandonReads();
    }
}

} // namespace orvel
