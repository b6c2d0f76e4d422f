/*
 * Drives the calendar store through refreshes, throttling, its periodic loop and changes of
 * source, on virtual time. A refresh sends an event query to the source, which holds it until the
 * test answers; after a successful answer the store asks for the calendar list and publishes both
 * as one snapshot. Time moves only through scheduler.advance(), and posted answers arrive only
 * when the scheduler runs. Tests therefore follow one pattern: trigger, answer, run the scheduler,
 * then look at the snapshot and at the queries recorded by the source.
 */
#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "CalendarKit/StubCalendarProvider.h"
#include "CalendarTestSupport.h"
#include "Platform/EventStore/InProcessEventStore.h"

#include <QSignalSpy>

using namespace orvel;
using orvel::testing::ControlledProvider;
using orvel::testing::meeting;

namespace {

// All in seconds: a wait of 2 s before a requested refresh, and a window from 2 hours back (7,200)
// to 7 days ahead (604,800).
constexpr TimeInterval kThrottle = 2;
constexpr TimeInterval kAhead = 604'800;
constexpr TimeInterval kBehind = 7'200;

// The store over a source that answers when the test says so, on virtual time. The wall clock
// of the store is the manual scheduler's clock plus a fixed origin.
class CalendarStoreTest : public ::testing::Test {
protected:
    CalendarStoreTest() {
        provider->calendarList = {
            CalendarInfo{QStringLiteral("work"), QStringLiteral("İş"), {}, std::nullopt, true}};
    }

    [[nodiscard]] Date now() const { return Date(origin + scheduler.monotonicNow()); }

    // Answers the last query with `events` and lets the answer arrive.
    void answerLast(QList<MeetingEvent> events) {
        // Needs at least one recorded query. With none, the unsigned index wraps to a huge value
        // and the range check in answer() fails the test.
        provider->answer(provider->calls.size() - 1, std::move(events));
        // One call covers the whole chain: the event answer, the calendar query it leads to, and
        // the answer to that.
        scheduler.runPosted();
    }

    static constexpr double origin = 800'000'000;
    // The order of these members matters: the source and the store both refer to the scheduler, so
    // it is built first and destroyed last.
    ManualScheduler scheduler;
    std::shared_ptr<ControlledProvider> provider = std::make_shared<ControlledProvider>(scheduler);
    CalendarStore store{provider, [this] { return now(); }, scheduler, kThrottle, kAhead, kBehind};
};

} // namespace

TEST_F(CalendarStoreTest, RefreshReadsTheWindowAroundNowAndPublishesIt) {
    QSignalSpy changed(&store, &CalendarStore::snapshotChanged);
    bool finished = false;

    store.refresh([&] { finished = true; });

    ASSERT_EQ(provider->calls.size(), 1U);
    EXPECT_EQ(provider->calls[0].from, now() - kBehind);
    EXPECT_EQ(provider->calls[0].to, now() + kAhead);
    EXPECT_TRUE(provider->calls[0].calendarIDs.isEmpty());
    // Nothing is published while the query is open; the snapshot is still the empty one.
    EXPECT_EQ(store.snapshot(), CalendarSnapshot());

    // Taken before the wait, because a snapshot is dated by the start of its refresh and not by
    // the arrival of the answer. The meeting is built 5 s later, hence startedAt + 5 below.
    const Date startedAt = now();
    scheduler.advance(5); // the answer takes a while
    answerLast({meeting(QStringLiteral("a"), now())});

    EXPECT_TRUE(finished);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.snapshot(), CalendarSnapshot({meeting(QStringLiteral("a"), startedAt + 5)},
                                                 provider->calendarList, startedAt));
    EXPECT_EQ(store.snapshot().freshness(now()), DataFreshness::fresh);
}

TEST_F(CalendarStoreTest, SelectionIsReadAtTheNextRefreshAndOnlyRealChangesAreAnnounced) {
    QSignalSpy changed(&store, &CalendarStore::selectedCalendarIDsChanged);

    store.setSelectedCalendarIDs({QStringLiteral("work")});
    // Setting an equal selection again is silent, so the spy counts 1 for two calls.
    store.setSelectedCalendarIDs({QStringLiteral("work")});
    store.refresh();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(provider->calls.empty() == false);
    EXPECT_EQ(provider->calls.back().calendarIDs, QSet<QString>{QStringLiteral("work")});
}

TEST_F(CalendarStoreTest, BurstOfRequestsCostsOneRefreshAfterTheThrottle) {
    store.requestRefresh();
    scheduler.advance(0.5);
    store.requestRefresh();
    scheduler.advance(1.0);
    store.requestRefresh();
    // The requests fall at 0, 0.5 and 1.5 s, and this step reaches 1.99 s. The refresh runs at 2.0
    // s, so the wait counts from the first request and later ones join it without pushing it back.
    scheduler.advance(0.49);
    EXPECT_TRUE(provider->calls.empty());

    scheduler.advance(0.01);

    ASSERT_EQ(provider->calls.size(), 1U);
    scheduler.advance(10);
    EXPECT_EQ(provider->calls.size(), 1U);
}

TEST_F(CalendarStoreTest, RequestWhileAThrottledRefreshRunsSchedulesAnother) {
    store.requestRefresh();
    scheduler.advance(kThrottle);
    ASSERT_EQ(provider->calls.size(), 1U); // running, not answered yet

    // The first wait ended when its refresh began, so this request starts a new one. An unanswered
    // query does not hold it back, and two queries are then open together.
    store.requestRefresh();
    scheduler.advance(kThrottle);

    EXPECT_EQ(provider->calls.size(), 2U);
}

TEST_F(CalendarStoreTest, ChangeSignalsGoThroughTheThrottle) {
    store.start(180);
    provider->broadcaster.signal();
    provider->broadcaster.signal();
    // Delivers the first two signals and so starts the wait. The third, sent at the same virtual
    // time, joins it, and one query results from all three.
    scheduler.runPosted();
    provider->broadcaster.signal();
    scheduler.advance(kThrottle - 0.01);
    EXPECT_TRUE(provider->calls.empty());

    scheduler.advance(0.01);

    EXPECT_EQ(provider->calls.size(), 1U);
}

TEST_F(CalendarStoreTest, PeriodicLoopSleepsFirstAndRestartingKeepsOneLoop) {
    store.start(180);
    scheduler.advance(100);
    // Restarting at 100 s replaces the waiting sleep: the single task left is due at 100 + 180 =
    // 280 s. Its tolerance of 18 s is a tenth of the interval.
    store.start(180);
    const auto pending = scheduler.pendingTasks();
    ASSERT_EQ(pending.size(), 1U);
    EXPECT_DOUBLE_EQ(pending[0].deadline, 280);
    EXPECT_DOUBLE_EQ(pending[0].tolerance, 18);
    EXPECT_TRUE(provider->calls.empty());

    scheduler.advance(180);
    ASSERT_EQ(provider->calls.size(), 1U);
    scheduler.advance(500); // the next sleep starts once this refresh is done
    EXPECT_EQ(provider->calls.size(), 1U);
    // The answer arrives at 780 s, so the next sleep ends at 960 s. A slow source thus delays the
    // loop and does not pile up periodic queries.
    answerLast({});
    scheduler.advance(180);
    EXPECT_EQ(provider->calls.size(), 2U);
}

TEST_F(CalendarStoreTest, StopCancelsTheLoopTheListenerAndAWaitingRefresh) {
    store.start(180);
    store.requestRefresh();
    // Leaves the requested refresh halfway through its 2 s wait, so stop() has the loop, the
    // listener and this wait to cancel.
    scheduler.advance(1);

    store.stop();
    provider->broadcaster.signal();
    scheduler.advance(1000);

    EXPECT_TRUE(provider->calls.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(CalendarStoreTest, LoopStoppedWhileItsRefreshRunsDoesNotComeBack) {
    store.start(180);
    scheduler.advance(180);
    ASSERT_EQ(provider->calls.size(), 1U);

    store.stop();
    // The end of a refresh is what starts the next sleep, so the loop must notice here that it was
    // stopped in the meantime.
    answerLast({});
    scheduler.advance(1000);

    EXPECT_EQ(provider->calls.size(), 1U);
}

TEST_F(CalendarStoreTest, FailureKeepsTheLastGoodDataAndTheNextSuccessClearsIt) {
    store.refresh();
    answerLast({meeting(QStringLiteral("a"), now())});
    const CalendarSnapshot good = store.snapshot();

    scheduler.advance(60);
    store.refresh();
    provider->answer(1, std::unexpected(CalendarProviderError::unavailable()));
    scheduler.runPosted();

    EXPECT_EQ(store.snapshot().events, good.events);
    EXPECT_EQ(store.snapshot().calendars, good.calendars);
    EXPECT_EQ(store.snapshot().lastSuccessfulRefresh, good.lastSuccessfulRefresh);
    EXPECT_EQ(store.snapshot().lastError, CalendarProviderError::unavailable());
    EXPECT_EQ(provider->calendarsCalls, 1); // no calendar list after a failed read
    // The last success is now 60 + 1800 = 1860 s old, past the 1800 s bound. The failed refresh
    // did not restart the age.
    scheduler.advance(1800);
    EXPECT_EQ(store.snapshot().freshness(now()), DataFreshness::stale);

    store.refresh();
    answerLast({});
    EXPECT_FALSE(store.snapshot().lastError);
    EXPECT_TRUE(store.snapshot().events.isEmpty());
}

TEST_F(CalendarStoreTest, PartlyReadSourceUpdatesEventsAndSaysWhatFailed) {
    const auto problem = CalendarProviderError::provider(QStringLiteral("bozuk.ics okunamadı"));

    store.refresh();
    // A result can carry events and an error together. It counts as a success for the data and the
    // refresh time, and the error is recorded beside them.
    provider->answer(0, CalendarEvents{{meeting(QStringLiteral("a"), now())}, problem});
    scheduler.runPosted();

    EXPECT_EQ(store.snapshot().events.size(), 1);
    EXPECT_EQ(store.snapshot().lastSuccessfulRefresh, now());
    EXPECT_EQ(store.snapshot().lastError, problem);
}

TEST_F(CalendarStoreTest, OlderRefreshFinishingLastDoesNotReplaceNewerData) {
    store.refresh(); // A
    scheduler.advance(10);
    store.refresh(); // B
    const Date startedB = now();

    // B is answered first although A was asked first. When A's answer follows, the store has to
    // rank it by when its refresh began, or old data would replace new.
    provider->answer(1, {meeting(QStringLiteral("new"), now())});
    scheduler.runPosted();
    provider->answer(0, {meeting(QStringLiteral("old"), now())});
    scheduler.runPosted();

    ASSERT_EQ(store.snapshot().events.size(), 1);
    EXPECT_EQ(store.snapshot().events[0].id, QStringLiteral("new"));
    EXPECT_EQ(store.snapshot().lastSuccessfulRefresh, startedB);
}

TEST_F(CalendarStoreTest, OlderFailureAfterNewerSuccessIsNotReported) {
    // No time passes between A and B, so their start times are equal and only the order of the
    // calls makes B the newer one.
    store.refresh(); // A
    store.refresh(); // B
    provider->answer(1, {meeting(QStringLiteral("b"), now())});
    scheduler.runPosted();
    provider->answer(0, std::unexpected(CalendarProviderError::unavailable()));
    scheduler.runPosted();

    EXPECT_FALSE(store.snapshot().lastError);
    EXPECT_EQ(store.snapshot().events.size(), 1);
}

TEST_F(CalendarStoreTest, OlderSuccessAfterNewerFailureBringsItsDataButKeepsTheError) {
    store.refresh(); // A
    store.refresh(); // B
    provider->answer(1, std::unexpected(CalendarProviderError::unavailable()));
    scheduler.runPosted();
    // B failed and brought no data, so A's events are still the newest there are. The error stays
    // because it comes from the later refresh.
    provider->answer(0, {meeting(QStringLiteral("a"), now())});
    scheduler.runPosted();

    EXPECT_EQ(store.snapshot().events.size(), 1);
    EXPECT_EQ(store.snapshot().lastError, CalendarProviderError::unavailable());
}

TEST_F(CalendarStoreTest, AccessRequestRefreshesWhenGrantedAndRecordsAFailure) {
    struct Case {
        std::expected<bool, QString> answer;
        bool granted;
        bool refreshes;
        std::optional<CalendarProviderError> error;
    };
    // The rounds share one store. The failing case comes last, so no other round can inherit its
    // error.
    const Case cases[] = {
        {true, true, true, std::nullopt},
        {false, false, false, std::nullopt},
        {std::unexpected(QStringLiteral("klasör oluşturulamadı")), false, false,
         CalendarProviderError::provider(QStringLiteral("klasör oluşturulamadı"))},
    };
    for (const Case& testCase : cases) {
        auto source = std::make_shared<ControlledProvider>(scheduler);
        source->accessAnswer = testCase.answer;
        store.replaceProviderForTesting(source);
        std::optional<bool> granted;

        store.requestAccess([&](bool value) { granted = value; });
        scheduler.runPosted();
        if (testCase.refreshes) {
            ASSERT_EQ(source->calls.size(), 1U);
            // Tests whether the optional is empty, meaning the callback has not run yet; it does
            // not mean that access was refused.
            EXPECT_FALSE(granted); // only once the refresh is in
            source->answer(0, QList<MeetingEvent>{});
            scheduler.runPosted();
        }

        EXPECT_EQ(granted, testCase.granted);
        EXPECT_EQ(source->calls.size(), testCase.refreshes ? 1U : 0U);
        EXPECT_EQ(store.snapshot().lastError, testCase.error);
    }
}

TEST_F(CalendarStoreTest, ResultsArrivingAfterTheStoreIsGoneAreDropped) {
    auto owned = std::make_unique<CalendarStore>(
        provider, [this] { return now(); }, scheduler, kThrottle, kAhead, kBehind);
    bool finished = false;
    owned->refresh([&] { finished = true; });
    // The source outlives the store and still holds the completion. Answering it later must
    // neither touch the destroyed store nor call the refresh callback.
    owned.reset();

    provider->answer(0, {meeting(QStringLiteral("a"), now())});
    scheduler.runPosted();

    EXPECT_FALSE(finished);
}

TEST(CalendarStoreSources, OnlyAWritingSourceIsOfferedForWriting) {
    ManualScheduler scheduler;
    auto stub = std::make_shared<StubCalendarProvider>(CalendarAuthorization::fullAccess, true,
                                                       QList<MeetingEvent>{}, QList<CalendarInfo>{},
                                                       std::nullopt, scheduler);
    CalendarStore store(
        stub, [] { return Date(0); }, scheduler, 2, 10, 10);
    EXPECT_EQ(store.writingProvider(), nullptr);

    // The same store now gives another answer, so the ability to write is judged on the current
    // source.
    store.replaceProviderForTesting(std::make_shared<EventKitCalendarProvider>(
        std::make_shared<InProcessEventStore>(), scheduler));
    EXPECT_NE(store.writingProvider(), nullptr);
}

TEST(CalendarStoreSources, StubSourceEndToEnd) {
    ManualScheduler scheduler;
    auto stub = std::make_shared<StubCalendarProvider>(
        CalendarAuthorization::fullAccess, true,
        QList<MeetingEvent>{meeting(QStringLiteral("a"), Date(100))}, QList<CalendarInfo>{},
        std::nullopt, scheduler);
    CalendarStore store(
        stub, [&] { return Date(scheduler.monotonicNow()); }, scheduler, 2, 3600, 3600);
    store.start(180);
    store.refresh();
    scheduler.runPosted();
    ASSERT_EQ(store.snapshot().events.size(), 1);

    // Nothing calls refresh() after this. The stub signals the change, the started store waits out
    // its 2 s throttle and then reads the empty list.
    stub->replaceEvents({});
    scheduler.advance(2);

    EXPECT_TRUE(store.snapshot().events.isEmpty());
}

TEST_F(CalendarStoreTest, OnlyRefreshesThatChangeWhatObserversShowAreAnnounced) {
    QSignalSpy changed(&store, &CalendarStore::snapshotChanged);
    const QList<MeetingEvent> events{meeting(QStringLiteral("a"), now() + 3600)};
    store.refresh();
    answerLast(events);
    ASSERT_EQ(changed.count(), 1) << "the first data";

    // The same data a minute later: still fresh, only the time of the success moves.
    scheduler.advance(60);
    store.refresh();
    answerLast(events);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.snapshot().lastSuccessfulRefresh, now()) << "the age still restarts";

    // The same data after the freshness had decayed to aging: the grade changes.
    scheduler.advance(400);
    // The age is 400 s, over the 300 s bound for fresh.
    ASSERT_EQ(store.snapshot().freshness(now()), DataFreshness::aging);
    store.refresh();
    answerLast(events);
    EXPECT_EQ(changed.count(), 2);

    // Other events, other calendars, a failure and the same failure again.
    store.refresh();
    answerLast({});
    EXPECT_EQ(changed.count(), 3);
    // The store asks for calendars again in each successful refresh, so the added entry shows up
    // although the events stay empty.
    provider->calendarList.append(
        CalendarInfo{QStringLiteral("home"), QStringLiteral("Ev"), {}, std::nullopt, true});
    store.refresh();
    answerLast({});
    EXPECT_EQ(changed.count(), 4);
    store.refresh();
    provider->answer(provider->calls.size() - 1,
                     std::unexpected(CalendarProviderError::unavailable()));
    scheduler.runPosted();
    EXPECT_EQ(changed.count(), 5);
    store.refresh();
    provider->answer(provider->calls.size() - 1,
                     std::unexpected(CalendarProviderError::unavailable()));
    scheduler.runPosted();
    EXPECT_EQ(changed.count(), 5) << "an unchanged failure";
}

TEST(CalendarStoreLifetime, AQueryNeverAnsweredDoesNotKeepTheSourceAlive) {
    ManualScheduler scheduler;
    std::weak_ptr<ControlledProvider> watched;
    {
        auto provider = std::make_shared<ControlledProvider>(scheduler);
        watched = provider;
        CalendarStore store(
            provider, [] { return Date(0); }, scheduler, kThrottle, kAhead, kBehind);
        // Drops the test's own reference, leaving the store's. If the completion kept in `calls`
        // owned the source, the two would hold each other and the source would survive the block.
        provider.reset();
        store.refresh(); // the source keeps the query and never answers it
        ASSERT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired()) << "the kept completion must not own its source";
}

TEST_F(CalendarStoreTest, ANewLookAheadIsReadFromTheNextRefreshAndARunningStoreAsksForOne) {
    store.setLookAhead(3 * 86'400);
    EXPECT_EQ(store.lookAhead(), 3 * 86'400);
    // Not started: nothing is read until someone refreshes.
    scheduler.advance(kThrottle);
    EXPECT_TRUE(provider->calls.empty());
    store.refresh();
    ASSERT_EQ(provider->calls.size(), 1U);
    EXPECT_EQ(provider->calls[0].to, now() + 3 * 86'400);
    EXPECT_EQ(provider->calls[0].from, now() - kBehind);

    store.start(180);
    store.setLookAhead(3 * 86'400); // unchanged: no read
    store.setLookAhead(0);          // no range at all: refused
    // Waits out a possible throttled refresh while staying far below the 180 s period, so the loop
    // cannot add a query of its own.
    scheduler.advance(kThrottle);
    EXPECT_EQ(provider->calls.size(), 1U);
    store.setLookAhead(30 * 86'400);
    scheduler.advance(kThrottle);
    ASSERT_EQ(provider->calls.size(), 2U);
    // The window is worked out when the refresh runs, so its end counts from the time after the
    // throttle and not from the setLookAhead() call.
    EXPECT_EQ(provider->calls[1].to, now() + 30 * 86'400);
}
