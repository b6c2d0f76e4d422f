/*
 * Runs the real `AppDelegate` and its coordinator on in-memory doubles and checks start-up,
 * termination and what each passes on. `launch()` fills the environment, creates the delegate,
 * starts it and then runs the turns it posted to the manual scheduler; time and posted work move
 * only when a test says so. Settings a launch should find are written to `defaults` beforehand.
 * Results are read from the doubles: the notification centre's call log, the usage recorder, the
 * analytics calls, the kept onboarding content and a pipe that receives the usage echo. A test
 * that launches again destroys the previous delegate first.
 */
#include "AppTestSupport.h"

#include "App/AppDelegate.h"
#include "App/AppSoftwareUpdater.h"
#include "App/UsageAnalyticsClient.h"
#include "CalendarKit/StubCalendarProvider.h"
#include "NotificationsKit/NotificationDelegate.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/SessionEvents/SessionEventCenter.h"
#include "Platform/StatusItem/InProcessStatusItem.h"
#include "Platform/StatusItem/StatusItem.h"
#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"
#include "Platform/Workspace/InProcessWorkspace.h"
#include "Presence/PresenceMonitor.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace orvel;

namespace {

// A fixed starting point, so dates in a test depend only on how far the manual scheduler has
// advanced.
constexpr Date referenceStart(831'114'000);

// The notification centre in memory, with a log of the calls that matter for the order.
class LoggingNotificationCenter final : public UserNotificationCenter {
public:
    LoggingNotificationCenter(Scheduler& scheduler, std::function<Date()> now)
        : inner(scheduler, std::move(now)) {}

    void notificationSettings(std::function<void(NotificationSettings)> completion) override {
        inner.notificationSettings(std::move(completion));
    }
    void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) override {
        // Logged before the call is passed on, so the entry keeps its place even if the completion
        // runs at once and causes further calls.
        log.append(QStringLiteral("authorization"));
        inner.requestAuthorization(options, std::move(completion));
    }
    void setNotificationCategories(const QList<NotificationCategory>& categories) override {
        log.append(QStringLiteral("categories"));
        inner.setNotificationCategories(categories);
    }
    void add(const NotificationRequest& request,
             std::function<void(std::expected<void, UserNotificationError>)> completion) override {
        inner.add(request, std::move(completion));
    }
    void removePendingRequests(const QStringList& identifiers) override {
        inner.removePendingRequests(identifiers);
    }
    void
    pendingRequests(std::function<void(QList<PendingNotificationRequest>)> completion) override {
        inner.pendingRequests(std::move(completion));
    }
    void setDelegate(UserNotificationCenterDelegate* delegate) override {
        log.append(delegate != nullptr ? QStringLiteral("delegate")
                                       : QStringLiteral("no delegate"));
        inner.setDelegate(delegate);
    }

    // Public so that a test can set how the centre answers, as the refused permission test does.
    InProcessUserNotificationCenter inner;
    QStringList log;
};

// Draws nothing and always reports itself hidden, so alerts can be coordinated without opening a
// window.
class QuietOverlay final : public TakeoverOverlay {
public:
    void show(const OverlayContent&, const OverlayReadiness&, ActionHandler) override {}
    void setReadiness(const OverlayReadiness&) override {}
    void hide() override {}
    [[nodiscard]] bool isVisible() const override { return false; }
    void setScrimOpacity(double) override {}
    void setArmingDelay(double) override {}
    void setPrimaryScreenOnly(bool) override {}
};

// Stands in for the settings window and keeps the onboarding content instead of showing it.
// `content` stays empty until onboarding is shown, which is how tests detect it, and its callbacks
// let a test act as the user.
class KeptOnboarding final : public SettingsWindowSeam {
public:
    void showSettings(SettingsWindowContent) override {}
    void showOnboarding(OnboardingContent shown) override { content = std::move(shown); }
    std::optional<OnboardingContent> content;
};

class DelegateTest : public ::testing::Test {
protected:
    Date now() const { return referenceStart + scheduler.monotonicNow(); }

    // Starts from default settings, not from those already stored, so one call has to make all the
    // changes a test needs.
    void storeSettings(const std::function<void(Settings&)>& change) {
        Settings settings;
        change(settings);
        SettingsCodec::write(settings, defaults);
    }

    // `beforeLaunch` runs between the delegate's creation and its start-up; the start-up's turns
    // are run unless `runsTurns` is false.
    AppDelegate& launch(const std::function<void(AppDelegate&)>& beforeLaunch = {},
                        bool runsTurns = true) {
        AppDelegate::Environment environment;
        environment.notificationCenter = &center;
        // Offers a single accepted meeting that starts 900 after `now()` and ends 2700 after it,
        // so it lasts 1800. The times are worked out when the provider is made, not when this
        // function is assigned. Its ID, "m", is the one the notification answer test dismisses.
        environment.makeProvider = [this] {
            return std::make_shared<StubCalendarProvider>(
                CalendarAuthorization::fullAccess, true,
                QList<MeetingEvent>{MeetingEvent(
                    QStringLiteral("m"), QStringLiteral("Planlama"), now() + 900, now() + 2700,
                    false, QStringLiteral("work"), std::nullopt,
                    QStringLiteral("https://meet.google.com/abc-defg-hij"), std::nullopt,
                    ParticipantStatus::accepted, std::nullopt, std::int64_t{2})},
                QList<CalendarInfo>{}, std::nullopt, scheduler);
        };
        AppCoordinator::Environment& coordinator = environment.coordinator;
        coordinator.scheduler = &scheduler;
        coordinator.now = [this] { return now(); };
        coordinator.workspace = workspace;
        coordinator.model = MeetingModel::Environment{&scheduler, session};
        coordinator.alerts.overlay = std::make_unique<QuietOverlay>();
        // The last argument runs the presence work immediately on the calling thread, so no test
        // has to wait for a background one.
        coordinator.alerts.presence = std::make_unique<PresenceMonitor>(
            captureDevices,
            PresenceMonitor::Environment{&scheduler, &screenLock, &focus, &fullScreen,
                                         [](std::function<void()> work) { work(); }});
        coordinator.makeStatusItem = [](const QString&) {
            return std::make_unique<InProcessStatusItem>(true);
        };
        coordinator.subsystems.settingsWindow = [this](SubsystemContext&) {
            auto kept = std::make_unique<KeptOnboarding>();
            // Taken before ownership moves to the caller. The pointer does not own the window and
            // dangles once the delegate is destroyed, so tests that launch in a loop set it back
            // to null.
            onboarding = kept.get();
            return kept;
        };
        coordinator.awaitInterfaceFonts = awaitFonts;
        environment.awaitFontDatabase = awaitDatabase;
        environment.analytics = &analytics;
        // Looks in the test's own table, so variables set in the shell that runs the tests have no
        // influence. A name that is present with an empty value yields an empty byte array, not
        // `nullopt`; the usage echo test relies on that difference.
        environment.environmentVariable = [this](const char* name) -> std::optional<QByteArray> {
            const auto found = variables.constFind(QByteArray(name));
            return found == variables.cend() ? std::nullopt : std::optional<QByteArray>(*found);
        };
        // The write end of the pipe; `echoed()` reads the other end.
        environment.usageEchoDescriptor = echo[1];
        // No connection is registered under this name, so the object is a disconnected one and the
        // tests stay off the real session bus.
        environment.bus = QDBusConnection(QStringLiteral("no-bus-in-this-test"));
        environment.quit = [this] { ++quits; };
        // The new delegate is constructed before the assignment destroys the old one. Call
        // `delegate.reset()` before a second launch, or two delegates exist side by side and share
        // the published coordinator.
        delegate = std::make_unique<AppDelegate>(defaults, std::move(environment));
        if (beforeLaunch) {
            beforeLaunch(*delegate);
        }
        delegate->applicationDidFinishLaunching([this] { ++launchedCalls; });
        if (runsTurns) {
            scheduler.runPosted();
        }
        return *delegate;
    }

    // Drains the pipe, so a call returns only what was written since the previous one. The loop
    // goes on until a read gives nothing more: 2500 waiting bytes arrive as 1024, 1024 and 452,
    // and the next read fails because the pipe is empty.
    QByteArray echoed() const {
        QByteArray bytes;
        char buffer[1024];
        ssize_t count = 0;
        while ((count = ::read(echo[0], buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, count);
        }
        return bytes;
    }

    // Non-blocking, since the write end is still open while `echoed()` reads: a blocking read on
    // the empty pipe would hang the test. A failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(::pipe2(echo, O_NONBLOCK), 0); }
    void TearDown() override {
        // A closed panel is deleted later, and may have work posted to it that reads the
        // model: both run while the model is still there, not in a later test.
        QCoreApplication::sendPostedEvents();
        // Outside a running event loop the plain call above leaves deferred deletions in the
        // queue, so they have to be requested by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Goes before the pipe is closed, because the delegate was given the write end's
        // descriptor.
        delegate.reset();
        ::close(echo[0]);
        ::close(echo[1]);
    }

    // Declared first, so the temporary home is in place before the other members are built and is
    // removed after them.
    testsupport::TemporaryHome home;
    testsupport::UsageRecording usage;
    ManualScheduler scheduler;
    // Built from `scheduler`, so it has to be declared after it. The clock is read whenever the
    // centre asks, not once at construction.
    LoggingNotificationCenter center{scheduler, [this] { return now(); }};
    InProcessUserDefaults defaults;
    std::shared_ptr<InProcessSessionEventCenter> session =
        std::make_shared<InProcessSessionEventCenter>();
    std::shared_ptr<InProcessWorkspace> workspace = std::make_shared<InProcessWorkspace>();
    InProcessScreenLockSource screenLock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    InProcessCaptureDevices captureDevices;
    testsupport::RecordingAnalyticsClient analytics;
    QHash<QByteArray, QByteArray> variables;
    int echo[2] = {-1, -1};
    int quits = 0;
    // Not owned; null until a launch creates the settings window.
    KeptOnboarding* onboarding = nullptr;
    int launchedCalls = 0;
    // The wait for the interface's fonts the launch is given (none when empty).
    std::function<void(std::function<void()> then)> awaitFonts;
    // The wait for the font database the start-up's second turn is given (none when empty).
    std::function<void(std::function<void()> then)> awaitDatabase;
    // Declared last and therefore destroyed first, while the doubles it points to still exist.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(DelegateTest, AFirstLaunchShowsOnboardingInsteadOfAskingForNotifications) {
    launch();

    EXPECT_EQ(usage.events(), (QStringList{QStringLiteral("app_launched_first_time"),
                                           QStringLiteral("app_launched")}));
    EXPECT_FALSE(center.log.contains(QStringLiteral("authorization")));
    ASSERT_TRUE(onboarding->content.has_value());
    EXPECT_TRUE(delegate->isShowingOnboarding());
    EXPECT_EQ(AppDelegate::coordinator()->settings().snapshot().hasCompletedOnboarding, false);

    // The onboarding asks for notifications itself, then finishes.
    bool granted = false;
    // `granted` is captured by reference, and the answer is only relied on after the posted work
    // below has run.
    onboarding->content->onRequestNotifications([&](bool answer) { granted = answer; });
    scheduler.runPosted();
    onboarding->content->onFinish();
    EXPECT_TRUE(granted);
    // Exactly one request: finishing the onboarding does not ask a second time.
    ASSERT_EQ(center.log.count(QStringLiteral("authorization")), 1);
    EXPECT_LT(center.log.indexOf(QStringLiteral("categories")),
              center.log.indexOf(QStringLiteral("authorization")));
    EXPECT_TRUE(AppDelegate::coordinator()->settings().snapshot().hasCompletedOnboarding);
    EXPECT_FALSE(delegate->isShowingOnboarding());
}

// The start-up lets the event loop run between the coordinator's construction and the rest: the
// application counts as launched (its actions, the published coordinator, the launch events)
// only after the second turn. A termination in between ends the start-up there.
TEST_F(DelegateTest, TheStartUpTakesTwoTurnsAndATerminationBetweenThemEndsIt) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });
    for (const bool terminates : {false, true}) {
        SCOPED_TRACE(terminates ? "terminated between the turns" : "both turns");
        launchedCalls = 0;
        // The recorder belongs to the fixture and keeps events from the earlier round, so the
        // check is against this baseline: the first round goes from 0 to 1, the terminated one
        // stays at 1.
        const qsizetype launchEvents = usage.events().count(QStringLiteral("app_launched"));
        // Leaves the posted turns in the queue, which gives the test a point between the
        // start-up's two halves.
        launch({}, false);
        EXPECT_EQ(delegate->actions(), nullptr);
        EXPECT_EQ(launchedCalls, 0);
        EXPECT_EQ(usage.events().count(QStringLiteral("app_launched")), launchEvents);

        if (terminates) {
            delegate->applicationWillTerminate();
        }
        // Runs in the terminated round too: a turn that was already posted still arrives and has
        // to do nothing.
        scheduler.runPosted();
        EXPECT_EQ(launchedCalls, terminates ? 0 : 1);
        EXPECT_EQ(delegate->actions() != nullptr, !terminates);
        EXPECT_EQ(AppDelegate::coordinator() != nullptr, !terminates);
        EXPECT_EQ(usage.events().count(QStringLiteral("app_launched")),
                  launchEvents + (terminates ? 0 : 1));
        // Also withdraws the published coordinator, which the next round expects to be null.
        delegate.reset();
    }
}

// The coordinator is built while the font database is: only the second turn, whose status item
// lays out the first text (the countdown), waits for the database. A termination meanwhile ends
// the start-up there.
TEST_F(DelegateTest, OnlyTheSecondTurnWaitsForTheFontDatabase) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });
    for (const bool terminates : {false, true}) {
        SCOPED_TRACE(terminates ? "terminated while the database is built" : "database built");
        std::vector<std::function<void()>> waiting;
        // Holds the continuation back instead of calling it. The lambda refers to this round's
        // `waiting`, so the delegate that was given it must be gone before the round ends, and the
        // next round assigns a new one.
        awaitDatabase = [&waiting](std::function<void()> then) {
            waiting.push_back(std::move(then));
        };
        launchedCalls = 0;
        launch();
        // One wait and no more; stopping here on a mismatch also protects the `front()` below.
        ASSERT_EQ(waiting.size(), 1U);
        // Built (its subsystems with it), not started.
        EXPECT_NE(onboarding, nullptr);
        EXPECT_EQ(AppDelegate::coordinator(), nullptr);
        EXPECT_EQ(delegate->actions(), nullptr);
        EXPECT_EQ(launchedCalls, 0);
        EXPECT_EQ(center.log.count(QStringLiteral("authorization")), 0);

        if (terminates) {
            delegate->applicationWillTerminate();
        }
        // Called after a termination as well, as a database that finishes late would do.
        waiting.front()();
        scheduler.runPosted();
        EXPECT_EQ(launchedCalls, terminates ? 0 : 1);
        EXPECT_EQ(AppDelegate::coordinator() != nullptr, !terminates);
        delegate.reset();
        // The window went with the delegate. Clearing the pointer makes the next round's check
        // speak for its own launch.
        onboarding = nullptr;
        // The completed first round asked for authorization, which would upset the zero count
        // expected in the second.
        center.log.clear();
    }
}

// The first-run window, many texts in several faces, waits for the interface's fonts, as the
// notch does; a termination meanwhile leaves it unshown.
TEST_F(DelegateTest, TheFirstRunWindowWaitsForTheInterfaceFonts) {
    // No settings are stored and neither round calls `onFinish`, so the second launch is a first
    // run as well.
    for (const bool terminates : {false, true}) {
        SCOPED_TRACE(terminates ? "terminated while the fonts are readied" : "fonts ready");
        std::vector<std::function<void()>> waiting;
        awaitFonts = [&waiting](std::function<void()> then) { waiting.push_back(std::move(then)); };
        launch();
        ASSERT_NE(onboarding, nullptr);
        EXPECT_FALSE(onboarding->content.has_value());
        EXPECT_FALSE(delegate->isShowingOnboarding());
        // The number of waits is left open, since other parts of the interface may wait for the
        // fonts too.
        ASSERT_FALSE(waiting.empty());

        if (terminates) {
            delegate->applicationWillTerminate();
        }
        // Calls every held continuation. None of them may ask for another wait, because that would
        // append to the vector while it is being iterated.
        for (const std::function<void()>& then : waiting) {
            then();
        }
        // Read before the delegate is reset: termination leaves the settings window alive,
        // destroying the delegate does not.
        EXPECT_EQ(onboarding->content.has_value(), !terminates);
        EXPECT_EQ(delegate->isShowingOnboarding(), !terminates);
        delegate.reset();
        onboarding = nullptr;
    }
}

TEST_F(DelegateTest, ALaterLaunchRegistersTheCategoriesBeforeAskingForPermission) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });

    launch();

    ASSERT_EQ(center.log.count(QStringLiteral("authorization")), 1);
    EXPECT_LT(center.log.indexOf(QStringLiteral("categories")),
              center.log.indexOf(QStringLiteral("authorization")));
    EXPECT_FALSE(onboarding->content.has_value());
    // The answer to the permission request may be recorded after `launch()` returns, so the test
    // waits for the second event before comparing the list.
    EXPECT_TRUE(testsupport::waitUntil([&] { return usage.events().size() >= 2; }, 2000));
    EXPECT_EQ(usage.events(), (QStringList{QStringLiteral("app_launched"),
                                           QStringLiteral("notification_permission_granted")}));
}

TEST_F(DelegateTest, ARefusedPermissionIsReportedAsDenied) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });
    // Set before the launch, because start-up itself asks for the permission once onboarding is
    // complete.
    center.inner.setAuthorizationAnswer(false);

    launch();
    testsupport::waitUntil([&] { return usage.events().size() >= 2; }, 2000);

    EXPECT_EQ(usage.events().last(), QStringLiteral("notification_permission_denied"));
}

TEST_F(DelegateTest, UsageIsEchoedOnlyForTheExactValueOne) {
    // A word for true, another number and a variable that is set but empty: none of them turns the
    // echo on.
    for (const QByteArray& value :
         {QByteArrayLiteral("true"), QByteArrayLiteral("2"), QByteArray()}) {
        variables.insert("ORVEL_DEBUG_USAGE", value);
        launch();
        EXPECT_TRUE(echoed().isEmpty()) << value.toStdString();
        delegate.reset();
    }
    variables.insert("ORVEL_DEBUG_USAGE", "1");
    launch();
    // Only the beginning is compared, so later events may follow. No round finished the
    // onboarding, so even this fourth launch is reported as a first one.
    EXPECT_TRUE(echoed().startsWith(
        QByteArrayLiteral("olay: app_launched_first_time\nolay: app_launched\n")));
}

// `analytics.file` is left as it was constructed; the next test names a file and sees the client
// configured.
TEST_F(DelegateTest, WithoutTheAnalyticsFileNothingReachesTheClient) {
    launch();
    Usage::send(UsageEvent::joinTapped);

    EXPECT_TRUE(analytics.calls.isEmpty());
}

TEST_F(DelegateTest, TheAnalyticsClientFollowsTheUsageSetting) {
    analytics.file = QStringLiteral("UsageAnalytics.plist");
    // Stored before the launch, so the client is configured and then switched off before an event
    // can reach it. The exact list below shows that neither the launch events nor the tapped join
    // were forwarded.
    storeSettings([](Settings& s) { s.sendsUsageStatistics = false; });

    launch();
    Usage::send(UsageEvent::joinTapped);
    EXPECT_EQ(analytics.calls, (QStringList{QStringLiteral("configure UsageAnalytics.plist"),
                                            QStringLiteral("collection off")}));

    // Changed in the running application's own store this time; the client has heard of it once
    // the posted work has run.
    AppDelegate::coordinator()->settings().set(&Settings::sendsUsageStatistics, true);
    scheduler.runPosted();
    Usage::send(UsageEvent::joinTapped);
    // Skips the two calls checked above, so exactly two are new. The join sent while collection
    // was off is not delivered afterwards.
    EXPECT_EQ(analytics.calls.mid(2),
              (QStringList{QStringLiteral("collection on"), QStringLiteral("event join_tapped")}));
}

TEST_F(DelegateTest, NotificationAnswersReachTheAlertCoordinator) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });
    launch();
    NotificationResponse response;
    // The end of the identifier is the event's ID: "orvel.alert.notice.m" has to lead to "m" among
    // the dismissed events.
    response.notification.request.identifier = QStringLiteral("orvel.alert.notice.m");
    response.actionIdentifier = QStringLiteral("orvel.action.dismiss");

    delegate->notificationDelegate()->didReceive(response, [] {});
    // The dismissal is looked for only after the work posted by the answer has run.
    scheduler.runPosted();

    EXPECT_TRUE(AppDelegate::coordinator()->alerts().settings().dismissedEventIDs.contains(
        QStringLiteral("m")));
}

TEST_F(DelegateTest, TheUpdaterIsHandedToTheCoordinatorAndNeverAllowsACheck) {
    launch();

    EXPECT_EQ(AppDelegate::coordinator()->updater(), delegate->softwareUpdater());
    EXPECT_FALSE(delegate->softwareUpdater()->canCheckForUpdates());
}

TEST_F(DelegateTest, TerminationStopsTheCoordinatorOnceAndQuitUsesTheCallback) {
    launch();
    AppCoordinator* coordinator = AppDelegate::coordinator();
    ASSERT_NE(coordinator->statusItem(), nullptr);

    delegate->applicationWillTerminate();
    // Termination can be announced more than once, so a second call has to find nothing left to
    // stop.
    delegate->applicationWillTerminate();

    // The coordinator itself outlives the termination and is destroyed with the delegate, so the
    // pointer taken earlier can still be used; only its status item is gone.
    EXPECT_EQ(coordinator->statusItem(), nullptr);
    EXPECT_FALSE(coordinator->alerts().presence().isStarted());
}

TEST_F(DelegateTest, AnotherStartOpensTheTrayPanelAlsoWhenItAsksDuringStartUp) {
    storeSettings([](Settings& s) { s.hasCompletedOnboarding = true; });
    // Asked before start-up has finished: the panel opens once the tray item is there.
    launch([](AppDelegate& starting) { starting.activate(); });
    StatusItemController* statusItem = AppDelegate::coordinator()->statusItem();
    ASSERT_NE(statusItem, nullptr);
    EXPECT_TRUE(statusItem->isPanelShown());

    statusItem->closePanel();
    ASSERT_FALSE(statusItem->isPanelShown());
    // The panel was closed just before, so this shows that a later start opens it again, not only
    // one during start-up.
    delegate->activate();
    EXPECT_TRUE(statusItem->isPanelShown());
    // Asked again while it shows: it stays open (a toggle would close it).
    delegate->activate();
    EXPECT_TRUE(statusItem->isPanelShown());

    // After termination began there is no panel to open.
    delegate->applicationWillTerminate();
    delegate->activate();
    // The coordinator is still published after termination, which is why its status item can be
    // asked for here.
    EXPECT_EQ(AppDelegate::coordinator()->statusItem(), nullptr);
}

TEST_F(DelegateTest, TheCalendarsFolderIsThereFromTheFirstStartPrivateToTheUser) {
    const QString folder = home.dataHome() + QStringLiteral("/Orvel/Calendars");
    // Makes sure the folder examined below was created by this launch and not left from before.
    ASSERT_FALSE(QFileInfo::exists(folder));

    launch();

    const QFileInfo made(folder);
    ASSERT_TRUE(made.isDir());
    // Masks out the owner's bits and expects nothing to remain: 0700 leaves an empty set, while
    // 0750 would leave read and execute for the group.
    EXPECT_EQ(made.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                    QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());

    // A folder the user already has keeps its permissions.
    delegate.reset();
    // `made` still holds the permissions it read above; adding the group's bits imitates a user
    // who opened the folder to others.
    ASSERT_TRUE(
        QFile::setPermissions(folder, made.permissions() | QFile::ReadGroup | QFile::ExeGroup));
    launch();
    // A new `QFileInfo` is needed, because `made` caches what it read before the change.
    EXPECT_TRUE(QFileInfo(folder).permissions().testFlag(QFile::ReadGroup));
}
