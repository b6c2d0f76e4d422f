/*
 * Checks the two ready-made calendar sources: the stub, with its access rules, window filter and
 * change signals, and the demo day built around a base time. Queries go through awaitResult, which
 * keeps running the manual scheduler until the posted answer arrives, so a test can read each
 * result as if the call were synchronous. The demo tests first check how the base time is derived,
 * then each event's offset from it, and last the source that serves those events.
 */
#include "CalendarKit/DemoCalendar.h"
#include "CalendarKit/StubCalendarProvider.h"
#include "CalendarTestSupport.h"

using namespace orvel;
using orvel::testing::awaitResult;
using orvel::testing::meeting;
using orvel::testing::utc;

namespace {

using EventsResult = std::expected<CalendarEvents, CalendarProviderError>;

// A failed result also gives an empty list, so an emptiness check through this helper cannot tell
// an error from a window without events.
QStringList idsOf(const EventsResult& result) {
    QStringList ids;
    if (result) {
        for (const auto& event : result->events) {
            ids.append(event.id);
        }
    }
    return ids;
}

// An empty set of calendar IDs applies no filter, so events of all calendars come back.
EventsResult query(ManualScheduler& scheduler, CalendarProvider& provider, Date from, Date to,
                   QSet<QString> calendarIDs = {}) {
    return awaitResult<EventsResult>(
        scheduler, [&](auto done) { provider.events(from, to, std::move(calendarIDs), done); });
}

std::shared_ptr<StubCalendarProvider>
stub(ManualScheduler& scheduler, CalendarAuthorization authorization, bool grantsAccess,
     QList<MeetingEvent> events = {}, std::optional<CalendarProviderError> failure = std::nullopt) {
    return std::make_shared<StubCalendarProvider>(
        authorization, grantsAccess, std::move(events),
        QList<CalendarInfo>{
            CalendarInfo{QStringLiteral("work"), QStringLiteral("İş"), {}, std::nullopt, false}},
        std::move(failure), scheduler);
}

} // namespace

TEST(StubCalendarProvider, WindowBoundsAreStrictAndEqualStartsKeepTheirOrder) {
    ManualScheduler scheduler;
    const Date from(1000);
    const Date to(2000);
    // A meeting has to overlap the window, not just touch it. The first runs from 500 to 1000 and
    // ends exactly at `from`, the second starts exactly at `to`, and both are left out. "covers"
    // runs from 0 to 5000 and stays in. The result is sorted by start, and the two at 1200 keep
    // their given order, b before a.
    auto source = stub(scheduler, CalendarAuthorization::fullAccess, true,
                       {meeting(QStringLiteral("ends-at-from"), Date(500), 500),
                        meeting(QStringLiteral("starts-at-to"), Date(2000)),
                        meeting(QStringLiteral("late"), Date(1500)),
                        meeting(QStringLiteral("covers"), Date(0), 5000),
                        meeting(QStringLiteral("same-b"), Date(1200)),
                        meeting(QStringLiteral("same-a"), Date(1200))});

    EXPECT_EQ(idsOf(query(scheduler, *source, from, to)),
              (QStringList{QStringLiteral("covers"), QStringLiteral("same-b"),
                           QStringLiteral("same-a"), QStringLiteral("late")}));
}

TEST(StubCalendarProvider, AccessAnswersAndFailures) {
    ManualScheduler scheduler;
    const auto failure = CalendarProviderError::provider(QStringLiteral("sunucu yanıt vermedi"));
    struct Case {
        const char* name;
        CalendarAuthorization authorization;
        bool grantsAccess;
        std::optional<CalendarProviderError> failure;
        std::optional<CalendarProviderError> expected;
    };
    // Authorization is checked before the configured failure: a denied source reports
    // notAuthorized even when it has a failure to give. Write-only access is not enough to read.
    const Case cases[] = {
        {"write-only", CalendarAuthorization::writeOnly, true, std::nullopt,
         CalendarProviderError::notAuthorized()},
        {"unauthorized with a failure", CalendarAuthorization::denied, true, failure,
         CalendarProviderError::notAuthorized()},
        {"authorized with a failure", CalendarAuthorization::fullAccess, true, failure, failure},
        {"authorized", CalendarAuthorization::fullAccess, true, std::nullopt, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto source =
            stub(scheduler, testCase.authorization, testCase.grantsAccess, {}, testCase.failure);
        const auto result = query(scheduler, *source, Date(0), Date(10));
        if (testCase.expected) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *testCase.expected);
        } else {
            EXPECT_TRUE(result.has_value());
        }
    }
}

TEST(StubCalendarProvider, RefusedAccessIsDeniedButCalendarsStillList) {
    ManualScheduler scheduler;
    auto source = stub(scheduler, CalendarAuthorization::notDetermined, false);

    // The request has to come first, because the refusal is what turns notDetermined into denied
    // for the status read next.
    const auto granted = awaitResult<std::expected<bool, QString>>(
        scheduler, [&](auto done) { source->requestAccess(done); });
    const auto status = awaitResult<CalendarAuthorization>(
        scheduler, [&](auto done) { source->authorizationStatus(done); });
    const auto calendars =
        awaitResult<QList<CalendarInfo>>(scheduler, [&](auto done) { source->calendars(done); });

    // An expected that holds an error does not equal false, so this also proves that the refusal
    // came as an answer and not as a failure.
    EXPECT_EQ(granted, false);
    EXPECT_EQ(status, CalendarAuthorization::denied);
    EXPECT_EQ(query(scheduler, *source, Date(0), Date(10)).error(),
              CalendarProviderError::notAuthorized());
    EXPECT_EQ(calendars.size(), 1);
}

TEST(StubCalendarProvider, ReplacingEventsSignalsOpenStreamsOnly) {
    ManualScheduler scheduler;
    auto source = stub(scheduler, CalendarAuthorization::fullAccess, true,
                       {meeting(QStringLiteral("a"), Date(5))});
    int open = 0;
    int ended = 0;
    auto openStream = source->changes([&] { ++open; });
    {
        // The stream ends with this block, before the events are replaced, so its callback must
        // not run.
        auto endedStream = source->changes([&] { ++ended; });
    }

    source->replaceEvents({});
    scheduler.runPosted();

    EXPECT_EQ(open, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(idsOf(query(scheduler, *source, Date(0), Date(10))).isEmpty());
}

TEST(DemoCalendar, BaseTimeRounding) {
    struct Case {
        const char* now;
        double startsIn;
        bool round;
        const char* base;
    };
    // startsIn is in minutes, and rounding goes up to the next half hour. 09:57 + 5 is 10:02 and
    // becomes 10:30, while 09:55 + 5 is already 10:00 and stays. Without rounding, 4.6 minutes are
    // 4 min 36 s, giving 09:59:36. 09:57 + 200 is 13:17 and becomes 13:30.
    const Case cases[] = {
        {"2026-12-14T09:57:00", 5, true, "2026-12-14T10:30:00"},
        {"2026-12-14T09:55:00", 5, true, "2026-12-14T10:00:00"},
        {"2026-12-14T09:55:00", 4.6, false, "2026-12-14T09:59:36"},
        {"2026-12-14T09:57:00", 200, true, "2026-12-14T13:30:00"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.now);
        const auto events =
            DemoCalendar::events(utc(testCase.now), testCase.startsIn, testCase.round);
        ASSERT_EQ(events.size(), 7);
        // The second event is the one that starts exactly at the base time, so its start shows the
        // rounding directly.
        EXPECT_EQ(events[1].id, QStringLiteral("demo.design-review"));
        EXPECT_EQ(events[1].start, utc(testCase.base));
    }
}

TEST(DemoCalendar, TheDemoDay) {
    const Date base = utc("2026-12-14T10:00:00");
    // A delay of 0 without rounding makes the base time equal to the given time, so the offsets
    // below count from 10:00.
    const auto events = DemoCalendar::events(base, 0, false);

    struct Expected {
        const char* id;
        const char* calendar;
        TimeInterval start;
        TimeInterval end;
        ParticipantStatus status;
        std::int64_t attendees;
    };
    using S = ParticipantStatus;
    // Offsets are seconds from the base: the stand-up from -7200 to -6300 is 08:00 to 08:15. Two
    // meetings share the start 7200, 12:00, which gives the demo day an overlap.
    const Expected expected[] = {
        {"demo.standup", "demo.work", -7200, -6300, S::accepted, 2},
        {"demo.design-review", "demo.work", 0, 2700, S::accepted, 4},
        {"demo.one-to-one", "demo.work", 7200, 9000, S::accepted, 2},
        {"demo.vendor-sync", "demo.work", 7200, 10800, S::pending, 6},
        {"demo.sprint-planning", "demo.work", 14400, 18000, S::pending, 7},
        {"demo.release-checklist", "demo.work", 23400, 25200, S::accepted, 3},
        {"demo.gym", "demo.personal", 28800, 32400, S::accepted, 1},
    };
    // Must stop the test on a mismatch, because the loop and the checks after it index into the
    // list.
    ASSERT_EQ(events.size(), 7);
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const auto& event = events[static_cast<qsizetype>(index)];
        SCOPED_TRACE(expected[index].id);
        EXPECT_EQ(event.id, QString::fromLatin1(expected[index].id));
        EXPECT_EQ(event.calendarID, QString::fromLatin1(expected[index].calendar));
        EXPECT_EQ(event.start, base + expected[index].start);
        EXPECT_EQ(event.end, base + expected[index].end);
        EXPECT_EQ(event.selfStatus, expected[index].status);
        EXPECT_EQ(event.attendeeCount(), expected[index].attendees);
        EXPECT_FALSE(event.isAllDay);
        EXPECT_FALSE(event.location);
        EXPECT_FALSE(event.url);
    }
    EXPECT_EQ(events[1].notes->split(QLatin1Char('\n')).size(), 4);
    EXPECT_TRUE(events[1].notes->contains(QStringLiteral("meet.google.com/abc-defg-hij")));
    EXPECT_TRUE(events[2].notes->contains(QStringLiteral("/j/9876543210")));
    EXPECT_TRUE(events[3].notes->contains(QStringLiteral("/l/meetup-join/demo")));
    EXPECT_TRUE(events[4].notes->contains(QStringLiteral("meet.google.com/klm-nopq-rst")));
    EXPECT_FALSE(events[6].notes);
    EXPECT_FALSE(events[6].organizerName);
    // In the first three events the organizer comes first in the attendee list and the current
    // user last.
    for (const auto& event : events.mid(0, 3)) {
        EXPECT_TRUE(event.attendees.front().isOrganizer);
        EXPECT_EQ(event.attendees.front().name, *event.organizerName);
        EXPECT_TRUE(event.attendees.back().isCurrentUser);
        EXPECT_TRUE(event.attendees.back().id.contains(QLatin1Char('@')));
    }
}

TEST(DemoCalendar, SourceReadsTheClockOnceAndServesBothCalendars) {
    ManualScheduler scheduler;
    int clockReads = 0;
    const Date now = utc("2026-12-14T09:57:00");
    auto source = DemoCalendar::provider(
        [&] {
            ++clockReads;
            return now;
        },
        5, true, scheduler);

    // A day either way holds the whole demo day: the base is 10:30, so it runs from 08:30 to
    // 19:30.
    const auto all = query(scheduler, *source, now - 86400, now + 86400);
    const auto personal =
        query(scheduler, *source, now - 86400, now + 86400, {QStringLiteral("demo.personal")});

    // Two queries, one clock read: the day is fixed once. Reading the clock for each query would
    // let the events move as time passes.
    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(idsOf(all).size(), 7);
    // Both start at the same time, so these positions also check that equal starts keep the order
    // of the demo list.
    EXPECT_EQ(idsOf(all)[2], QStringLiteral("demo.one-to-one"));
    EXPECT_EQ(idsOf(all)[3], QStringLiteral("demo.vendor-sync"));
    EXPECT_EQ(idsOf(personal), QStringList{QStringLiteral("demo.gym")});
    EXPECT_EQ(DemoCalendar::calendars().size(), 2);
    EXPECT_EQ(DemoCalendar::calendars()[0].colorRGBA, (QList<double>{0.82, 0.27, 0.11, 1.0}));
}
