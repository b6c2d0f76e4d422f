#include "CalendarKit/EventKitCalendarProvider.h"

#include "CalendarKit/EventStoreMapping.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "Platform/EventStore/CombinedEventStore.h"

#include <algorithm>

namespace orvel {

namespace {

CalendarAuthorization calendarAuthorization(EventStoreAuthorization authorization) {
    switch (authorization) {
    case EventStoreAuthorization::notDetermined:
        return CalendarAuthorization::notDetermined;
    case EventStoreAuthorization::restricted:
        return CalendarAuthorization::restricted;
    case EventStoreAuthorization::denied:
        return CalendarAuthorization::denied;
    case EventStoreAuthorization::fullAccess:
        return CalendarAuthorization::fullAccess;
    case EventStoreAuthorization::writeOnly:
        return CalendarAuthorization::writeOnly;
    }
    return CalendarAuthorization::denied;
}

} // namespace

EventKitCalendarProvider::EventKitCalendarProvider(Scheduler& scheduler)
    : EventKitCalendarProvider(CombinedEventStore::desktopAndFolder(scheduler), scheduler) {}

EventKitCalendarProvider::EventKitCalendarProvider(std::shared_ptr<EventStore> store,
                                                   Scheduler& scheduler)
    : m_store(std::move(store))
    , m_broadcaster(std::make_shared<ChangeBroadcaster>(scheduler))
    , m_worker(scheduler) {}

EventKitCalendarProvider::~EventKitCalendarProvider() {
    // A read under way holds the store and would run to its end, and the process's end waits
    // for the pool's jobs: nobody takes its result any more, so it ends now.
    m_store->abandonReads();
}

void EventKitCalendarProvider::authorizationStatus(AuthorizationCompletion completion) {
    // Held by the job, which may outlive the provider.
    const std::shared_ptr<EventStore> store = m_store;
    m_worker.run<CalendarAuthorization>(
        [store] { return calendarAuthorization(store->authorizationStatus()); },
        std::move(completion));
}

void EventKitCalendarProvider::requestAccess(AccessCompletion completion) {
    // Held by the job, which may outlive the provider.
    const std::shared_ptr<EventStore> store = m_store;
    m_worker.run<std::expected<bool, QString>>([store] { return store->requestFullAccess(); },
                                               std::move(completion));
}

void EventKitCalendarProvider::calendars(CalendarsCompletion completion) {
    // Held by the job, which may outlive the provider.
    const std::shared_ptr<EventStore> store = m_store;
    m_worker.run<QList<CalendarInfo>>(
        [store] {
            QList<CalendarInfo> calendars;
            for (const auto& calendar : store->calendars()) {
                calendars.append(calendarInfo(calendar));
            }
            return sortedByTitle(std::move(calendars));
        },
        std::move(completion));
}

void EventKitCalendarProvider::events(Date from, Date to, QSet<QString> calendarIDs,
                                      EventsCompletion completion) {
    // Held by the job, which may outlive the provider.
    const std::shared_ptr<EventStore> store = m_store;
    using Result = std::expected<CalendarEvents, CalendarProviderError>;
    m_worker.run<Result>(
        [store, from, to, calendarIDs = std::move(calendarIDs)]() -> Result {
            if (store->authorizationStatus() != EventStoreAuthorization::fullAccess) {
                return std::unexpected(CalendarProviderError::notAuthorized());
            }
            QSet<QString> kept;
            for (const auto& calendar : store->calendars()) {
                if (calendarIDs.isEmpty() || calendarIDs.contains(calendar.identifier)) {
                    kept.insert(calendar.identifier);
                }
            }
            // A selection that names no existing calendar reads nothing, not everything.
            if (kept.isEmpty()) {
                return CalendarEvents{};
            }
            const EventStoreQueryResult found = store->events(from, to, kept);
            // Part of the calendars missing from a read would look like cancelled meetings.
            if (found.failure) {
                qCWarning(lcEventKit).noquote()
                    << QStringLiteral("takvim okunamadı: %1").arg(*found.failure);
                return std::unexpected(CalendarProviderError::unavailable());
            }
            CalendarEvents result;
            result.events.reserve(found.events.size());
            for (const auto& event : found.events) {
                const QString fallbackID = eventstore::stableIdentifier(
                    event.calendarIdentifier.value_or(QString()),
                    eventstore::basicUtcText(event.start), event.title.value_or(QString()));
                result.events.append(meetingEvent(event, fallbackID));
            }
            std::stable_sort(result.events.begin(), result.events.end(),
                             [](const MeetingEvent& lhs, const MeetingEvent& rhs) {
                                 return lhs.start < rhs.start;
                             });
            // The store orders the lines once it has the calendars as the read left them.
            result.partialFailure = summarizeReadProblems(found.problems, {});
            result.problems = found.problems;
            return result;
        },
        std::move(completion));
}

void EventKitCalendarProvider::installObserverIfNeeded() {
    const std::lock_guard lock(m_observerMutex);
    if (m_observer) {
        return;
    }
    std::weak_ptr<ChangeBroadcaster> broadcaster = m_broadcaster;
    m_observer = m_store->observeChanges([broadcaster] {
        if (auto alive = broadcaster.lock()) {
            qCDebug(lcEventKit).noquote() << QStringLiteral("takvim değişikliği bildirimi");
            alive->signal();
        }
    });
}

ChangeStream EventKitCalendarProvider::changes(std::function<void()> onChange) {
    installObserverIfNeeded();
    return m_broadcaster->open(std::move(onChange));
}

} // namespace orvel
