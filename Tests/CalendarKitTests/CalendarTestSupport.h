/*
 * Supplies what the calendar tests share: readable failure output, short builders for dates and
 * meetings, a wait for asynchronous answers, and a source under the test's control. That source
 * records each event query with its completion and stays silent until answer() is called with the
 * query's index. Its other replies are posted to the scheduler at once, so nothing reaches a
 * caller until the scheduler runs.
 */
#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/TestSupport.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace orvel {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of the types they print.
inline void PrintTo(const CalendarProviderError& error, std::ostream* out) {
    *out << "CalendarProviderError(" << static_cast<int>(error.kind) << ", \""
         << error.message.toStdString() << "\")";
}

inline void PrintTo(const CalendarWriteError& error, std::ostream* out) {
    *out << "CalendarWriteError(" << static_cast<int>(error.kind) << ", \""
         << error.message.toStdString() << "\")";
}

inline void PrintTo(const MeetingAttendee& attendee, std::ostream* out) {
    *out << attendee.id.toStdString() << " \"" << attendee.name.toStdString() << "\" status "
         << static_cast<int>(attendee.status) << (attendee.isOrganizer ? " organizer" : "")
         << (attendee.isCurrentUser ? " current user" : "");
}

} // namespace orvel

namespace orvel::testing {

// Reads the text as a UTC wall time. Setting the zone after parsing keeps the clock reading, so
// "2026-12-14T10:00:00" means 10:00 UTC whatever the zone of the machine. The text should carry no
// offset of its own.
inline Date utc(const char* text) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

// Runs an asynchronous operation and waits (on real time, bounded) for its completion, running
// the work the source posts to the manual scheduler meanwhile.
template <typename Result, typename Start>
Result awaitResult(ManualScheduler& scheduler, Start start) {
    std::optional<Result> result;
    start([&result](Result value) { result = std::move(value); });
    const bool arrived = testsupport::waitUntil([&] {
        scheduler.runPosted();
        return result.has_value();
    });
    if (!arrived) {
        ADD_FAILURE() << "the operation did not complete";
        // Result must be default constructible for this path. The failure is already recorded, and
        // the calling test goes on with the empty value.
        return Result{};
    }
    return std::move(*result);
}

// A source whose event queries wait until the test answers them, recording what was asked.
// Calendars are answered at once (through the scheduler).
class ControlledProvider final : public CalendarProvider {
public:
    struct EventsCall {
        Date from;
        Date to;
        QSet<QString> calendarIDs;
        EventsCompletion completion;
    };

    explicit ControlledProvider(Scheduler& scheduler)
        : m_scheduler(scheduler)
        , broadcaster(scheduler) {}

    void authorizationStatus(AuthorizationCompletion completion) override {
        // The value is copied when the call is made, so changing the field later affects later
        // calls only. The lambda does not capture the provider itself.
        m_scheduler.post([completion, value = authorization] { completion(value); });
    }
    void requestAccess(AccessCompletion completion) override {
        m_scheduler.post([completion, answer = accessAnswer] { completion(answer); });
    }
    void calendars(CalendarsCompletion completion) override {
        ++calendarsCalls;
        m_scheduler.post([completion, value = calendarList] { completion(value); });
    }
    void events(Date from, Date to, QSet<QString> calendarIDs,
                EventsCompletion completion) override {
        calls.push_back(EventsCall{from, to, std::move(calendarIDs), std::move(completion)});
    }
    ChangeStream changes(std::function<void()> onChange) override {
        return broadcaster.open(std::move(onChange));
    }

    // Answers the `index`th query.
    void answer(std::size_t index, std::expected<CalendarEvents, CalendarProviderError> result) {
        ASSERT_LT(index, calls.size());
        // Moved out so that an answered query no longer holds its completion; the entry itself
        // stays, and the indexes of the other queries do not shift.
        auto completion = std::move(calls[index].completion);
        ASSERT_TRUE(completion) << "answered twice";
        m_scheduler.post([completion, result] { completion(result); });
    }
    void answer(std::size_t index, QList<MeetingEvent> events) {
        answer(index, CalendarEvents{std::move(events), std::nullopt});
    }

    CalendarAuthorization authorization = CalendarAuthorization::fullAccess;
    std::expected<bool, QString> accessAnswer = true;
    QList<CalendarInfo> calendarList;
    std::vector<EventsCall> calls;
    int calendarsCalls = 0;

private:
    Scheduler& m_scheduler;

public:
    ChangeBroadcaster broadcaster;
};

// Equal arguments give equal meetings, which the snapshot comparisons rely on. By default a
// meeting lasts 1800 s, so one starting at 1500 ends at 3300.
inline MeetingEvent meeting(const QString& id, Date start, TimeInterval duration = 1800,
                            const QString& calendarID = QStringLiteral("work")) {
    return MeetingEvent(id, id, start, start + duration, false, calendarID, std::nullopt,
                        std::nullopt, std::nullopt, ParticipantStatus::accepted, std::nullopt,
                        std::int64_t{0});
}

} // namespace orvel::testing
