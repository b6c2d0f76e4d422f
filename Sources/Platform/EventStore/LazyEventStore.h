#pragma once

#include "Platform/EventStore/EventStore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace orvel {

// An event store made on its first use rather than up front: the desktop calendar service's
// store lives in a module of its own whose libraries are opened only when a calendar is first
// read. Until then, and for good when `make` gives nothing (the service or its module missing),
// it is a store with nothing in it that reports no error, as the service's own store is
// without the service. Change handlers registered before the store is made hear its changes
// once it is. Safe to call from any thread; `make` runs once, on the first caller's thread.
class LazyEventStore final : public EventStore {
public:
    using Make = std::function<std::shared_ptr<EventStore>()>;

    explicit LazyEventStore(Make make);
    ~LazyEventStore() override;
    LazyEventStore(const LazyEventStore&) = delete;
    LazyEventStore& operator=(const LazyEventStore&) = delete;

    // Whether the first use has come (and `make` has run).
    [[nodiscard]] bool isMade() const;

    [[nodiscard]] EventStoreAuthorization authorizationStatus() const override;
    std::expected<bool, QString> requestFullAccess() override;
    [[nodiscard]] QList<EventStoreCalendar> calendars() override;
    [[nodiscard]] std::optional<EventStoreCalendar> defaultCalendarForNewEvents() override;
    [[nodiscard]] EventStoreQueryResult events(Date from, Date to,
                                               const QSet<QString>& calendarIdentifiers) override;
    [[nodiscard]] std::optional<EventStoreEvent> event(const QString& identifier) override;
    std::expected<std::optional<QString>, EventStoreWriteError>
    saveNewEvent(const EventStoreNewEvent& event) override;
    std::expected<void, EventStoreWriteError> moveEvent(const QString& identifier,
                                                        TimeInterval shift) override;
    std::expected<void, EventStoreWriteError>
    setParticipation(const QString& identifier, EventStoreParticipantStatus status) override;
    [[nodiscard]] EventStoreObservation observeChanges(std::function<void()> handler) override;
    void abandonReads() override;

private:
    // The made store; null when there is none.
    EventStore* store() const;

    mutable std::once_flag m_once;
    mutable std::atomic<bool> m_made = false;
    mutable Make m_make;
    mutable std::shared_ptr<EventStore> m_store;
    mutable EventStoreObservation m_forwarding;
    ChangeNotifier m_notifier;
};

} // namespace orvel
