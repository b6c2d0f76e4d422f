/*
 * Tests the meeting model, which turns calendar events and the clock into a next meeting, a
 * countdown state and status bar text, and which opens meeting links. Events travel from the
 * harness's provider through the store to the model; the ticker, session notifications and setters
 * then cause recomputation. The harness's advance moves scheduler time and the wall clock
 * together, while clockOffset shifts the wall clock alone, which lets a test tell a recomputed
 * value from a stale one. Joins are checked by the URLs that reach the in-process workspace.
 */
#include "ModelHarness.h"
#include "UITestSupport.h"

#include "OrvelUI/CalendarColor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::ModelHarness;

namespace {

// A single link, so a join can go ahead without asking the user to choose.
const QString zoomNotes = QStringLiteral("Bağlantı: https://us02web.zoom.us/j/81234567890");
// Links to two different services in one text, which the model treats as ambiguous.
const QString twoLinkNotes = QStringLiteral(
    "Zoom: https://us02web.zoom.us/j/81234567890\nYedek: https://meet.google.com/abc-defg-hij");

} // namespace

// The model is deliberately not started, so these are the values a surface sees before the first
// calculation. Later tests rely on some of them, such as the ten-minute imminent threshold (600 s)
// and the preference for native applications.
TEST(MeetingModel, StartsEmptyAndIdle) {
    ModelHarness harness({});
    const MeetingModel& model = *harness.model;
    EXPECT_EQ(model.nextMeeting(), std::nullopt);
    EXPECT_TRUE(model.upcoming().isEmpty());
    EXPECT_TRUE(model.conflicts().isEmpty());
    EXPECT_EQ(model.state(), CountdownState::idle());
    EXPECT_EQ(model.presentation(),
              (StatusBarPresentation{QString(), QStringLiteral("circle"), false, false}));
    EXPECT_EQ(model.filter(), EventFilter::defaultValue());
    EXPECT_EQ(model.statusBarStyle(), StatusBarStyle::defaultValue());
    EXPECT_EQ(model.imminentThreshold(), 600);
    EXPECT_EQ(model.upcomingLimit(), 8);
    EXPECT_TRUE(model.prefersNativeApp());
    EXPECT_EQ(model.browserBundleIdentifier(), std::nullopt);
    EXPECT_EQ(model.preferredEventID(), std::nullopt);
}

// Follows one meeting from 1800 s before its start to its end, 3600 s in all. The advances up to
// the start add up as 60 + 600 + 540 + 540 + 10 + 50 = 1800, so a change to one of them shifts the
// expected values after it.
TEST(MeetingModel, CountdownTextFollowsTimeAndTicksBySecondsInTheLastMinute) {
    ModelHarness harness(
        {ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Planlama"),
                               ModelHarness::referenceStart + 1800, 1800, zoomNotes)});
    MeetingModel& model = *harness.model;
    // Counts changes of the presentation, which shows how often the ticker really produced
    // something new; it is cleared before a counted stretch.
    QSignalSpy presentationChanges(&model, &MeetingModel::presentationChanged);
    harness.startModel();

    ASSERT_TRUE(model.nextMeeting());
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("m1"));
    EXPECT_EQ(model.state(), CountdownState::upcoming(1800));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 30dk"));
    EXPECT_EQ(model.presentation().symbolName, QStringLiteral("circle"));

    // Far from the start the ticker wakes once a minute: one new text per minute.
    harness.advance(60);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 29dk"));
    presentationChanges.clear();
    harness.advance(600);
    // From 1740 s to 1140 s left, the text passes through ten whole minutes, 28 down to 19, with
    // one signal for each.
    EXPECT_EQ(presentationChanges.size(), 10);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 19dk"));

    // Within the imminent threshold the symbol calls for attention.
    harness.advance(540);
    // Exactly 600 s are left, which equals the threshold, so the limit itself already counts as
    // imminent.
    EXPECT_EQ(model.state(), CountdownState::imminent(600));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 10dk"));
    EXPECT_EQ(model.presentation().symbolName, QStringLiteral("circle.fill"));
    EXPECT_TRUE(model.presentation().needsAttention);

    // At a minute before the start the ticker switches to whole seconds.
    harness.advance(540);
    EXPECT_EQ(model.state(), CountdownState::imminent(60));
    presentationChanges.clear();
    harness.advance(10);
    EXPECT_EQ(presentationChanges.size(), 10);
    EXPECT_EQ(model.state(), CountdownState::imminent(50));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 50sn"));
    ASSERT_FALSE(harness.scheduler.pendingTasks().empty());
    // The earliest pending task is the ticker's next wake, one second ahead and not a minute.
    EXPECT_DOUBLE_EQ(harness.scheduler.pendingTasks().front().deadline,
                     harness.scheduler.monotonicNow() + 1);

    // Once it runs, the countdown is to its end, and the ticker goes back to minutes.
    harness.advance(50);
    EXPECT_EQ(model.state(), CountdownState::inProgress(1800));
    EXPECT_EQ(model.presentation().symbolName, QStringLiteral("record.circle"));
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 30dk kaldı"));
    presentationChanges.clear();
    harness.advance(59);
    // Minutes are rounded up: with 1741 s left the text still reads 30dk, and it changes to 29dk
    // at 1740 s.
    EXPECT_EQ(presentationChanges.size(), 0);
    harness.advance(1);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 29dk kaldı"));

    // After the end nothing is followed; the ticker idles a minute at a time.
    harness.advance(1740);
    // The 59 + 1 + 1740 s since the start make up the full 1800 s, so the meeting is already over
    // at the exact moment of its end.
    EXPECT_EQ(model.state(), CountdownState::idle());
    EXPECT_EQ(model.presentation().text, QString());
    EXPECT_EQ(model.nextMeeting(), std::nullopt);
}

// The meeting starts 1800 s after the reference, and the expected minutes follow from the time
// used up so far: 60 s gives 29dk, and the 600 s spent asleep give 19dk once awake. Jumps made
// through clockOffset run no scheduled task, so a new text after one comes from the notification.
TEST(MeetingModel, ResynchronisesAfterWakeAndClockChangesAndStaysStillWhileAsleep) {
    ModelHarness harness({ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Planlama"),
                                                ModelHarness::referenceStart + 1800, 1800)});
    MeetingModel& model = *harness.model;
    harness.startModel();
    harness.advance(60);
    ASSERT_EQ(model.presentation().text, QStringLiteral("Planlama · 29dk"));

    harness.post(SessionNotification::willSleep);
    EXPECT_FALSE(model.ticker().isRunning());
    harness.advance(600);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 29dk"))
        << "nothing recomputes while asleep";

    harness.post(SessionNotification::didWake);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 19dk"))
        << "waking recomputes at once";
    EXPECT_TRUE(model.ticker().isRunning());

    // The wall clock jumps five minutes ahead; the change notification brings the text along.
    harness.clockOffset += 300;
    // 660 s have passed on the scheduler and 300 s through the offset, which leaves 840 s, or
    // 14dk.
    harness.post(SessionNotification::systemClockDidChange);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 14dk"));

    // The same for a change of time zone, of day and a return to the session.
    for (const SessionNotification notification :
         {SessionNotification::systemTimeZoneDidChange, SessionNotification::calendarDayDidChange,
          SessionNotification::sessionDidBecomeActive}) {
        // A minute is added for each notification. The text is checked once after the loop: three
        // minutes off 14dk gives 11dk.
        harness.clockOffset += 60;
        harness.post(notification);
    }
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 11dk"));

    // A change of screens does nothing here.
    harness.clockOffset += 60;
    harness.post(SessionNotification::screenParametersDidChange);
    // A recomputation would have shown 10dk here, so the old text proves that none took place.
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 11dk"));
}

// The store's refresh is recognised by its deadline, exactly two seconds from now, because the
// scheduler's pending tasks are looked at from outside. A change of the throttle's length has to
// be matched in the lambda.
TEST(MeetingModel, SystemEventsAskTheStoreForAThrottledRefresh) {
    ModelHarness harness({});
    MeetingModel& model = *harness.model;
    harness.startModel();
    const auto hasRefreshPending = [&] {
        for (const auto& task : harness.scheduler.pendingTasks()) {
            if (task.deadline == harness.scheduler.monotonicNow() + 2) {
                return true;
            }
        }
        return false;
    };
    // Nothing may be waiting at that deadline beforehand, or the check after waking would prove
    // nothing.
    ASSERT_FALSE(hasRefreshPending());
    harness.post(SessionNotification::didWake);
    EXPECT_TRUE(hasRefreshPending()) << "the store's 2 s throttle holds a refresh";

    // The refresh it asked for brings the new calendar data, and the model shows it.
    harness.provider->replaceEvents({ModelHarness::meeting(
        QStringLiteral("new"), QStringLiteral("Yeni"), harness.now() + 3000, 600)});
    // Two seconds bring the held refresh to its deadline; settling then lets its result reach the
    // store and the model.
    harness.advance(2);
    harness.settle();
    ASSERT_EQ(harness.store->snapshot().events.size(), 1);
    ASSERT_TRUE(model.nextMeeting());
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("new"));
}

// After the stop, 600 s pass and a wake is posted. Either would have brought the text to 20dk if
// it still had an effect, so the unchanged 30dk covers the ticker and the observer together.
TEST(MeetingModel, StopSilencesTheTickerAndTheObserver) {
    ModelHarness harness({ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Planlama"),
                                                ModelHarness::referenceStart + 1800, 1800)});
    MeetingModel& model = *harness.model;
    harness.startModel();
    model.stop();
    EXPECT_FALSE(model.ticker().isRunning());
    harness.advance(600);
    harness.post(SessionNotification::didWake);
    EXPECT_EQ(model.presentation().text, QStringLiteral("Planlama · 30dk"));
    EXPECT_EQ(harness.scheduler.pendingCount(), 0u) << "store cycle and ticker are both gone";
}

// The events callback reports changes in the calendar data itself, before the filter is applied.
// The all-day event is there to tell the two apart: the filter hides it, yet an edit of it must
// still be signalled for those who use the whole list.
TEST(MeetingModel, SignalsEventListChangesOncePerChangeEvenForFilteredEvents) {
    auto allDay = ModelHarness::meeting(QStringLiteral("allday"), QStringLiteral("Tatil"),
                                        ModelHarness::referenceStart, 86400);
    allDay.isAllDay = true;
    const auto standup = ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Standup"),
                                               ModelHarness::referenceStart + 3600, 900);
    ModelHarness harness({standup, allDay});
    MeetingModel& model = *harness.model;
    int eventSignals = 0;
    // Set before the start, so the first load is counted as the first signal.
    model.setOnEventsChanged([&] { ++eventSignals; });
    harness.startModel();
    EXPECT_EQ(eventSignals, 1);

    // Periodic refreshes with equal data signal nothing.
    harness.advance(600);
    EXPECT_EQ(eventSignals, 1);

    // An edit of an event the filter hides still eventSignals, exactly once.
    allDay.title = QStringLiteral("Bayram");
    harness.provider->replaceEvents({standup, allDay});
    // Leaves the store time to pick up the edit; the further 600 s below show that later refreshes
    // do not signal it again.
    harness.advance(120);
    EXPECT_EQ(eventSignals, 2);
    harness.advance(600);
    EXPECT_EQ(eventSignals, 2);
}

// Goes through the model's setters one after another on the same harness, so each step builds on
// the values left by the earlier ones. The limit of 0 and the threshold of 2000 s, for example,
// are still set when the style changes at the end.
TEST(MeetingModel, InputAssignmentsRecomputeOnlyWhereTheyShould) {
    const Date start = ModelHarness::referenceStart;
    ModelHarness harness(
        {ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("Bir"), start + 1200, 600),
         ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("İki"), start + 1200, 600,
                               std::nullopt, QStringLiteral("home"))});
    MeetingModel& model = *harness.model;
    harness.startModel();
    ASSERT_EQ(model.nextMeeting()->id, QStringLiteral("a"));
    // Both events fill the same ten minutes, so each of them belongs to the conflict, although
    // they come from different calendars.
    EXPECT_EQ(model.conflicts().size(), 2);

    // New data arrives; then the wall clock moves without a tick, and an unchanged filter still
    // recomputes (the countdown follows the moved clock).
    harness.provider->replaceEvents(
        {ModelHarness::meeting(QStringLiteral("c"), QStringLiteral("Üç"), start + 900, 600)});
    harness.settle();
    harness.advance(2);
    harness.settle();
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("c"));
    EXPECT_TRUE(model.conflicts().isEmpty());
    // The new event starts 900 s after the reference, and 2 s have passed.
    ASSERT_EQ(model.state(), CountdownState::upcoming(898));
    harness.clockOffset += 8;
    QSignalSpy filterChanges(&model, &MeetingModel::filterChanged);
    // Setting an equal filter emits no signal but does recompute: 898 s less the 8 s of the offset
    // gives 890 s. Returning early for equal values would leave the countdown stale.
    model.setFilter(model.filter());
    EXPECT_EQ(filterChanges.size(), 0);
    EXPECT_EQ(model.state(), CountdownState::upcoming(890));

    // An excluded calendar, a lower limit and a threshold each take effect at once.
    model.setUpcomingLimit(0);
    EXPECT_TRUE(model.upcoming().isEmpty());
    // 890 s are left, which was beyond the old threshold of 600 s and lies within the new one.
    model.setImminentThreshold(2000);
    EXPECT_TRUE(model.state().isImminent());
    EventFilter filter = model.filter();
    // The remaining event is in the work calendar, so excluding that calendar leaves no next
    // meeting.
    filter.excludedCalendarIDs = {QStringLiteral("work")};
    model.setFilter(filter);
    EXPECT_EQ(filterChanges.size(), 1);
    EXPECT_EQ(model.nextMeeting(), std::nullopt);

    // Joining preferences only store and notify on a change.
    QSignalSpy nativeChanges(&model, &MeetingModel::prefersNativeAppChanged);
    QSignalSpy browserChanges(&model, &MeetingModel::browserBundleIdentifierChanged);
    // Both values equal the model's defaults, so these calls must stay silent.
    model.setPrefersNativeApp(true);
    model.setBrowserBundleIdentifier(std::nullopt);
    EXPECT_EQ(nativeChanges.size(), 0);
    EXPECT_EQ(browserChanges.size(), 0);
    model.setPrefersNativeApp(false);
    model.setBrowserBundleIdentifier(QStringLiteral("firefox-esr.desktop"));
    EXPECT_EQ(nativeChanges.size(), 1);
    EXPECT_EQ(browserChanges.size(), 1);

    // A style change rebuilds the presentation alone.
    model.setFilter(EventFilter::defaultValue());
    StatusBarStyle style = model.statusBarStyle();
    style.showsTitle = false;
    model.setStatusBarStyle(style);
    // 890 s is a little under 15 minutes and is rounded up; without the title, the time stands
    // alone.
    EXPECT_EQ(model.presentation().text, QStringLiteral("15dk"));
}

// With equal start times the model picks "a" by itself, so seeing "b" can only come from the
// preference.
TEST(MeetingModel, PreferringAMeetingAmongSimultaneousOnes) {
    const Date start = ModelHarness::referenceStart;
    ModelHarness harness(
        {ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("Bir"), start + 1200, 600),
         ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("İki"), start + 1200, 600)});
    MeetingModel& model = *harness.model;
    harness.startModel();
    ASSERT_EQ(model.nextMeeting()->id, QStringLiteral("a"));

    QSignalSpy preferenceChanges(&model, &MeetingModel::preferredEventIDChanged);
    model.preferMeeting(QStringLiteral("b"));
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("b"));
    EXPECT_EQ(model.presentation().text, QStringLiteral("İki · 20dk"));
    model.preferMeeting(QStringLiteral("b"));
    // The second request for the same id changes nothing and is not signalled.
    EXPECT_EQ(preferenceChanges.size(), 1);
    // An id that matches nothing simply has no effect.
    model.preferMeeting(QStringLiteral("gone"));
    // The unmatched id has still replaced the preference for "b", so the choice falls back to the
    // one made without a preference.
    EXPECT_EQ(model.nextMeeting()->id, QStringLiteral("a"));
}

// Three events cover the outcomes of a join: one link opens, two links need a choice, and no link
// fails. The usage events tell the last two apart, since joinBestLink returns false for both.
TEST(MeetingModel, JoinsThroughTheLauncherWithTheModelsPreferences) {
    const Date start = ModelHarness::referenceStart;
    const auto single = ModelHarness::meeting(QStringLiteral("one"), QStringLiteral("Tek"),
                                              start + 600, 600, zoomNotes);
    const auto twice = ModelHarness::meeting(QStringLiteral("two"), QStringLiteral("Çift"),
                                             start + 900, 600, twoLinkNotes);
    const auto none =
        ModelHarness::meeting(QStringLiteral("none"), QStringLiteral("Yok"), start + 1200, 600);
    ModelHarness harness({single, twice, none});
    MeetingModel& model = *harness.model;
    testsupport::UsageRecorder usage;
    harness.startModel();
    // Drops whatever the start recorded, so that the lists below hold the joins alone.
    usage.clear();

    EXPECT_TRUE(model.joinBestLink(single));
    EXPECT_EQ(harness.workspace->openedURLs(),
              QList<QUrl>{QUrl(QStringLiteral("https://us02web.zoom.us/j/81234567890"))});
    EXPECT_EQ(usage.events(),
              (QStringList{QStringLiteral("join_tapped"), QStringLiteral("join_succeeded")}));

    usage.clear();
    EXPECT_TRUE(model.hasAmbiguousLinks(twice));
    // Ambiguity opens nothing and is recorded as a question shown to the user, not as a failed
    // join.
    EXPECT_FALSE(model.joinBestLink(twice));
    EXPECT_FALSE(model.joinBestLink(none));
    EXPECT_EQ(usage.events(),
              (QStringList{QStringLiteral("join_ambiguity_shown"), QStringLiteral("join_failed")}));
    EXPECT_EQ(harness.workspace->openedURLs().size(), 1) << "nothing more was opened";

    // With the Zoom application installed and preferred, the native link opens.
    harness.workspace->handledSchemes.insert(QStringLiteral("zoommtg"));
    // Joins a given link directly, without the choice joinBestLink makes. The link is the same in
    // both calls; the installed scheme and the preference decide which form of it opens.
    model.join(model.links(single).first());
    ASSERT_EQ(harness.workspace->openedURLs().size(), 2);
    EXPECT_EQ(harness.workspace->openedURLs().last().scheme(), QStringLiteral("zoommtg"));
    // Preferring the browser opens the web link even so.
    model.setPrefersNativeApp(false);
    model.join(model.links(single).first());
    EXPECT_EQ(harness.workspace->openedURLs().last().scheme(), QStringLiteral("https"));
}

// Links are cached, so an event that keeps its id but changes its notes or address must not get
// the old ones back. Otherwise a join would lead to the meeting's former place.
TEST(MeetingModel, LinkCacheFollowsEditsOfTheEventsLinkFields) {
    const Date start = ModelHarness::referenceStart;
    auto event = ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Planlama"),
                                       start + 1200, 600, zoomNotes);
    ModelHarness harness({event});
    MeetingModel& model = *harness.model;
    harness.startModel();
    ASSERT_EQ(model.links(event).size(), 1);
    EXPECT_EQ(model.links(event).first().provider, MeetingProvider::zoom);

    // The organiser replaces the link: joining must use the new one.
    auto edited = event;
    edited.notes = QStringLiteral("Yeni bağlantı: https://meet.google.com/abc-defg-hij");
    harness.provider->replaceEvents({edited});
    harness.advance(2);
    harness.advance(60);
    // Asks with the event the model now holds, which shows that the edit has come through the
    // store.
    ASSERT_EQ(model.links(*model.nextMeeting()).size(), 1);
    EXPECT_EQ(model.links(*model.nextMeeting()).first().provider, MeetingProvider::googleMeet);
    EXPECT_TRUE(model.joinBestLink(*model.nextMeeting()));
    EXPECT_EQ(harness.workspace->openedURLs().last().host(), QStringLiteral("meet.google.com"));

    // A title edit keeps the cached links; the address field counts as well as the notes.
    edited.title = QStringLiteral("Planlama (ertelendi)");
    // From here the edited copy is passed straight to the model and never reaches the provider,
    // because links works on the event it is given.
    EXPECT_EQ(model.links(edited).first().provider, MeetingProvider::googleMeet);
    edited.url = QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting_x"));
    // With the notes gone, the address is the one field left that can supply a link.
    edited.notes = std::nullopt;
    EXPECT_EQ(model.links(edited).first().provider, MeetingProvider::microsoftTeams);
}

TEST(MeetingModel, FocusBlockNeedsAWritableSource) {
    ModelHarness harness({});
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.meetingmodel"));
    // Starts empty, so a missing answer can be told from the answer false. The lambda refers to
    // this local, which has to outlive the settling below.
    std::optional<bool> written;
    harness.model->reserveFocusBlock(harness.now() + 600, harness.now() + 2400,
                                     [&](bool result) { written = result; });
    harness.settle();
    EXPECT_EQ(written, false);
    // The caller learns only that nothing was written; the reason goes to the log.
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral("takvim kaynağı yazmayı desteklemiyor; blok ayrılamadı")});
}

TEST(MeetingModel, CalendarColourComesFromTheEventsCalendar) {
    ModelHarness harness({});
    harness.startModel();
    const auto work = ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("A"),
                                            ModelHarness::referenceStart, 60);
    EXPECT_EQ(harness.model->calendarColor(work), QColor::fromRgbF(0.82f, 0.27f, 0.11f, 1.0f));
    // A copy of the event with an unknown calendar id: the lookup finds nothing and the accent
    // colour takes over, so an event always has a colour to be drawn in.
    auto lost = work;
    lost.calendarID = QStringLiteral("missing");
    EXPECT_EQ(harness.model->calendarColor(lost), accentColor());
}

// Components are read as red, green, blue and an optional alpha. Three give an opaque colour,
// while two components or no list at all give the accent.
TEST(CalendarColor, ComponentsGiveAColourAndTooFewGiveTheAccent) {
    EXPECT_EQ(calendarColor(QList<double>{1, 0, 0}), QColor::fromRgbF(1, 0, 0, 1));
    // QColor stores its channels as 16-bit integers, so 0.5 does not come back exactly and the
    // comparison needs a tolerance.
    EXPECT_NEAR(calendarColor(QList<double>{0, 0, 1, 0.5}).alphaF(), 0.5, 1e-4);
    EXPECT_EQ(calendarColor(QList<double>{0, 1, 0, 0.25, 0.9}), QColor::fromRgbF(0, 1, 0, 0.25f))
        << "components after the fourth are ignored";
    EXPECT_EQ(calendarColor(QList<double>{0.5, 0.5}), accentColor());
    EXPECT_EQ(calendarColor(std::nullopt), accentColor());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not a number, too large and negative: no particular colour is expected, just one that is
    // valid to draw with.
    EXPECT_TRUE(calendarColor(QList<double>{nan, 2, -1}).isValid());
}
