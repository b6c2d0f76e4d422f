/*
 * Holds the change notification that stores share, and two helpers that write identifiers and
 * times as text. A notifier owns a locked table of handlers; observe() adds an entry and returns
 * an observation that refers to the table weakly, so an observation may outlive its notifier and
 * then has nothing to remove. notify() copies the table under the lock and calls the handlers
 * after letting go of it.
 */
#include "Platform/EventStore/EventStore.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <map>
#include <mutex>
#include <vector>

namespace orvel {

namespace detail {
struct ChangeObservers {
    mutable std::mutex mutex;
    // Ids start at 1, so 0 can stand for an observation that holds no handler.
    std::uint64_t nextID = 1;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> handlers;
};
} // namespace detail

EventStoreObservation::EventStoreObservation(std::weak_ptr<detail::ChangeObservers> observers,
                                             std::uint64_t id)
    : m_observers(std::move(observers))
    , m_id(id) {}

EventStoreObservation::EventStoreObservation(EventStoreObservation&& other) noexcept
    : m_observers(std::move(other.m_observers))
    , m_id(other.m_id) {
    other.m_id = 0;
}

EventStoreObservation& EventStoreObservation::operator=(EventStoreObservation&& other) noexcept {
    if (this != &other) {
        // Removes the handler held so far, which would otherwise stay registered with nothing left
        // to unregister it.
        release();
        m_observers = std::move(other.m_observers);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

EventStoreObservation::~EventStoreObservation() {
    release();
}

// Stops later notifications: a notify() that has already copied the table may still call this
// handler after release() returns.
void EventStoreObservation::release() {
    if (auto observers = m_observers.lock()) {
        const std::lock_guard lock(observers->mutex);
        observers->handlers.erase(m_id);
    }
    m_observers.reset();
    m_id = 0;
}

ChangeNotifier::ChangeNotifier()
    : m_observers(std::make_shared<detail::ChangeObservers>()) {}

EventStoreObservation ChangeNotifier::observe(std::function<void()> handler) {
    const std::lock_guard lock(m_observers->mutex);
    const auto id = m_observers->nextID++;
    m_observers->handlers.emplace(id, std::make_shared<std::function<void()>>(std::move(handler)));
    return EventStoreObservation(m_observers, id);
}

void ChangeNotifier::notify() const {
    // Handlers run outside the lock so that one may unregister itself or others.
    std::vector<std::shared_ptr<std::function<void()>>> handlers;
    {
        const std::lock_guard lock(m_observers->mutex);
        handlers.reserve(m_observers->handlers.size());
        for (const auto& [id, handler] : m_observers->handlers) {
            handlers.push_back(handler);
        }
    }
    for (const auto& handler : handlers) {
        // Calling an empty std::function would throw, so it is skipped.
        if (*handler) {
            (*handler)();
        }
    }
}

namespace eventstore {

QString stableIdentifier(const QString& calendarIdentifier, const QString& start,
                         const QString& title) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(calendarIdentifier.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(start.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(title.toUtf8());
    // 24 hex digits keep 96 bits of the hash; with the prefix the text has 30 characters.
    return QStringLiteral("orvel-") + QString::fromLatin1(hash.result().toHex().left(24));
}

QString basicUtcText(Date date) {
    const QDateTime utc = date.toQDateTime().toUTC();
    if (!utc.isValid()) {
        return {};
    }
    return utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace eventstore

} // namespace orvel
