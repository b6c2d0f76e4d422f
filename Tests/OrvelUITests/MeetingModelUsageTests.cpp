/*
 * Checks which usage events the meeting model reports, and how often, as meetings come and go,
 * overlap, or the calendar data fails and ages. A UsageRecorder is created before the harness
 * whose events it counts, so that nothing reported at the start is missed. The tests then swap
 * events or providers and step through time with advance(). Counts add up over a whole test, so an
 * expected 2 includes the event reported earlier, and steps cannot be reordered without changing
 * the numbers after them.
 */
#include "ModelHarness.h"
#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::ModelHarness;

namespace {

// These must match the reported names letter for letter: with a misspelt one, the checks for a
// count of 0 would pass without testing a thing.
const QString firstSeen = QStringLiteral("first_meeting_seen");
const QString upcoming = QStringLiteral("meeting_upcoming");
const QString noMeetings = QStringLiteral("no_meetings_found");
const QString conflict = QStringLiteral("meeting_conflict_shown");
const QString stale = QStringLiteral("calendar_data_stale");
const QString failed = QStringLiteral("calendar_refresh_failed");

} // namespace

TEST(MeetingModelMilestones, NothingIsReportedBeforeTheFirstSuccessfulRefresh) {
    testsupport::UsageRecorder usage;
    ModelHarness harness({});
    // startModel() is left out here, so recompute() runs on a model that has not read a calendar
    // yet. It must show the warning symbol without reporting staleness.
    harness.model->recompute();
    EXPECT_TRUE(harness.model->presentation().isStale);
    EXPECT_EQ(harness.model->presentation().symbolName, QStringLiteral("exclamationmark.triangle"));
    EXPECT_TRUE(usage.events().isEmpty()) << usage.events().join(u',').toStdString();
}

TEST(MeetingModelMilestones, AnEmptyCalendarIsReportedOncePerProcess) {
    testsupport::UsageRecorder usage;
    ModelHarness harness({});
    harness.startModel();
    EXPECT_FALSE(harness.model->presentation().isStale);
    // 1200 s leave time for the periodic refresh, first due at 180 s, to find the calendar empty
    // again; the count must stay at 1.
    harness.advance(1200);
    EXPECT_EQ(usage.count(noMeetings), 1);

    // Without any calendar there is nothing to report.
    testsupport::UsageRecorder second;
    // Here the calendar list is empty too, not just the meetings, and the new recorder keeps the
    // report from above out of the check.
    ModelHarness noCalendars(QList<MeetingEvent>{}, QList<CalendarInfo>{});
    noCalendars.startModel();
    EXPECT_EQ(second.count(noMeetings), 0);
}

TEST(MeetingModelMilestones, FirstMeetingOnceAndUpcomingOncePerMeetingWhileItStays) {
    testsupport::UsageRecorder usage;
    // Counted from the reference start, the first meeting runs from 900 to 1200 s and the second
    // from 1800 to 2400 s.
    const Date start = ModelHarness::referenceStart;
    const auto early =
        ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("Bir"), start + 900, 300);
    const auto late =
        ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("İki"), start + 1800, 600);
    ModelHarness harness({early, late});
    harness.startModel();
    EXPECT_EQ(usage.count(firstSeen), 1);
    EXPECT_EQ(usage.count(upcoming), 0);

    harness.advance(300); // 600 s before the first: imminent
    EXPECT_EQ(usage.count(upcoming), 1);
    // At 420 s the same meeting is still next, now 480 s away, and must not be announced twice.
    harness.advance(120);
    EXPECT_EQ(usage.count(upcoming), 1);
    harness.advance(900); // the first is over, the second is next and imminent
    EXPECT_EQ(usage.count(upcoming), 2);
    EXPECT_EQ(usage.count(firstSeen), 1);

    // The second leaves the window and comes back: it is announced again.
    harness.provider->replaceEvents({early});
    // The model needs a tick on the list without the second meeting, or it would never notice the
    // gap. After the next step the clock is at 1440 s, 360 s before that meeting starts, so it is
    // imminent again at once.
    harness.advance(60);
    harness.provider->replaceEvents({early, late});
    harness.advance(60);
    EXPECT_EQ(usage.count(upcoming), 3);
}

TEST(MeetingModelMilestones, ConflictsAreReportedOnTheirRisingEdge) {
    testsupport::UsageRecorder usage;
    // All three meetings fill the same slot, 3000 to 3600 s, so any two of them overlap. The four
    // changes below take 240 s in all and end well before the slot, so only the event list affects
    // the outcome.
    const Date at = ModelHarness::referenceStart + 3000;
    const auto a = ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("A"), at, 600);
    const auto b = ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("B"), at, 600);
    const auto c = ModelHarness::meeting(QStringLiteral("c"), QStringLiteral("C"), at, 600);
    ModelHarness harness({a, b});
    harness.startModel();
    // Two overlapping meetings give two entries, so the list holds meetings, not pairs.
    EXPECT_EQ(harness.model->conflicts().size(), 2);
    EXPECT_EQ(usage.count(conflict), 1);

    const auto change = [&](QList<MeetingEvent> events) {
        harness.provider->replaceEvents(std::move(events));
        // The 60 s step gives the model a tick on the new list before the next change or check.
        harness.advance(60);
    };
    change({a, b, c});
    change({a, b});
    EXPECT_EQ(usage.count(conflict), 1) << "growing to three or back to two is no new conflict";
    // A single meeting ends the conflict and so arms the report again. That is why a and c count
    // as a new conflict, although a was part of the first one.
    change({a});
    EXPECT_TRUE(harness.model->conflicts().isEmpty());
    change({a, c});
    EXPECT_EQ(usage.count(conflict), 2);
}

TEST(MeetingModelMilestones, FailuresAndStalenessAreReportedOnEachRisingEdge) {
    testsupport::UsageRecorder usage;
    // The steps below add up to 5040 s, so a meeting 86400 s away stays far off for the whole
    // test.
    ModelHarness harness({ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("A"),
                                                ModelHarness::referenceStart + 86400, 600)});
    harness.startModel();
    ASSERT_FALSE(harness.model->presentation().isStale);

    // This provider has full access but answers with an error, so the test covers a failed read,
    // not a refused permission. It shares the harness's scheduler to stay on the same simulated
    // time.
    auto failing = std::make_shared<StubCalendarProvider>(
        CalendarAuthorization::fullAccess, true, QList<MeetingEvent>{},
        ModelHarness::defaultCalendars(), CalendarProviderError::unavailable(), harness.scheduler);
    // Kept so that the original provider can be put back for the recovery further down.
    auto working = harness.provider;
    harness.store->replaceProviderForTesting(failing);

    // The periodic refresh at 180 s fails; the next tick reports it, once.
    harness.advance(240);
    ASSERT_TRUE(harness.store->snapshot().lastError);
    EXPECT_EQ(usage.count(failed), 1);
    EXPECT_EQ(usage.count(stale), 0);
    EXPECT_FALSE(harness.model->presentation().isStale) << "old data is still aging, not stale";

    // Half an hour after the last success the data turns stale: reported once.
    harness.advance(1800);
    // The clock is at 2040 s and the last good read was at the start, so the data is past the 1800
    // s limit.
    EXPECT_TRUE(harness.model->presentation().isStale);
    EXPECT_EQ(harness.model->presentation().symbolName, QStringLiteral("exclamationmark.triangle"));
    // Up to 2640 s both conditions have held without a break, so neither is reported again.
    harness.advance(600);
    EXPECT_EQ(usage.count(stale), 1);
    EXPECT_EQ(usage.count(failed), 1);

    // A good refresh ends both; a new failure and a new staleness are reported again.
    harness.store->replaceProviderForTesting(working);
    bool refreshed = false;
    // The result arrives through the callback, so settle() has to run before refreshed is read.
    harness.model->refreshNow([&] { refreshed = true; });
    harness.settle();
    ASSERT_TRUE(refreshed);
    EXPECT_FALSE(harness.model->presentation().isStale);
    harness.store->replaceProviderForTesting(failing);
    // 2400 s is longer than the 1800 s limit, so this one step covers both the next failed refresh
    // and the new staleness.
    harness.advance(2400);
    EXPECT_EQ(usage.count(failed), 2);
    EXPECT_EQ(usage.count(stale), 2);
}

TEST(MeetingModelMilestones, CalendarAccessAnswersAreReported) {
    testsupport::UsageRecorder usage;
    ModelHarness harness({});
    // Empty means that no answer has come yet, which a plain bool could not tell from a refusal.
    std::optional<bool> answer;
    harness.model->requestCalendarAccess([&](bool granted) { answer = granted; });
    harness.settle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(usage.count(QStringLiteral("calendar_permission_granted")), 1);

    ModelHarness denied({});
    denied.store->replaceProviderForTesting(std::make_shared<StubCalendarProvider>(
        CalendarAuthorization::denied, false, QList<MeetingEvent>{}, QList<CalendarInfo>{},
        std::nullopt, denied.scheduler));
    // answer still holds true from the first request, so the false expected below can only come
    // from this callback.
    denied.model->requestCalendarAccess([&](bool granted) { answer = granted; });
    denied.settle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(usage.count(QStringLiteral("calendar_permission_denied")), 1);
}
