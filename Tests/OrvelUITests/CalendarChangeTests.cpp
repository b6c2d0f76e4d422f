// New calendar data reaches the meeting surfaces and the alert plan as soon as the store
// publishes it, not at the countdown's next tick: a meeting added, moved or replaced in the
// calendar shows at once, and a notice that falls due before that tick is not lost.

#include "AlertHarness.h"
#include "UITestSupport.h"

#include "OrvelUI/MeetingModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::AlertHarness;
using testsupport::meetLink;
using testsupport::ModelHarness;

namespace {

// The store reads the source two seconds (its throttle) after the source signals a change.
constexpr TimeInterval storeThrottle = 2;

MeetingEvent meetingAt(const QString& id, Date start, TimeInterval duration = 1800) {
    return ModelHarness::meeting(id, QStringLiteral("Sprint ") + id, start, duration, meetLink());
}

QString noticeID(const QString& eventID) {
    return PlannedAlert(eventID, AlertKind::notice, Date()).id;
}

// Replaces the calendar's events and lets the store's throttled refresh publish them.
void changeCalendar(ModelHarness& harness, QList<MeetingEvent> events) {
    harness.provider->replaceEvents(std::move(events));
    harness.advance(storeThrottle);
    harness.settle();
}

} // namespace

// How long before its notice time the meeting reaches the calendar.
class NoticeAfterCalendarChangeTest : public ::testing::TestWithParam<TimeInterval> {};

TEST_P(NoticeAfterCalendarChangeTest, AMeetingAddedShortlyBeforeItsNoticeTimeGetsItsNotice) {
    const TimeInterval lead = GetParam();
    // Nothing in the calendar: the countdown's ticker next wakes a minute after the start.
    AlertHarness h({});
    h.start();
    h.advanceTo(5);

    const TimeInterval arrival = h.elapsed() + storeThrottle;
    const Date noticeTime = h.at(arrival + lead);
    changeCalendar(h.model, {meetingAt(QStringLiteral("m"), noticeTime + 300)});
    ASSERT_NEAR(h.elapsed(), arrival, 0.02);
    h.model.advance(AlertCoordinator::rescheduleDelay + 0.05);

    const std::optional<Date> due = h.noticeDue(QStringLiteral("m"));
    ASSERT_TRUE(due.has_value()) << "the notice was not planned before it fell due";
    EXPECT_NEAR(due->secondsSinceReference, noticeTime.secondsSinceReference, 0.01);
    h.advanceTo(arrival + lead);
    EXPECT_TRUE(h.sink.texts.contains(noticeID(QStringLiteral("m"))));
}

INSTANTIATE_TEST_SUITE_P(SecondsBeforeTheNotice, NoticeAfterCalendarChangeTest,
                         ::testing::Values(9.0, 30.0, 47.0));

TEST(CalendarChangeTest, AReplacedMeetingLeavesTheListAndTheTrayAtOnce) {
    const Date start = ModelHarness::referenceStart;
    ModelHarness harness({meetingAt(QStringLiteral("old"), start + 1800)});
    MeetingModel& model = *harness.model;
    int eventSignals = 0;
    model.setOnEventsChanged([&] { ++eventSignals; });
    harness.startModel();
    ASSERT_EQ(model.upcoming().size(), 1);
    ASSERT_EQ(eventSignals, 1);
    harness.advance(20);

    QSignalSpy upcomingChanges(&model, &MeetingModel::upcomingChanged);
    changeCalendar(harness, {meetingAt(QStringLiteral("new"), start + 2400)});

    ASSERT_EQ(model.upcoming().size(), 1);
    EXPECT_EQ(model.upcoming().first().id, QStringLiteral("new"));
    EXPECT_EQ(upcomingChanges.size(), 1);
    ASSERT_TRUE(model.nextMeeting());
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("new"));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Sprint new · 40dk"));
    EXPECT_EQ(eventSignals, 2);

    // A meeting taken out of the calendar goes as promptly.
    changeCalendar(harness, {});
    EXPECT_TRUE(model.upcoming().isEmpty());
    EXPECT_EQ(model.nextMeeting(), std::nullopt);
    EXPECT_EQ(eventSignals, 3);
}

TEST(CalendarChangeTest, AMovedMeetingMovesItsTakeoverAtOnce) {
    AlertHarness h({meetingAt(QStringLiteral("m"), ModelHarness::referenceStart + 600)});
    h.start();
    ASSERT_TRUE(h.alerts->armedTakeover());
    ASSERT_EQ(h.alerts->armedTakeover()->fireDate, h.at(540));
    h.advanceTo(10);

    changeCalendar(h.model, {meetingAt(QStringLiteral("m"), ModelHarness::referenceStart + 300)});
    h.model.advance(AlertCoordinator::rescheduleDelay + 0.05);

    ASSERT_TRUE(h.alerts->armedTakeover());
    EXPECT_EQ(h.alerts->armedTakeover()->fireDate, h.at(240));
    ASSERT_TRUE(h.model.model->nextMeeting());
    EXPECT_EQ(h.model.model->nextMeeting()->start, h.at(300));
}

TEST(CalendarChangeTest, AMeetingArrivingInItsLastMinuteTicksBySecondsAtOnce) {
    ModelHarness harness({});
    MeetingModel& model = *harness.model;
    harness.startModel();
    harness.advance(10);

    changeCalendar(harness, {meetingAt(QStringLiteral("m"), harness.now() + storeThrottle + 40)});
    ASSERT_EQ(model.state(), CountdownState::imminent(40));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Sprint m · 40sn"));

    QSignalSpy presentationChanges(&model, &MeetingModel::presentationChanged);
    harness.advance(5);
    EXPECT_EQ(presentationChanges.size(), 5) << "the idle minute's sleep was kept";
    EXPECT_EQ(model.presentation().text, QStringLiteral("Sprint m · 35sn"));
}

TEST(CalendarChangeTest, TheModelFollowsTheStoreOnlyWhileStarted) {
    const Date start = ModelHarness::referenceStart;
    ModelHarness harness({meetingAt(QStringLiteral("a"), start + 1800)});
    MeetingModel& model = *harness.model;

    // Before the start (the calendar permission is not settled yet) nothing is followed.
    harness.store->refresh();
    harness.settle();
    ASSERT_EQ(harness.store->snapshot().events.size(), 1);
    EXPECT_EQ(model.nextMeeting(), std::nullopt);

    harness.startModel();
    ASSERT_TRUE(model.nextMeeting());
    model.stop();

    // After the stop (termination) a late refresh changes nothing the surfaces show.
    harness.provider->replaceEvents({meetingAt(QStringLiteral("b"), start + 900)});
    harness.store->refresh();
    harness.settle();
    ASSERT_EQ(harness.store->snapshot().events.first().id, QStringLiteral("b"));
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("a"));
}
