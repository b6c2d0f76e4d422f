#pragma once

#include "Platform/EventStore/EventStore.h"

#include <mutex>
#include <thread>

namespace orvel {

// An event store held in memory, for tests: the test sets calendars, occurrences and the
// authorization, and can make the next save fail. Writes check what a real store checks (the
// calendar or event exists, its calendar takes changes, the user is invited), change the held
// occurrences and notify observers, as a real store does. Occurrences of one series share the
// identifier's part before "/<original start>".
class InProcessEventStore final : public EventStore {
public:
    InProcessEventStore() = default;

    void setAuthorization(EventStoreAuthorization authorization);
    // What requestFullAccess() answers: granted or refused, or an error text when asking fails.
    void setAccessAnswer(std::expected<bool, QString> answer);
    void setCalendars(QList<EventStoreCalendar> calendars);
    void setDefaultCalendar(std::optional<QString> identifier);
    void setEvents(QList<EventStoreEvent> events);
    // The next write fails with this text.
    void failNextWrite(QString message);
    // The next saved event gets no identifier.
    void omitNextIdentifier();

    [[nodiscard]] QList<EventStoreEvent> allEvents() const;
    // How many date-range queries were made, and on which thread the last one ran.
    [[nodiscard]] int queryCount() const;
    [[nodiscard]] std::thread::id lastQueryThread() const;
    // Tells observers that the data changed, as another program's edit would.
    void simulateExternalChange();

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

    // Problems the next query reports besides its events.
    void setProblems(QStringList problems);

private:
    // Called with the mutex held.
    std::optional<EventStoreWriteError> takeFailure();
    [[nodiscard]] const EventStoreCalendar* calendarNamed(const QString& identifier) const;
    QList<EventStoreEvent>::iterator eventNamed(const QString& identifier);
    // The event a move or a reply may change, or why it may not.
    std::expected<QList<EventStoreEvent>::iterator, EventStoreWriteError>
    changeableEvent(const QString& identifier);

    mutable std::mutex m_mutex;
    EventStoreAuthorization m_authorization = EventStoreAuthorization::fullAccess;
    std::expected<bool, QString> m_accessAnswer = true;
    QList<EventStoreCalendar> m_calendars;
    std::optional<QString> m_defaultCalendar;
    QList<EventStoreEvent> m_events;
    QStringList m_problems;
    std::optional<QString> m_nextFailure;
    bool m_omitNextIdentifier = false;
    int m_nextIdentifier = 1;
    int m_queryCount = 0;
    std::thread::id m_lastQueryThread;
    ChangeNotifier m_notifier;
};

} // namespace orvel
