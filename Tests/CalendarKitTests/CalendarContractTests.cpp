/*
 * Checks the value rules that calendar sources and the store share, then how change signals
 * travel. Errors and snapshots are compared as plain values and need no scheduler. The stream
 * tests use a manual scheduler: signal() only posts, and the callbacks run when the test calls
 * runPosted(). A stream lasts as long as its handle, so the tests keep handles in variables and
 * end one by resetting it.
 */
#include "CalendarKit/CalendarSnapshot.h"
#include "CalendarTestSupport.h"

using namespace orvel;
using orvel::testing::meeting;

TEST(CalendarAuthorization, OnlyFullAccessReads) {
    EXPECT_EQ(allCases<CalendarAuthorization>(),
              (std::array{CalendarAuthorization::notDetermined, CalendarAuthorization::restricted,
                          CalendarAuthorization::denied, CalendarAuthorization::writeOnly,
                          CalendarAuthorization::fullAccess}));
    for (const auto authorization : allCases<CalendarAuthorization>()) {
        EXPECT_EQ(canReadEvents(authorization), authorization == CalendarAuthorization::fullAccess)
            << toRaw(authorization);
    }
}

TEST(CalendarErrors, EqualityAndHashFollowCaseAndProviderText) {
    using PE = CalendarProviderError;
    EXPECT_EQ(PE::notAuthorized(), PE::notAuthorized());
    EXPECT_NE(PE::notAuthorized(), PE::unavailable());
    EXPECT_NE(PE::provider(QStringLiteral("a")), PE::provider(QStringLiteral("b")));
    EXPECT_EQ(PE::provider(QStringLiteral("a")), PE::provider(QStringLiteral("a")));
    EXPECT_EQ(qHash(PE::provider(QStringLiteral("a"))), qHash(PE::provider(QStringLiteral("a"))));

    using WE = CalendarWriteError;
    const QList<WE> cases{WE::notAuthorized(),
                          WE::eventNotFound(),
                          WE::calendarIsReadOnly(),
                          WE::notAnAttendee(),
                          WE::provider(QStringLiteral("x")),
                          WE::provider(QStringLiteral("y"))};
    // Compares each pair both ways, 36 comparisons in all. The two provider entries share a kind,
    // so they differ only if the text is compared too.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        for (qsizetype j = 0; j < cases.size(); ++j) {
            EXPECT_EQ(cases[i] == cases[j], i == j) << i << " " << j;
        }
    }
    // Pins the number of the provider kind; a kind inserted before it would shift it.
    EXPECT_EQ(static_cast<int>(WE::provider({}).kind), 4);
}

TEST(CalendarSnapshot, FreshnessByAgeOfTheLastSuccess) {
    const Date refreshed(1000);
    const CalendarSnapshot snapshot({}, {}, refreshed);
    struct Case {
        TimeInterval age;
        DataFreshness expected;
    };
    // Both bounds belong to the better grade: 300 s is still fresh and 1800 s still aging, while a
    // millisecond more drops a grade. A negative age, where the clock reads earlier than the
    // refresh, counts as fresh.
    const Case cases[] = {
        {-60, DataFreshness::fresh},   {0, DataFreshness::fresh},
        {300, DataFreshness::fresh},   {300.001, DataFreshness::aging},
        {1800, DataFreshness::aging},  {1800.001, DataFreshness::stale},
        {86400, DataFreshness::stale},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(snapshot.freshness(refreshed + testCase.age), testCase.expected) << testCase.age;
    }
    // With no successful refresh there is no age to grade, so the result is stale.
    EXPECT_EQ(CalendarSnapshot().freshness(refreshed), DataFreshness::stale);
    EXPECT_EQ(CalendarSnapshot({}, {}, std::nullopt, std::nullopt).freshness(refreshed),
              DataFreshness::stale);
    EXPECT_TRUE(isTrustworthy(DataFreshness::fresh));
    EXPECT_FALSE(isTrustworthy(DataFreshness::aging));
    EXPECT_FALSE(isTrustworthy(DataFreshness::stale));
}

TEST(CalendarSnapshot, EqualityCoversEveryField) {
    const CalendarSnapshot base(
        {meeting(QStringLiteral("a"), Date(0))},
        {CalendarInfo{QStringLiteral("work"), QStringLiteral("İş"), {}, std::nullopt, true}},
        Date(5), std::nullopt);
    CalendarSnapshot same = base;
    EXPECT_EQ(same, base);
    EXPECT_EQ(qHash(same), qHash(base));

    // Each copy changes one field, so an equality that skipped that field would fail in the loop.
    // A new field needs its own copy here.
    CalendarSnapshot otherEvents = base;
    otherEvents.events.clear();
    CalendarSnapshot otherCalendars = base;
    otherCalendars.calendars.clear();
    CalendarSnapshot otherTime = base;
    otherTime.lastSuccessfulRefresh.reset();
    CalendarSnapshot otherError = base;
    otherError.lastError = CalendarProviderError::unavailable();
    for (const auto& different : {otherEvents, otherCalendars, otherTime, otherError}) {
        EXPECT_NE(different, base);
    }
}

TEST(ChangeStreams, EveryOpenStreamGetsEverySignalOnTheInterfaceThread) {
    ManualScheduler scheduler;
    ChangeBroadcaster broadcaster(scheduler);
    int first = 0;
    int second = 0;
    auto firstStream = broadcaster.open([&] { ++first; });
    std::optional<ChangeStream> secondStream = broadcaster.open([&] { ++second; });

    broadcaster.signal();
    broadcaster.signal();
    EXPECT_EQ(first, 0); // delivered through the scheduler, never inside signal()
    scheduler.runPosted();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);

    broadcaster.signal();
    secondStream.reset(); // ended before the signal arrived: it goes nowhere
    broadcaster.signal();
    scheduler.runPosted();
    // The two earlier calls plus both signals of this round make 4. The second stream stays at 2,
    // although one of these signals was sent while it was open.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(broadcaster.openStreamCount(), 1U);
}

TEST(ChangeStreams, StreamOutlivingItsSourceIsHarmless) {
    ManualScheduler scheduler;
    ChangeStream stream;
    {
        ChangeBroadcaster broadcaster(scheduler);
        stream = broadcaster.open([] {});
        // This delivery is still waiting in the scheduler when the broadcaster is destroyed, so
        // runPosted() has to cope with a source that is gone. The handle still reports itself open
        // afterwards.
        broadcaster.signal();
    }
    scheduler.runPosted();
    EXPECT_TRUE(stream.isOpen());
}
