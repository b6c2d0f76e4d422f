#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarKit/SerialWorker.h"
#include "Platform/EventStore/EventStore.h"

#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

// The system calendar source: the user's calendar database (the platform's EventStore; on
// Linux the desktop's calendar service and the iCalendar files of the calendars folder) read and
// written on a serial worker of its own, results handed back on the interface thread. Every
// occurrence of a repeating event has an id of its own, so alerts and caches keyed by id tell the
// occurrences apart.
class EventKitCalendarProvider final : public CalendarProvider, public CalendarWriting {
public:
    // Over the desktop's calendar service and the user's calendars folder, results delivered on
    // `scheduler`.
    explicit EventKitCalendarProvider(Scheduler& scheduler);
    EventKitCalendarProvider(std::shared_ptr<EventStore> store, Scheduler& scheduler);
    // Abandons the store's reads (EventStore::abandonReads): the store is this source's alone.
    ~EventKitCalendarProvider() override;
    EventKitCalendarProvider(const EventKitCalendarProvider&) = delete;
    EventKitCalendarProvider& operator=(const EventKitCalendarProvider&) = delete;

    void authorizationStatus(AuthorizationCompletion completion) override;
    void requestAccess(AccessCompletion completion) override;
    void calendars(CalendarsCompletion completion) override;
    void events(Date from, Date to, QSet<QString> calendarIDs,
                EventsCompletion completion) override;
    [[nodiscard]] ChangeStream changes(std::function<void()> onChange) override;

    void respond(QString eventID, ParticipantStatus status, Completion completion) override;
    void createEvent(QString title, Date start, Date end, std::optional<QString> calendarID,
                     std::optional<QString> notes, std::optional<QUrl> url,
                     CreateCompletion completion) override;
    void reschedule(QString eventID, TimeInterval shift, Completion completion) override;
    void writableCalendars(WritableCalendarsCompletion completion) override;

private:
    void installObserverIfNeeded();

    std::shared_ptr<EventStore> m_store;
    std::shared_ptr<ChangeBroadcaster> m_broadcaster;
    std::mutex m_observerMutex;
    std::optional<EventStoreObservation> m_observer;
    // Last, so that it is destroyed first: nothing is handed back to a provider being destroyed.
    SerialWorker m_worker;
};

} // namespace orvel
