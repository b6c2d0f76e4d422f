#include "Platform/EventStore/InProcessEventStore.h"

#include <algorithm>

namespace orvel {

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

void InProcessEventStore::setEvents(QList<EventStoreEvent> events) {
    const std::lock_guard lock(m_mutex);
    m_events = std::move(events);
}

void InProcessEventStore::setProblems(QStringList problems) {
    const std::lock_guard lock(m_mutex);
    m_problems = std::move(problems);
}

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

void InProcessEventStore::simulateExternalChange() {
    m_notifier.notify();
}

EventStoreAuthorization InProcessEventStore::authorizationStatus() const {
    const std::lock_guard lock(m_mutex);
    return m_authorization;
}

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
    result.problems = m_problems;
    for (const auto& event : m_events) {
        if (!calendarIdentifiers.contains(event.calendarIdentifier.value_or(QString()))) {
            continue;
        }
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

std::optional<EventStoreWriteError> InProcessEventStore::takeFailure() {
    if (!m_nextFailure) {
        return std::nullopt;
    }
    EventStoreWriteError error{EventStoreWriteError::Kind::failed, *m_nextFailure};
    m_nextFailure.reset();
    return error;
}

std::expected<std::optional<QString>, EventStoreWriteError>
InProcessEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    std::optional<QString> identifier;
    {
        const std::lock_guard lock(m_mutex);
        if (auto failure = takeFailure()) {
            return std::unexpected(*failure);
        }
        EventStoreEvent saved;
        saved.identifier = QStringLiteral("memory-%1").arg(m_nextIdentifier++);
        saved.title = event.title;
        saved.start = event.start;
        saved.end = event.end;
        saved.calendarIdentifier = event.calendarIdentifier;
        saved.notes = event.notes;
        saved.url = event.url;
        m_events.append(saved);
        if (!m_omitNextIdentifier) {
            identifier = saved.identifier;
        }
        m_omitNextIdentifier = false;
    }
    m_notifier.notify();
    return identifier;
}

std::expected<void, EventStoreWriteError> InProcessEventStore::moveEvent(const QString& identifier,
                                                                         TimeInterval shift) {
    {
        const std::lock_guard lock(m_mutex);
        if (auto failure = takeFailure()) {
            return std::unexpected(*failure);
        }
        auto found = std::find_if(m_events.begin(), m_events.end(), [&](const auto& event) {
            return event.identifier == identifier;
        });
        if (found == m_events.end()) {
            return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
        }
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
        if (auto failure = takeFailure()) {
            return std::unexpected(*failure);
        }
        auto found = std::find_if(m_events.begin(), m_events.end(), [&](const auto& event) {
            return event.identifier == identifier;
        });
        if (found == m_events.end()) {
            return std::unexpected(EventStoreWriteError{EventStoreWriteError::Kind::notFound, {}});
        }
        bool answered = false;
        for (auto& participant : found->participants) {
            if (participant.isCurrentUser) {
                participant.status = status;
                answered = true;
            }
        }
        if (!answered) {
            return std::unexpected(
                EventStoreWriteError{EventStoreWriteError::Kind::notAnAttendee, {}});
        }
    }
    m_notifier.notify();
    return {};
}

EventStoreObservation InProcessEventStore::observeChanges(std::function<void()> handler) {
    return m_notifier.observe(std::move(handler));
}

} // namespace orvel
