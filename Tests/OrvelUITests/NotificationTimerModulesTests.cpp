// The notifications and timer modules as the application wires them into the notch: notices
// presented through the host with their buttons handed back, the stored streak in and out, the
// shared keep-awake controller, and the timer's look at the clock after a wake. And the notice the
// app builds for a held-back meeting offers "Katıl" only where joining can open it.

#include "AppHarness.h"
#include "ModelHarness.h"
#include "NotchCoordinatorEnvironment.h"
#include "NotchViewHarness.h"

#include "AwakeKit/AwakeController.h"
#include "NotchModules/Notifications/NotificationsModule.h"
#include "NotchModules/Notifications/NotificationsRegistration.h"
#include "NotchModules/Timer/TimerModule.h"
#include "NotchModules/Timer/TimerRegistration.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Presence/PresenceMonitor.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::AppHarness;
using testsupport::ModelHarness;

namespace {

// The coordinator over the two modules from their factories, on the harness's clock, with the
// shared keep-awake controller.
class WiredNotch {
public:
    // Members are built in declaration order, whatever the order written here, so everything whose
    // address goes to presence (the scheduler, the lock, the focus and the full-screen probe) has
    // to be declared above it. The work function runs what it is given at once, on the calling
    // thread, so nothing is left waiting in the background.
    WiredNotch()
        : harness(QList<MeetingEvent>{})
        , screens({notchviewtest::screenFor(true)}, 0)
        , presence(capture,
                   PresenceMonitor::Environment{&harness.scheduler, &lock, &focus, &fullScreen,
                                                [](std::function<void()> work) { work(); }}) {
        harness.startModel();
        // The clock lambda captures this and the environment refers to members of the same object,
        // so a WiredNotch has to stay where it was built; the tests keep it as a local.
        NotchCoordinator::Environment environment = testsupport::notchEnvironment(
            harness.scheduler, [this] { return harness.now(); }, screens, harness.session);
        // Set before the environment is moved into the coordinator below. The tests compare
        // against this same pointer, so a controller made by the coordinator itself would not do.
        environment.keepAwake = awake;
        coordinator = std::make_unique<NotchCoordinator>(
            std::move(environment),
            std::vector<NotchModuleFactory>{timerModuleFactory(), notificationsModuleFactory()});
    }

    // The cast is to a reference, so a module of another type throws std::bad_cast and fails the
    // test at once instead of handing back null. The id has to be registered, because the lookup's
    // result is dereferenced unchecked.
    [[nodiscard]] TimerModule& timer() {
        return dynamic_cast<TimerModule&>(*coordinator->registry().module(u"timer"_s));
    }
    [[nodiscard]] NotificationsModule& notifications() {
        return dynamic_cast<NotificationsModule&>(
            *coordinator->registry().module(u"notifications"_s));
    }

    // First, because presence and awake below take its scheduler and the clock lambdas read its
    // time. Members go in reverse order, so it also outlives them.
    ModelHarness harness;
    InProcessScreenList screens;
    InProcessCaptureDevices capture;
    InProcessScreenLockSource lock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    PresenceMonitor presence;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications running;
    // Its initialiser uses harness, center and running, so it has to stay below all three. It is
    // shared: the coordinator's environment gets a second owner.
    std::shared_ptr<AwakeController> awake = std::make_shared<AwakeController>(
        harness.scheduler, [this] { return harness.now(); }, powerAssertionFactory(center),
        running);
    // Last, so that it is destroyed first, while the screens, the scheduler and the keep-awake
    // controller it was given still exist.
    std::unique_ptr<NotchCoordinator> coordinator;
};

// The start is counted from the harness's reference start, so 120 puts a meeting two minutes after
// it. Links travel in the notes; nullopt gives a meeting without any.
MeetingEvent meetingIn(const QString& id, TimeInterval seconds, std::optional<QString> notes) {
    return ModelHarness::meeting(id, u"Toplantı "_s + id, ModelHarness::referenceStart + seconds,
                                 1800, std::move(notes));
}

} // namespace

TEST(NotificationTimerModules, NoticesReachTheModuleAndItsButtonsReachTheApplication) {
    WiredNotch notch;
    std::vector<std::pair<QString, QString>> actions;
    NotchHost::Callbacks callbacks;
    // Captures by reference, so actions has to outlive the coordinator's use of the callbacks.
    callbacks.onNotificationAction = [&](const QString& id, const QString& action) {
        actions.emplace_back(id, action);
    };
    // Connecting comes before start() and passes the stored streak with its last day; zero and
    // nullopt mean there is none yet.
    notch.coordinator->connect(*notch.harness.model, notch.presence, callbacks, 0, std::nullopt);
    notch.coordinator->start();

    NotchHost& host = *notch.coordinator;
    host.present({u"m1"_s,
                  u"Toplantı"_s,
                  u"10:00"_s,
                  {{u"orvel.action.dismiss"_s, u"Kapat"_s, false}},
                  notch.harness.now()});
    NotificationsModule& module = notch.notifications();
    // An assertion rather than an expectation, because the next line dereferences the current
    // notice.
    ASSERT_TRUE(module.current());
    EXPECT_EQ(module.current()->id, u"m1"_s);
    EXPECT_EQ(notch.coordinator->controller().state(), NotchState::hint) << "the band shows";

    // Only the action's id is passed in. The module adds the id of the notice it is showing, which
    // is how the application can tell that the answer belongs to "m1".
    module.choose(u"orvel.action.dismiss"_s);
    ASSERT_EQ(actions.size(), 1U);
    EXPECT_EQ(actions[0], (std::pair{u"m1"_s, u"orvel.action.dismiss"_s}));
    // Answering also takes the notice down: the notch goes from hint back to calm without any time
    // passing.
    EXPECT_EQ(notch.coordinator->controller().state(), NotchState::calm);
}

TEST(NotificationTimerModules, TheStreakComesInAtConnectAndGoesOutAfterEveryWorkRound) {
    WiredNotch notch;
    std::vector<std::pair<std::int64_t, Date>> written;
    NotchHost::Callbacks callbacks;
    callbacks.onStreakChanged = [&](std::int64_t streak, Date day) {
        written.emplace_back(streak, day);
    };
    const Calendar calendar = Calendar::current();
    // A day is stored as its first moment, so 24 hours are taken off and the result is cut back to
    // the start of that day.
    const Date yesterday = *calendar.startOfDay(notch.harness.now() - 86400);
    // The stored streak of 4 ended yesterday, so a round finished today carries it on to 5 rather
    // than starting again.
    notch.coordinator->connect(*notch.harness.model, notch.presence, callbacks, 4, yesterday);
    TimerModule& timer = notch.timer();
    EXPECT_EQ(timer.streak(), 4);
    EXPECT_EQ(timer.lastPomodoroDay(), yesterday);
    EXPECT_EQ(timer.awake(), notch.awake) << "the shared controller";

    timer.setMode(TimerMode::pomodoro);
    timer.start();
    EXPECT_TRUE(notch.awake->isActive());
    // 25 * 60 is 1500 seconds, the whole work round, so the countdown reaches its end within this
    // single step.
    notch.harness.advance(25 * 60);
    // Exactly one write also shows that connecting did not report the stored 4 back to the
    // application.
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written[0].first, 5);
    // The day written is the start of today, the same form in which yesterday was passed in.
    EXPECT_EQ(written[0].second, *calendar.startOfDay(notch.harness.now()));
}

TEST(NotificationTimerModules, AfterAWakeTheTimerFinishesACountdownThatEndedInItsSleep) {
    WiredNotch notch;
    notch.coordinator->connect(*notch.harness.model, notch.presence, {}, 0, std::nullopt);
    notch.coordinator->start();
    TimerModule& timer = notch.timer();
    timer.startMinutes(20);
    // Advancing by zero runs the work that is already due without using up any of the 20 minutes.
    notch.harness.advance(0);
    ASSERT_TRUE(timer.isRunning());

    // The wall clock moved an hour while the scheduler's watch waited.
    notch.harness.clockOffset = 3600;
    // The countdown needs 1200 seconds and the clock has jumped 3600, but the scheduler has not
    // moved, so its own watch would not be due yet. The wake notification is what makes the timer
    // compare its end with the clock.
    notch.harness.post(SessionNotification::didWake);
    notch.harness.advance(0);
    EXPECT_TRUE(timer.isFinished());
    ASSERT_TRUE(timer.pendingEvent());
    EXPECT_EQ(notch.coordinator->controller().state(), NotchState::hint)
        << "the finished band is presented";
    // Finishing lets go of the keep-awake hold, also when the end was only noticed after the wake.
    EXPECT_FALSE(notch.awake->isActive());

    // A change of the clock counts the same.
    timer.stop();
    // Five minutes are 300 seconds, counted from a clock that already runs 3600 ahead. The offset
    // below is therefore added to, giving 4200 and a jump of 600, past the end; setting it to 600
    // would move the clock back by 3000 instead.
    timer.startMinutes(5);
    notch.harness.advance(0);
    notch.harness.clockOffset += 600;
    notch.harness.post(SessionNotification::systemClockDidChange);
    notch.harness.advance(0);
    EXPECT_TRUE(timer.isFinished());
}

TEST(NotificationTimerModules, AHeldBackMeetingOffersJoinOnlyWithExactlyOneLink) {
    // Two different links in one text, separated by a space, so that both are found and neither
    // can be picked for the user.
    const QString two = testsupport::meetLink() + u" "_s + testsupport::meetLink(u"xyz-abcd-efg"_s);
    AppHarness h({meetingIn(u"one"_s, 120, testsupport::meetLink()), meetingIn(u"two"_s, 122, two),
                  meetingIn(u"none"_s, 124, std::nullopt)});
    h.start();
    // Locked before time moves on, so that the alerts come due while the screen is locked and are
    // handed to the notch.
    h.screenLock.setLocked(true);
    // One step brings out all three notices, although the meetings start two seconds apart.
    h.advance(70);

    ASSERT_EQ(h.notch->presented.size(), 3);
    // Keyed by notice id, so the order in which the notices were presented does not matter, while
    // the order of the buttons within each one is still checked.
    QHash<QString, QStringList> actions;
    for (const NotchNotification& notice : h.notch->presented) {
        for (const NotchNotificationAction& action : notice.actions) {
            // A star marks the primary button: a primary join is recorded as "orvel.action.join*",
            // so one string comparison covers both the id and the emphasis.
            actions[notice.id] << action.id + (action.isPrimary ? u"*"_s : QString());
        }
    }
    EXPECT_EQ(actions[u"one"_s], (QStringList{u"orvel.action.join*"_s, u"orvel.action.snooze5"_s,
                                              u"orvel.action.dismiss"_s}));
    EXPECT_EQ(actions[u"two"_s],
              (QStringList{u"orvel.action.snooze5"_s, u"orvel.action.dismiss"_s}))
        << "several links: the user has to choose, which a pill cannot offer";
    // Without a link the buttons are the same as with two: snooze and dismiss, neither of them
    // primary.
    EXPECT_EQ(actions[u"none"_s],
              (QStringList{u"orvel.action.snooze5"_s, u"orvel.action.dismiss"_s}));
}

// The timer's notice goes to the desktop through the application's sink; its answer comes back
// to the timer only while it is out; and every notice the desktop shows goes into the notch's
// history.
TEST(NotificationTimerModules, TheNotchsNoticesGoToTheDesktopAndTheirAnswersComeBack) {
    AppHarness h;
    h.make();
    h.start();
    const NotchHost::Callbacks& callbacks = h.notch->callbacks;
    // Both are optional functions, and calling an empty one would throw, so they are checked
    // before use.
    ASSERT_TRUE(callbacks.postNotice);
    ASSERT_TRUE(callbacks.withdrawNotice);
    const QString identifier = u"orvel.timer.finished"_s;
    // The default action is a click on the notice itself rather than on one of its buttons.
    const NotificationDelegate::Interaction click{
        identifier, UserNotificationCenter::defaultActionIdentifier()};

    int answered = 0;
    callbacks.postNotice({identifier, u"Zamanlayıcı bitti"_s, QString()}, [&] { ++answered; });
    h.settle();
    EXPECT_TRUE(h.sink.scheduledIdentifiers().contains(identifier));
    h.app->handleNotificationAnswer(click);
    EXPECT_EQ(answered, 1);
    // The same click again finds nothing waiting, because the first answer used up the callback.
    h.app->handleNotificationAnswer(click);
    EXPECT_EQ(answered, 1) << "answered once";

    // Withdrawn before the user saw it: off the desktop, and its answer never comes.
    callbacks.postNotice({identifier, u"Zamanlayıcı bitti"_s, QString()}, [&] { ++answered; });
    // The identifier is the one used before, so this withdraws the second notice along with its
    // callback; the count stays at 1 through the click below.
    callbacks.withdrawNotice(identifier);
    h.settle();
    EXPECT_FALSE(h.sink.scheduledIdentifiers().contains(identifier));
    h.app->handleNotificationAnswer(click);
    EXPECT_EQ(answered, 1);

    const DeliveredNotification shown{
        NotificationRequest{
            identifier, {u"Zamanlayıcı bitti"_s, u"Uyanık tutma da sona erdi"_s}, 1},
        h.now()};
    // Reported directly, as when the desktop has shown a notice; this path feeds the history and
    // needs no earlier postNotice.
    h.app->noticeShown(shown);
    const DeliveredNotification titleOnly{
        NotificationRequest{
            u"orvel.launch-failure"_s, {u"Toplantıya katılınamadı"_s, QString()}, 1},
        h.now()};
    h.app->noticeShown(titleOnly);
    // An empty body becomes nullopt in the history rather than an empty line. The entries carry no
    // buttons and keep the order in which they were shown.
    EXPECT_EQ(
        h.notch->posted,
        (QList<NotchNotification>{
            {identifier, u"Zamanlayıcı bitti"_s, u"Uyanık tutma da sona erdi"_s, {}, h.now()},
            {u"orvel.launch-failure"_s, u"Toplantıya katılınamadı"_s, std::nullopt, {}, h.now()}}));
}
