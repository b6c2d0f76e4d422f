#pragma once

#include "Platform/EventStore/EventStore.h"

#include <memory>
#include <vector>

namespace orvel {

class Scheduler;

// Several event stores read as one: the desktop's calendar service and the calendars folder,
// in that order. Their calendar identifiers do not meet (the service's carry a prefix), so a
// calendar, and the writes into it, belong to the store that lists it. A store that has nothing
// (the service missing) adds nothing and no error.
class CombinedEventStore final : public EventStore {
public:
    // In order of preference: the first store's default calendar is taken before the next's.
    explicit CombinedEventStore(std::vector<std::shared_ptr<EventStore>> stores);
    ~CombinedEventStore() override;
    CombinedEventStore(const CombinedEventStore&) = delete;
    CombinedEventStore& operator=(const CombinedEventStore&) = delete;

    // The desktop's calendar service first (its module opened on first use), then the
    // calendars folder (watched on `scheduler`).
    [[nodiscard]] static std::shared_ptr<CombinedEventStore> desktopAndFolder(Scheduler& scheduler);

    // Full access when any store grants it; otherwise the last store's state (the folder's,
    // which a request can still change).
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
    // The store whose event this is (the first that finds it).
    EventStore* ownerOfEvent(const QString& identifier);

    std::vector<std::shared_ptr<EventStore>> m_stores;
    ChangeNotifier m_notifier;
    std::vector<EventStoreObservation> m_observations;
};

} // namespace orvel
