#pragma once

#include "CalendarKit/CalendarProvider.h"

#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class Scheduler;

// A calendar source held in memory: it serves the events and calendars it was given, answers
// access requests with a fixed answer, can fail every event query with a fixed error, and
// signals changes only when told to. It never asks the user anything. Results arrive through
// the scheduler, as a real source's do.
class StubCalendarProvider final : public CalendarProvider {
public:
    StubCalendarProvider(CalendarAuthorization authorization, bool grantsAccess,
                         QList<MeetingEvent> events, QList<CalendarInfo> calendars,
                         std::optional<CalendarProviderError> failsWith, Scheduler& scheduler);

    void authorizationStatus(AuthorizationCompletion completion) override;
    // Full access when it grants access, denied otherwise; never fails.
    void requestAccess(AccessCompletion completion) override;
    // The calendars, whatever the authorization and failure.
    void calendars(CalendarsCompletion completion) override;
    // Without full access `notAuthorized`; then the failure, if any; otherwise the events of
    // the calendars (empty set: all) that start before `to` and end after `from`, by start.
    void events(Date from, Date to, QSet<QString> calendarIDs,
                EventsCompletion completion) override;
    [[nodiscard]] ChangeStream changes(std::function<void()> onChange) override;

    // One signal on every open change stream.
    void simulateChange();
    // Replaces the events, then signals a change.
    void replaceEvents(QList<MeetingEvent> events);
    // The lines each later read says beside its events (what it could not read, or read in
    // spite of a problem), as a source of files says them.
    void setReadProblems(QStringList lines);

private:
    mutable std::mutex m_mutex;
    CalendarAuthorization m_authorization;
    bool m_grantsAccess;
    QList<MeetingEvent> m_storedEvents;
    QStringList m_readProblems;
    const QList<CalendarInfo> m_storedCalendars;
    const std::optional<CalendarProviderError> m_failure;
    Scheduler& m_scheduler;
    ChangeBroadcaster m_broadcaster;
};

} // namespace orvel
