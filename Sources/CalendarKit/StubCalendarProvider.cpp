/*
 * Serves calendar queries from lists held in memory. Each query settles its answer at the time of
 * the call and posts it to the scheduler, so later changes to the stub do not alter an answer
 * already on its way. The state that can change is guarded by one mutex, which is released before
 * anything is posted or signalled. An access request rewrites the authorization that later event
 * queries check.
 */
#include "CalendarKit/StubCalendarProvider.h"

#include "OrvelBase/Scheduler.h"

#include <algorithm>

namespace orvel {

StubCalendarProvider::StubCalendarProvider(CalendarAuthorization authorization, bool grantsAccess,
                                           QList<MeetingEvent> events,
                                           QList<CalendarInfo> calendars,
                                           std::optional<CalendarProviderError> failsWith,
                                           Scheduler& scheduler)
    : m_authorization(authorization)
    , m_grantsAccess(grantsAccess)
    , m_storedEvents(std::move(events))
    , m_storedCalendars(std::move(calendars))
    , m_failure(std::move(failsWith))
    , m_scheduler(scheduler)
    , m_broadcaster(scheduler) {}

void StubCalendarProvider::authorizationStatus(AuthorizationCompletion completion) {
    CalendarAuthorization authorization;
    {
        const std::lock_guard lock(m_mutex);
        authorization = m_authorization;
    }
    m_scheduler.post([completion = std::move(completion), authorization] {
        if (completion) {
            completion(authorization);
        }
    });
}

void StubCalendarProvider::requestAccess(AccessCompletion completion) {
    bool granted = false;
    {
        const std::lock_guard lock(m_mutex);
        granted = m_grantsAccess;
        // The answer is recorded, so later calls of `authorizationStatus` and `events` follow it.
        // A refusal also takes away full access the stub was constructed with.
        m_authorization =
            granted ? CalendarAuthorization::fullAccess : CalendarAuthorization::denied;
    }
    m_scheduler.post([completion = std::move(completion), granted] {
        if (completion) {
            completion(granted);
        }
    });
}

void StubCalendarProvider::calendars(CalendarsCompletion completion) {
    // Needs no lock: `m_storedCalendars` is const and never changes after construction.
    m_scheduler.post([completion = std::move(completion), calendars = m_storedCalendars] {
        if (completion) {
            completion(calendars);
        }
    });
}

void StubCalendarProvider::events(Date from, Date to, QSet<QString> calendarIDs,
                                  EventsCompletion completion) {
    std::expected<CalendarEvents, CalendarProviderError> result;
    {
        const std::lock_guard lock(m_mutex);
        if (m_authorization != CalendarAuthorization::fullAccess) {
            result = std::unexpected(CalendarProviderError::notAuthorized());
        } else if (m_failure) {
            result = std::unexpected(*m_failure);
        } else {
            CalendarEvents found;
            for (const auto& event : m_storedEvents) {
                if (!calendarIDs.isEmpty() && !calendarIDs.contains(event.calendarID)) {
                    continue;
                }
                // Both comparisons are strict, so events that merely touch the range are left out.
                // For 10:00 to 11:00, an event from 9:30 to 10:30 is kept, while one from 9:00 to
                // 10:00 and one starting at 11:00 are not.
                if (event.start < to && event.end > from) {
                    found.events.append(event);
                }
            }
            // Stable, so events with the same start keep the order in which they were given.
            std::stable_sort(found.events.begin(), found.events.end(),
                             [](const MeetingEvent& lhs, const MeetingEvent& rhs) {
                                 return lhs.start < rhs.start;
                             });
            // The lines are copied, not used up: each successful read repeats them until
            // `setReadProblems` replaces them.
            found.problems = m_readProblems;
            found.partialFailure = summarizeReadProblems(m_readProblems, {});
            result = std::move(found);
        }
    }
    m_scheduler.post([completion = std::move(completion), result = std::move(result)] {
        if (completion) {
            completion(result);
        }
    });
}

ChangeStream StubCalendarProvider::changes(std::function<void()> onChange) {
    return m_broadcaster.open(std::move(onChange));
}

void StubCalendarProvider::simulateChange() {
    m_broadcaster.signal();
}

void StubCalendarProvider::replaceEvents(QList<MeetingEvent> events) {
    {
        const std::lock_guard lock(m_mutex);
        m_storedEvents = std::move(events);
    }
    // Signalled after the new list is in place and the lock is released, so a listener that
    // answers with a call to `events` gets the new events and does not block on the mutex.
    simulateChange();
}

void StubCalendarProvider::setReadProblems(QStringList lines) {
    // Sends no change signal; the new lines show up with the next read.
    const std::lock_guard lock(m_mutex);
    m_readProblems = std::move(lines);
}

} // namespace orvel
