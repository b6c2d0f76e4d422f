/*
 * Runs the alert coordinator through whole meetings on the harness's clock and checks what the
 * user would see. A test builds an AlertHarness with meetings and settings, calls start() so that
 * a first plan is made, moves time with advanceTo() and answers the overlay or a notification. The
 * results are read from the recorded overlays, notices, notch notifications, usage events and log
 * lines. Times are seconds after the harness starts, and many checks come in pairs, just before
 * and exactly at the moment something is due.
 */
#include "AlertHarness.h"
#include "UITestSupport.h"

#include "NotificationsKit/AlertActions.h"
#include "OrvelUI/MeetingModel.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::AlertHarness;
using testsupport::meetLink;
using testsupport::ModelHarness;

namespace {

// The meeting every scenario is built around: ten minutes after the harness starts, half an
// hour long, with one meeting link in its notes. Its notice is due at 300 s, its takeover at
// 540 s and its escalation at 720 s.
constexpr TimeInterval meetingStart = 600;

// Start is an offset from the harness's reference time. The title is built from the id, so meeting
// "m" is "Sprint m", which the text checks below rely on. By default a meeting lasts 1800 s and
// has one link.
MeetingEvent meetingAt(const QString& id, TimeInterval start, TimeInterval duration = 1800,
                       std::optional<QString> notes = meetLink()) {
    return ModelHarness::meeting(id, QStringLiteral("Sprint ") + id,
                                 ModelHarness::referenceStart + start, duration, std::move(notes));
}

// Lets PlannedAlert build the id, so the tests follow its format. An empty date will do because
// the id must not depend on when the alert fires; the tests match it against alerts planned for
// real times.
QString takeoverID(const QString& eventID) {
    return PlannedAlert(eventID, AlertKind::takeover, Date()).id;
}

QString noticeID(const QString& eventID) {
    return PlannedAlert(eventID, AlertKind::notice, Date()).id;
}

// Dates that come from the wall clock plus a delay carry rounding.
void expectNear(std::optional<Date> actual, Date expected) {
    // ASSERT leaves this helper only; the calling test goes on after the failure.
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->secondsSinceReference, expected.secondsSinceReference, 0.01);
}

// Builds the answer the way the coordinator receives it, with the action as text.
NotificationDelegate::Interaction interaction(const QString& identifier, AlertAction action) {
    return {identifier, rawText(action)};
}

} // namespace

TEST(AlertCoordinatorTest, AMeetingTenMinutesAheadGetsItsNoticeTakeoverAndEscalation) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();

    expectNear(h.noticeDue(QStringLiteral("m")), h.at(meetingStart - 300));
    EXPECT_EQ(h.sink.texts.value(noticeID(QStringLiteral("m"))).first, QStringLiteral("Sprint m"));
    ASSERT_TRUE(h.alerts->armedTakeover());
    EXPECT_EQ(h.alerts->armedTakeover()->fireDate, h.at(meetingStart - 60));

    // At 539.9 s nothing may show yet; at 540 s the takeover must.
    h.advanceTo(meetingStart - 60.1);
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    h.advanceTo(meetingStart - 60);
    ASSERT_EQ(h.shownEventIDs(), QList<QString>{QStringLiteral("m")});
    EXPECT_EQ(h.alerts->visibleEventID(), QStringLiteral("m"));
    EXPECT_EQ(h.usage.count(UsageEvent::alertShown), 1);
    EXPECT_EQ(h.overlay->shown.first().content.title, QStringLiteral("Sprint m"));
    EXPECT_EQ(h.overlay->shown.first().readiness, OverlayReadiness::unknown());

    // Left unanswered, the escalation follows two minutes after the start.
    ASSERT_TRUE(h.alerts->armedTakeover());
    // The takeover and the escalation share one armed slot: once the first has shown, the slot
    // holds the second.
    EXPECT_EQ(h.alerts->armedTakeover()->kind, AlertKind::escalation);
    h.advanceTo(meetingStart + 119.9);
    EXPECT_EQ(h.overlay->shown.size(), 1);
    h.advanceTo(meetingStart + 120);
    EXPECT_EQ(h.overlay->shown.size(), 2);
    EXPECT_EQ(h.usage.count(UsageEvent::alertRepeated), 1);

    // Each fires once per run.
    h.advanceTo(meetingStart + 1700);
    EXPECT_EQ(h.overlay->shown.size(), 2);
}

TEST(AlertCoordinatorTest, ABackToBackMeetingsTakeoverShowsAfterAnUnansweredOne) {
    AlertHarness h({meetingAt(QStringLiteral("a"), meetingStart, 1800),
                    meetingAt(QStringLiteral("b"), meetingStart + 1800, 1800,
                              meetLink(QStringLiteral("xyz-abcd-efg")))});
    h.start();

    // The second meeting starts at 2400 s, so its takeover is due at 2340, while the first is
    // still running and unanswered. The first has by then shown twice, at 540 and as an escalation
    // at 720.
    h.advanceTo(meetingStart + 1800 - 60);
    EXPECT_EQ(h.shownEventIDs(),
              (QList<QString>{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(h.alerts->visibleEventID(), QStringLiteral("b"));
}

TEST(AlertCoordinatorTest, JoiningFromTheOverlayOpensTheLinkHidesItAndEndsTheEscalation) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    const QList<DetectedLink> links = h.model.model->links(h.model.store->snapshot().events[0]);
    ASSERT_EQ(links.size(), 1);
    // Drops the event of the takeover being shown, so the list below holds just what the join
    // caused, in order.
    h.usage.clear();

    ASSERT_TRUE(h.overlay->answer(OverlayAction::join(links.first())));

    EXPECT_FALSE(h.overlay->isVisible());
    EXPECT_FALSE(h.alerts->visibleEventID());
    EXPECT_EQ(h.model.workspace->openedURLs(), QList<QUrl>{QUrl(meetLink())});
    EXPECT_EQ(h.usage.events(),
              (QStringList{QStringLiteral("alert_joined_from"), QStringLiteral("join_tapped"),
                           QStringLiteral("join_succeeded")}));
    EXPECT_TRUE(h.alerts->settings().joinedEventIDs.contains(QStringLiteral("m")));
    expectNear(h.alerts->lastJoinedAt().value(QStringLiteral("m")), h.at(meetingStart - 60));
    // Runs to 1200 s, well past the escalation that would have come at 720.
    h.advanceTo(meetingStart + 600);
    EXPECT_EQ(h.overlay->shown.size(), 1);
    EXPECT_FALSE(h.alerts->armedTakeover());
}

TEST(AlertCoordinatorTest, AJoinOnTheOverlayAmongSeveralLinksCountsTheChoice) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart, 1800,
                              meetLink() + QStringLiteral("\nhttps://zoom.us/j/123456789"))});
    h.start();
    h.advanceTo(meetingStart - 60);
    const QList<DetectedLink> links = h.model.model->links(h.model.store->snapshot().events[0]);
    // With two links the pick itself is worth counting, and only the picked one is opened. A join
    // from a notification, tested further down, cannot ask and opens none.
    ASSERT_EQ(links.size(), 2);

    h.overlay->answer(OverlayAction::join(links[1]));

    EXPECT_EQ(h.usage.count(UsageEvent::joinAmbiguityResolved), 1);
    EXPECT_EQ(h.model.workspace->openedURLs().size(), 1);
}

// One condition that may hold a takeover back. The rules change the settings before the
// coordinator is built, while arrange runs after start(), since some conditions need time to pass.
struct SuppressionCase {
    const char* name;
    std::function<void(AlertHarness&)> arrange;
    std::function<void(Settings&)> rules;
    // The reason as it appears in the log; empty means the takeover must show normally.
    std::optional<QString> reason;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type. It
// makes a failure print the case's name instead of its bytes.
void PrintTo(const SuppressionCase& c, std::ostream* out) {
    *out << c.name;
}

class AlertSuppressionTest : public ::testing::TestWithParam<SuppressionCase> {};

TEST_P(AlertSuppressionTest, TheTakeoverIsHeldBackOnlyAsTheRulesSay) {
    const SuppressionCase& c = GetParam();
    Settings settings;
    if (c.rules) {
        c.rules(settings);
    }
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)}, settings);
    // Has to exist before the takeover falls due, or the message about holding it back is missed.
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.alerts"));
    h.start();
    c.arrange(h);

    h.advanceTo(meetingStart - 60);

    if (!c.reason) {
        EXPECT_EQ(h.overlay->shown.size(), 1);
        EXPECT_TRUE(h.notchNotifications.isEmpty());
        return;
    }
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    // A takeover that is held back is not lost: the notch shows the meeting instead.
    EXPECT_EQ(h.notchNotifications, QStringList{QStringLiteral("m")});
    EXPECT_EQ(h.usage.count(UsageEvent::alertSuppressedByPresence), 1);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("overlay bastırıldı: ") + *c.reason));
    // It counts as shown although no overlay appeared, so it does not fire later when the
    // condition ends.
    EXPECT_TRUE(h.alerts->shownTakeovers().contains(takeoverID(QStringLiteral("m"))));

    // The condition ending does not bring the takeover back.
    h.captureDevices.setCameraInUse(false);
    h.screenLock.setLocked(false);
    h.focus.setFocused(false);
    h.fullScreen.setFullScreen(false);
    h.advanceTo(meetingStart + 119);
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    h.advanceTo(meetingStart + 120);
    // The escalation follows unless the user joined.
    EXPECT_EQ(h.overlay->shown.size(), *c.reason == QStringLiteral("alreadyJoined") ? 0 : 1);
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Presence, AlertSuppressionTest,
    ::testing::Values(
        SuppressionCase{"ScreenLocked",
                        [](AlertHarness& h) { h.screenLock.setLocked(true); },
                        {},
                        QStringLiteral("screenLocked")},
        SuppressionCase{"CameraInUse",
                        [](AlertHarness& h) {
                            // The camera is read at intervals instead of reporting changes, so
                            // time has to pass before the coordinator can know.
                            h.captureDevices.setCameraInUse(true);
                            h.advanceTo(10); // the next probe pass
                        },
                        {},
                        QStringLiteral("screenSharing")},
        SuppressionCase{"CameraInUseWithTheRuleOff",
                        [](AlertHarness& h) {
                            // The same camera state as in the case before. Only the rule differs,
                            // which shows that the setting decides and not the camera alone.
                            h.captureDevices.setCameraInUse(true);
                            h.advanceTo(10);
                        },
                        [](Settings& s) { s.suppressesDuringScreenSharing = false; }, std::nullopt},
        SuppressionCase{"Focus", [](AlertHarness& h) { h.focus.setFocused(true); },
                        [](Settings& s) { s.suppressesDuringFocus = true; },
                        QStringLiteral("focus")},
        SuppressionCase{"FocusWithTheRuleOff",
                        [](AlertHarness& h) { h.focus.setFocused(true); },
                        {},
                        std::nullopt},
        SuppressionCase{"FullScreen", [](AlertHarness& h) { h.fullScreen.setFullScreen(true); },
                        [](Settings& s) { s.suppressesDuringFullScreen = true; },
                        QStringLiteral("fullScreenApp")},
        SuppressionCase{"AlreadyJoinedFromTheNotice",
                        [](AlertHarness& h) {
                            // Joins at 300 s, when the notice is due. The takeover comes 240 s
                            // later and must still find the join recent enough.
                            h.advanceTo(meetingStart - 300);
                            h.alerts->handleNotificationAction(
                                interaction(noticeID(QStringLiteral("m")), AlertAction::join));
                        },
                        {},
                        QStringLiteral("alreadyJoined")}),
    [](const ::testing::TestParamInfo<SuppressionCase>& info) { return info.param.name; });

struct SnoozeCase {
    const char* name;
    double seconds;
};

void PrintTo(const SnoozeCase& c, std::ostream* out) {
    *out << c.name;
}

class AlertOverlaySnoozeTest : public ::testing::TestWithParam<SnoozeCase> {};

TEST_P(AlertOverlaySnoozeTest, TheTakeoverComesBackWhenTheSnoozeEndsButNotPastTheStart) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    h.usage.clear();

    // The takeover is answered at 540 s. A snooze of 30 s brings it back at 570, while one of 300
    // s would end at 840 and is cut to the start at 600.
    const TimeInterval firesAgainAt = std::min(h.elapsed() + GetParam().seconds, meetingStart);

    h.overlay->answer(OverlayAction::snooze(GetParam().seconds));

    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("alert_snoozed")});
    EXPECT_FALSE(h.overlay->isVisible());
    // Snoozing takes the takeover out of the shown set; left there, it would not fire a second
    // time.
    EXPECT_FALSE(h.alerts->shownTakeovers().contains(takeoverID(QStringLiteral("m"))));
    h.advanceTo(firesAgainAt - 0.1);
    EXPECT_EQ(h.overlay->shown.size(), 1);
    h.advanceTo(firesAgainAt);
    // Both return times lie before the escalation at 720 s, so the second overlay is the takeover
    // itself.
    EXPECT_EQ(h.overlay->shown.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Overlay, AlertOverlaySnoozeTest,
                         ::testing::Values(SnoozeCase{"ThirtySeconds", 30},
                                           SnoozeCase{"FiveMinutesEndsAtTheStart", 300}),
                         [](const ::testing::TestParamInfo<SnoozeCase>& info) {
                             return info.param.name;
                         });

TEST(AlertCoordinatorTest, SnoozingAnEscalationBringsNoTakeoverBack) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart + 120);
    ASSERT_EQ(h.overlay->shown.size(), 2);

    // At 720 s the meeting has already begun, and a takeover does not return after the start. The
    // snooze therefore just closes the overlay.
    h.overlay->answer(OverlayAction::snooze(60));
    h.advanceTo(meetingStart + 1000);

    EXPECT_EQ(h.overlay->shown.size(), 2);
}

struct DismissCase {
    const char* name;
    OverlayAction action;
    // Skipping for today also records a snooze up to the end of the meeting; a plain dismissal
    // does not.
    bool snoozesUntilTheEnd;
};

void PrintTo(const DismissCase& c, std::ostream* out) {
    *out << c.name;
}

class AlertOverlayDismissTest : public ::testing::TestWithParam<DismissCase> {};

TEST_P(AlertOverlayDismissTest, EndsEveryTakeoverAndEscalationOfTheMeetingForThisRun) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    h.usage.clear();

    h.overlay->answer(GetParam().action);
    // A later settings pass keeps the run-time sets.
    h.alerts->applyPreferences(Settings{});
    h.advanceTo(meetingStart + 1000);

    // Both answers are counted as the same event.
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("alert_dismissed")});
    EXPECT_EQ(h.overlay->shown.size(), 1);
    EXPECT_FALSE(h.overlay->isVisible());
    EXPECT_TRUE(h.alerts->settings().dismissedEventIDs.contains(QStringLiteral("m")));
    EXPECT_EQ(h.alerts->settings().snoozedUntil.contains(QStringLiteral("m")),
              GetParam().snoozesUntilTheEnd);
    if (GetParam().snoozesUntilTheEnd) {
        // The end of the meeting: 600 + 1800 = 2400 s.
        EXPECT_EQ(h.alerts->settings().snoozedUntil.value(QStringLiteral("m")),
                  h.at(meetingStart + 1800));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, AlertOverlayDismissTest,
    ::testing::Values(DismissCase{"Dismiss", OverlayAction::dismiss(), false},
                      DismissCase{"SkipToday", OverlayAction::skipToday(), true}),
    [](const ::testing::TestParamInfo<DismissCase>& info) { return info.param.name; });

TEST(AlertCoordinatorTest, TheCameraButtonOpensTheSettingsHookAndLeavesTheOverlayUp) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    h.usage.clear();

    ASSERT_FALSE(h.overlay->shown.isEmpty());
    EXPECT_TRUE(h.overlay->shown.last().content.offersCameraSettings);
    h.overlay->answer(OverlayAction::fixCamera());
    // Neither answer closes the takeover or counts as usage, so the user can still join or dismiss
    // afterwards.
    h.overlay->answer(OverlayAction::choose());

    EXPECT_EQ(h.cameraSettingsOpened, 1);
    EXPECT_TRUE(h.overlay->isVisible());
    EXPECT_EQ(h.alerts->visibleEventID(), QStringLiteral("m"));
    EXPECT_TRUE(h.usage.events().isEmpty());
}

// Where the desktop has no camera settings the takeover's camera row offers nothing.
TEST(AlertCoordinatorTest, WithoutCameraSettingsTheTakeoverOffersNone) {
    // The last argument builds the harness without camera settings to open.
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)}, Settings{}, false);
    h.start();
    h.advanceTo(meetingStart - 60);
    ASSERT_FALSE(h.overlay->shown.isEmpty());
    EXPECT_FALSE(h.overlay->shown.last().content.offersCameraSettings);
}

TEST(AlertCoordinatorTest, NotificationActionsSnoozeDismissAndJoin) {
    // The starts lie 5 s apart, which puts the takeovers at 540, 545 and 550 s, so they do not
    // compete for the same moment.
    AlertHarness h({meetingAt(QStringLiteral("snoozed"), meetingStart),
                    meetingAt(QStringLiteral("dismissed"), meetingStart + 5),
                    meetingAt(QStringLiteral("joined"), meetingStart + 10)});
    h.start();
    h.advanceTo(meetingStart - 300);

    // Snoozed for five minutes at 300 s, this takeover returns at 600, exactly the meeting's
    // start.
    h.alerts->handleNotificationAction(
        interaction(noticeID(QStringLiteral("snoozed")), AlertAction::snooze5));
    h.alerts->handleNotificationAction(
        interaction(noticeID(QStringLiteral("dismissed")), AlertAction::dismiss));
    h.alerts->handleNotificationAction(
        interaction(noticeID(QStringLiteral("joined")), AlertAction::join));

    EXPECT_EQ(h.usage.count(UsageEvent::notificationActioned), 3);
    // A snooze from a notification is counted as a notification action, not also as a snooze of
    // the overlay.
    EXPECT_EQ(h.usage.count(UsageEvent::alertSnoozed), 0);
    EXPECT_EQ(h.model.workspace->openedURLs(), QList<QUrl>{QUrl(meetLink())});
    // The snoozed takeover moves to the start; the dismissed meeting gets none; the joined one
    // is held back as recently joined.
    h.advanceTo(meetingStart - 1);
    // At 599 s all three original takeover times have passed without an overlay.
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    h.advanceTo(meetingStart);
    EXPECT_EQ(h.shownEventIDs(), QList<QString>{QStringLiteral("snoozed")});
    EXPECT_EQ(h.notchNotifications, QStringList{QStringLiteral("joined")});
}

TEST(AlertCoordinatorTest, ANotificationJoinWithSeveralLinksOpensNothingButCountsAndPlans) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart, 1800,
                              meetLink() + QStringLiteral("\nhttps://zoom.us/j/123456789"))});
    h.start();
    const int before = h.reschedules;

    h.alerts->handleNotificationAction(
        interaction(noticeID(QStringLiteral("m")), AlertAction::join));
    h.model.settle();

    EXPECT_TRUE(h.model.workspace->openedURLs().isEmpty());
    EXPECT_EQ(h.usage.count(UsageEvent::notificationActioned), 1);
    // Nothing was opened, so no join is recorded. If it were, the coming takeover would be held
    // back as already joined.
    EXPECT_FALSE(h.alerts->lastJoinedAt().contains(QStringLiteral("m")));
    EXPECT_EQ(h.reschedules, before + 1);
}

TEST(AlertCoordinatorTest, NotificationAnswersWithoutAKnownMeetingAreIgnored) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    const int before = h.reschedules;

    // In turn: an identifier without a meeting, one with another prefix, and a well-formed one
    // whose meeting is unknown.
    for (const QString& identifier :
         {QStringLiteral("orvel.alert.takeover"), QStringLiteral("other.alert.notice.m"),
          QStringLiteral("orvel.alert.notice.gone")}) {
        h.alerts->handleNotificationAction({identifier, rawText(AlertAction::dismiss)});
    }
    h.model.settle();

    EXPECT_TRUE(h.usage.events().isEmpty());
    // An ignored answer must not cause a new plan either.
    EXPECT_EQ(h.reschedules, before);
    EXPECT_TRUE(h.alerts->settings().dismissedEventIDs.isEmpty());

    // A click on the notification itself only counts and plans again.
    h.alerts->handleNotificationAction({noticeID(QStringLiteral("m")), QStringLiteral("default")});
    h.model.settle();
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("notification_actioned")});
    EXPECT_EQ(h.reschedules, before + 1);
}

TEST(AlertCoordinatorTest, ShortcutsAnswerOnlyAVisibleOverlayOfAKnownMeeting) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();

    // Without an overlay on screen both shortcuts do nothing and count nothing.
    h.alerts->dismissVisibleAlert();
    h.alerts->snoozeVisibleAlert(300);
    EXPECT_TRUE(h.usage.events().isEmpty());

    h.advanceTo(meetingStart - 60);
    h.alerts->snoozeVisibleAlert(300);
    EXPECT_EQ(h.usage.count(UsageEvent::alertSnoozed), 1);
    EXPECT_FALSE(h.overlay->isVisible());

    // The snooze of 300 s made at 540 is cut to the start, so the overlay is back at 600 for the
    // second shortcut.
    h.advanceTo(meetingStart);
    ASSERT_TRUE(h.overlay->isVisible());
    h.alerts->dismissVisibleAlert();
    EXPECT_EQ(h.usage.count(UsageEvent::alertDismissed), 1);
    EXPECT_TRUE(h.alerts->settings().dismissedEventIDs.contains(QStringLiteral("m")));
}

TEST(AlertCoordinatorTest, AShortcutSnoozeIsIgnoredOnceTheMeetingLeftTheCalendar) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    // Empties the calendar while the takeover is on screen.
    h.model.provider->replaceEvents({});
    h.model.store->refresh();
    h.model.settle();

    h.alerts->snoozeVisibleAlert(300);

    EXPECT_EQ(h.usage.count(UsageEvent::alertSnoozed), 0);
    // The overlay stays up, since a shortcut that finds no meeting neither snoozes nor closes
    // anything.
    EXPECT_TRUE(h.overlay->isVisible());
}

TEST(AlertCoordinatorTest, RunningLateMovesATakeoverYetToComeOnly) {
    AlertHarness h({meetingAt(QStringLiteral("early"), meetingStart),
                    meetingAt(QStringLiteral("late"), meetingStart + 600)});
    h.start();
    h.advanceTo(meetingStart - 60);
    ASSERT_EQ(h.shownEventIDs(), QList<QString>{QStringLiteral("early")});

    // After its takeover fired, running late brings nothing back.
    h.alerts->snooze(QStringLiteral("early"), 30);
    h.advanceTo(1000);
    EXPECT_EQ(h.shownEventIDs().count(QStringLiteral("early")), 2); // takeover and escalation

    // Before it fired, the takeover moves (to the start at the latest).
    h.alerts->snooze(QStringLiteral("late"), 300);
    h.advanceTo(meetingStart + 600 - 1);
    EXPECT_EQ(h.shownEventIDs().count(QStringLiteral("late")), 0);
    h.advanceTo(meetingStart + 600);
    EXPECT_EQ(h.shownEventIDs().count(QStringLiteral("late")), 1);
    // Both calls are counted, including the one that moved nothing.
    EXPECT_EQ(h.usage.count(UsageEvent::runningLateSent), 2);
}

TEST(AlertCoordinatorTest, OfTwoTakeoversDueTogetherOnlyTheFirstFires) {
    AlertHarness h({meetingAt(QStringLiteral("a"), meetingStart),
                    meetingAt(QStringLiteral("b"), meetingStart, 1800,
                              meetLink(QStringLiteral("xyz-abcd-efg")))});
    h.start();

    // Both takeovers were due at 540 s. By 599 the second has not followed, so it is not queued
    // behind the first; this is also before either escalation.
    h.advanceTo(meetingStart - 1);

    EXPECT_EQ(h.shownEventIDs(), QList<QString>{QStringLiteral("a")});
}

TEST(AlertCoordinatorTest, AMeetingThatLeftTheCalendarIsDroppedWhenItsTimerFires) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    ASSERT_TRUE(h.alerts->armedTakeover());
    // The store's list changes while nothing asks for a new plan.
    h.model.model->setOnEventsChanged({});
    h.model.provider->replaceEvents({});
    h.model.store->refresh();
    h.model.settle();

    h.advanceTo(meetingStart - 60);

    EXPECT_TRUE(h.overlay->shown.isEmpty());
    EXPECT_TRUE(h.notchNotifications.isEmpty());
    // The takeover was dropped, not held back: it is not marked as shown and nothing goes to the
    // notch.
    EXPECT_FALSE(h.alerts->shownTakeovers().contains(takeoverID(QStringLiteral("m"))));
}

TEST(AlertCoordinatorTest, ABurstOfRequestsPlansOnceAfterTheFirstRequestsDelay) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    const int before = h.reschedules;

    // The requests come at 0 and 0.1 s. Nothing has run by 0.35 and one plan has run by 0.45, so
    // the delay counts from the first request; restarted by the second, it would end after 0.45.
    h.alerts->rescheduleSoon();
    h.model.advance(0.1);
    h.alerts->rescheduleSoon();
    h.model.advance(0.25);
    EXPECT_EQ(h.reschedules, before);
    h.model.advance(0.1);
    EXPECT_EQ(h.reschedules, before + 1);
    // A further second shows that the second request was merged and not merely late.
    h.model.advance(1);
    EXPECT_EQ(h.reschedules, before + 1);
}

TEST(AlertCoordinatorTest, EqualPreferencesStillPlanAgainWithoutAChangeSignal) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    int changes = 0;
    QObject::connect(h.alerts.get(), &AlertCoordinator::settingsChanged, [&] { ++changes; });
    const int before = h.reschedules;

    // Equal to the settings the harness started with, so there is no change to announce, yet a
    // plan is still made.
    h.alerts->applyPreferences(Settings{});
    h.model.advance(AlertCoordinator::rescheduleDelay + 0.1);

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(h.reschedules, before + 1);
}

TEST(AlertCoordinatorTest, PreferencesReachThePlanTheRulesAndTheOverlay) {
    Settings settings;
    // Moves the notice to 510 s and the takeover to 480 s, so here the takeover comes first. An
    // escalation delay of 0 turns the escalation off.
    settings.noticeLeadTime = 90;
    settings.takeoverLeadTime = 120;
    settings.escalationDelay = 0;
    settings.suppressesDuringFocus = true;
    settings.overlayScrimOpacity = 0.5;
    settings.overlayArmingDelay = 2;
    settings.overlayPrimaryScreenOnly = true;
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)}, settings);
    h.start();

    expectNear(h.noticeDue(QStringLiteral("m")), h.at(meetingStart - 90));
    // The text rounds up to whole minutes: a lead of 90 s reads as 2 minutes.
    EXPECT_TRUE(h.sink.texts.value(noticeID(QStringLiteral("m")))
                    .second.startsWith(QStringLiteral("Sprint m, 2 dakika içinde başlıyor (")));
    EXPECT_EQ(h.alerts->armedTakeover()->fireDate, h.at(meetingStart - 120));
    EXPECT_TRUE(h.alerts->suppressionRules().suppressesDuringFocus);
    EXPECT_EQ(h.overlay->scrimOpacity, 0.5);
    EXPECT_EQ(h.overlay->armingDelay, 2);
    EXPECT_TRUE(h.overlay->primaryScreenOnly);

    h.advanceTo(meetingStart - 120);
    // The snoozed takeover returns once; no escalation follows.
    h.overlay->answer(OverlayAction::snooze(10));
    h.advanceTo(meetingStart + 1000);
    EXPECT_EQ(h.overlay->shown.size(), 2);
}

TEST(AlertCoordinatorTest, EventsSharingAnIdTakeTheFirstEventsTexts) {
    AlertHarness h(
        {meetingAt(QStringLiteral("m"), meetingStart),
         ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("İkinci"),
                               ModelHarness::referenceStart + meetingStart + 3600, 1800)});
    h.start();

    // The second meeting has the same id, another title and a start an hour later. Alerts are
    // keyed by id, so its texts must not overwrite those of the first.
    EXPECT_EQ(h.sink.texts.value(noticeID(QStringLiteral("m"))).first, QStringLiteral("Sprint m"));
    EXPECT_TRUE(h.sink.texts.value(noticeID(QStringLiteral("m")))
                    .second.startsWith(QStringLiteral("Sprint m, 5 dakika")));
}

TEST(AlertCoordinatorTest, APlanHoldsTheThirtyTwoEarliestAlertsOfAllKinds) {
    QList<MeetingEvent> events;
    // Twenty meetings start two minutes apart, each with a notice, a takeover and an escalation:
    // 60 alerts in all.
    for (int index = 0; index < 20; ++index) {
        events.append(
            meetingAt(QStringLiteral("m%1").arg(index), meetingStart + index * 120, 3600));
    }
    AlertHarness h(events);
    h.start();

    // A limit of 100 leaves the plan uncut, so the test can take the first 32 itself.
    const QList<PlannedAlert> full =
        alertPlan(h.model.store->snapshot().events, h.alerts->settings(), h.model.now(), 100);
    ASSERT_EQ(full.size(), 60);
    QSet<QString> expectedNotices;
    // The limit covers all kinds together, so alerts of earlier meetings push out late notices.
    // The last notice is due at 2580 s, after 19 other notices and 17 takeovers.
    for (const PlannedAlert& alert : full.mid(0, 32)) {
        if (alert.kind == AlertKind::notice) {
            expectedNotices.insert(alert.id);
        }
    }
    // Makes sure the limit really cuts off notices; otherwise the comparison below would prove
    // nothing about it.
    EXPECT_LT(expectedNotices.size(), 20);
    EXPECT_EQ(h.sink.recording.scheduledIdentifiers(), expectedNotices);
}

TEST(AlertCoordinatorTest, ARefusedNoticeStillArmsTheTakeover) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    // Set before start(), because the first plan is already handed to the sink there.
    h.sink.refusesRequests = true;
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.alerts"));

    h.start();

    EXPECT_TRUE(log.messages().contains(QStringLiteral("bildirim planı uygulanamadı: kopuk")));
    // The takeover does not depend on the notification service, so a refused notice must not end
    // the planning early.
    ASSERT_TRUE(h.alerts->armedTakeover());
    h.advanceTo(meetingStart - 60);
    EXPECT_EQ(h.overlay->shown.size(), 1);
}

TEST(AlertCoordinatorTest, StopLeavesNoTimerNoPendingPlanAndTheOverlayHidden) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    h.start();
    h.advanceTo(meetingStart - 60);
    // Leaves a plan pending, so stop() has both a timer and a request to cancel.
    h.alerts->rescheduleSoon();
    const int before = h.reschedules;

    h.alerts->stop();
    h.model.advance(10);

    EXPECT_EQ(h.reschedules, before);
    EXPECT_FALSE(h.alerts->armedTakeover());
    EXPECT_FALSE(h.overlay->isVisible());
    EXPECT_FALSE(h.alerts->isReschedulePending());
    // 900 s lies beyond the escalation at 720, which must not come from a stopped coordinator.
    h.advanceTo(meetingStart + 300);
    EXPECT_EQ(h.overlay->shown.size(), 1);
}

// A notice is about a meeting that has not begun: it expires at the start, leaves the screen
// when its meeting leaves the calendar, and every notice on screen goes when the coordinator
// stops. Notifications of others stay.
TEST(AlertCoordinatorTest, NoticesLeaveTheScreenWhenTheirMeetingStartsGoesOrTheAppStops) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart),
                    meetingAt(QStringLiteral("gone"), meetingStart + 60)});
    h.start();
    expectNear(h.sink.expiries.value(noticeID(QStringLiteral("m"))), h.at(meetingStart));
    expectNear(h.sink.expiries.value(noticeID(QStringLiteral("gone"))), h.at(meetingStart + 60));

    // At 370 s both notices, due at 300 and 360, would be on screen; the next line tells the sink
    // so.
    h.advanceTo(meetingStart - 230);
    h.sink.delivered = {noticeID(QStringLiteral("m")), noticeID(QStringLiteral("gone")),
                        QStringLiteral("foreign")};
    h.model.provider->replaceEvents({meetingAt(QStringLiteral("m"), meetingStart)});
    h.model.store->refresh();
    h.model.settle();
    // The model sees the new list at its next tick, a minute at most this far from a start.
    h.advanceTo(h.elapsed() + 60 + AlertCoordinator::rescheduleDelay + 0.1);
    ASSERT_EQ(h.sink.withdrawals.size(), 1);
    // Only the notice of the removed meeting is withdrawn; the other meeting is still to come.
    EXPECT_EQ(h.sink.withdrawals.at(0), QStringList{noticeID(QStringLiteral("gone"))});

    h.alerts->stop();
    ASSERT_EQ(h.sink.withdrawals.size(), 2);
    EXPECT_EQ(h.sink.withdrawals.at(1), QStringList{noticeID(QStringLiteral("m"))});
    // Stopping takes away the coordinator's own remaining notice and leaves the one it did not
    // create.
    EXPECT_EQ(h.sink.delivered, QSet<QString>{QStringLiteral("foreign")});
}

TEST(AlertCoordinatorTest, ALostNotificationServiceIsLoggedWhileTheTakeoverStillArms) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    // A different failure from a refused request: it has its own message in the log, and the
    // takeover has to be armed all the same.
    h.sink.lostService = true;
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.alerts"));

    h.start();

    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("bildirim servisi yok — bildirimler servis dönünce gösterilecek, overlay "
                       "çalışmaya devam ediyor")));
    EXPECT_TRUE(h.alerts->armedTakeover());
}

TEST(AlertCoordinatorTest, ReadsEventIDsOutOfAlertIdentifiers) {
    // The id is everything after the kind, so it may itself contain a dot, as in "A.1". A missing
    // id, or a prefix that is only similar such as "orvel.alerts", gives no result.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("orvel.alert.notice.A.1"), QStringLiteral("A.1")},
        {QStringLiteral("orvel.alert.notch.B"), QStringLiteral("B")},
        {QStringLiteral("orvel.alert.takeover"), std::nullopt},
        {QStringLiteral("orvel.alerts.notice.A"), std::nullopt},
        {QStringLiteral("notice.A"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [identifier, expected] : cases) {
        EXPECT_EQ(AlertCoordinator::eventID(identifier), expected) << identifier.toStdString();
    }
}

// The application's presence monitor polls on demand: it sleeps until shortly before a takeover
// falls due, then reads the camera often enough that the suppression rules see it fresh.
TEST(AlertCoordinatorTest, AnOnDemandPresenceMonitorPollsOnlyShortlyBeforeATakeover) {
    AlertHarness h({meetingAt(QStringLiteral("m"), meetingStart)});
    PresenceMonitor& presence = h.alerts->presence();
    // Set before start(), so that polling does not begin with the first plan.
    presence.setPollsOnDemand(true);
    h.start();
    h.captureDevices.setCameraInUse(true);
    const TimeInterval takeover = meetingStart - 60;

    h.advanceTo(takeover - AlertCoordinator::presenceLead - 1);
    // The camera has been in use since the start, but outside the lead it is not read even once.
    EXPECT_EQ(h.captureDevices.cameraQueryCount(), 0);
    EXPECT_FALSE(presence.isPolling());
    h.advanceTo(takeover - 0.5);
    EXPECT_TRUE(presence.isPolling());
    // Two readings or more before 540 s mean the decision does not rest on the first one alone.
    EXPECT_GE(h.captureDevices.cameraQueryCount(), 2);

    h.advanceTo(takeover);
    EXPECT_TRUE(h.overlay->shown.isEmpty()) << "held back on the fresh camera reading";
    EXPECT_EQ(h.notchNotifications, QStringList{QStringLiteral("m")});
    h.advanceTo(takeover + 30);
    EXPECT_FALSE(presence.isPolling()) << "asleep again until the escalation's lead";

    // Stopping the coordinator must leave the monitor asleep as well.
    h.alerts->stop();
    EXPECT_FALSE(presence.isPolling());
}
