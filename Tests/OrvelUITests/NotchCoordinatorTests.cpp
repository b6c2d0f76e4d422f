// The notch coordinator on virtual time: its start, the switch, stop, which ambient band wins,
// the module list it hands to the settings window, the debug hooks, and the surface it installs
// (pictures of each state go to the build folder).

#include "MeetingControl/InProcessMeetingEffects.h"
#include "MeetingControl/MeetingController.h"
#include "ModelHarness.h"
#include "NotchKitTests/FakeNotchModule.h"
#include "NotchLanguage.h"
#include "NotchViewHarness.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include "NotchKit/NotchPanel.h"
#include "NotchModules/Notifications/NotificationsFocusedView.h"
#include "NotchModules/Notifications/NotificationsModule.h"
#include "NotchModules/Notifications/NotificationsRegistration.h"
#include "OrvelCore/Settings.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Motion.h"
#include "OrvelUI/Notch/MeetingTabView.h"
#include "OrvelUI/Notch/NotchBandRow.h"
#include "OrvelUI/Notch/NotchCalmView.h"
#include "OrvelUI/Notch/NotchChromeRow.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Notch/NotchDebugValue.h"
#include "OrvelUI/Notch/NotchHintView.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/Notch/NotchSurfaceView.h"
#include "OrvelUI/Notch/TodayTabView.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Presence/PresenceMonitor.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvel;
using notchtest::FakeNotchModule;
using testsupport::ModelHarness;

namespace {

constexpr Date reference = ModelHarness::referenceStart;

// A file shelf module: takes the files dropped on the notch (its registration says so).
class ShelfModule final : public NotchModule {
public:
    ShelfModule()
        : NotchModule(true) {}
    [[nodiscard]] QString id() const override { return QStringLiteral("shelf"); }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Raf"); }
    void activate() override {}
    void deactivate() override {}
    void addFiles(const QList<QUrl>& files) { drops.append(files); }
    QList<QList<QUrl>> drops;
};

// The coordinator over a meeting model and a presence monitor on one manual scheduler, on a
// notched screen, with modules the test names.
class NotchFixture {
public:
    // The one meeting starts `startsIn` seconds after the reference and lasts half an hour.
    explicit NotchFixture(std::optional<TimeInterval> startsIn = 400,
                          QStringList moduleIDs = {QStringLiteral("awake"),
                                                   QStringLiteral("window")},
                          bool runsClock = false)
        : harness(startsIn ? QList<MeetingEvent>{ModelHarness::meeting(
                                 QStringLiteral("m1"), QStringLiteral("Tasarım incelemesi"),
                                 reference + *startsIn, 1800,
                                 QStringLiteral("https://meet.google.com/abc-defg-hij"))}
                           : QList<MeetingEvent>{})
        , screens({notchviewtest::screenFor(true)}, 0)
        , presence(capture,
                   PresenceMonitor::Environment{&harness.scheduler, &lock, &focus, &fullScreen,
                                                [](std::function<void()> work) { work(); }}) {
        harness.startModel();
        std::vector<NotchModuleFactory> factories;
        for (const QString& id : moduleIDs) {
            factories.push_back(
                [this, id](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
                    isBandFreeFor = context.isBandFreeFor;
                    recordNotification = context.recordNotification;
                    if (id == QStringLiteral("notifications")) {
                        auto built = notificationsModuleFactory()(context);
                        notifications = static_cast<NotificationsModule*>(built->module.get());
                        return built;
                    }
                    if (id == QStringLiteral("listener")) {
                        // A module besides the notifications that asks for shown notices.
                        auto module = std::make_unique<FakeNotchModule>(id);
                        modules.insert(id, module.get());
                        NotchModuleRegistration listener = registration(std::move(module));
                        listener.hooks.noticePosted = [this](const NotchNotification& notice) {
                            heard.append(notice);
                        };
                        return listener;
                    }
                    if (id == QStringLiteral("shelf")) {
                        auto* made = new ShelfModule();
                        this->shelf = made;
                        NotchModuleRegistration shelf =
                            registration(std::unique_ptr<NotchModule>(made));
                        shelf.hooks.addFiles = [made](const QList<QUrl>& files) {
                            made->addFiles(files);
                        };
                        return shelf;
                    }
                    auto module = std::make_unique<FakeNotchModule>(id);
                    modules.insert(id, module.get());
                    NotchModuleRegistration made = registration(std::move(module));
                    // What the application hands the modules, as they receive it.
                    made.hooks.connect = [this](const NotchHostCallbacks& callbacks) {
                        hostCallbacks = callbacks;
                    };
                    return made;
                });
        }
        NotchCoordinator::Environment environment;
        environment.scheduler = &harness.scheduler;
        environment.now = [this] { return harness.now(); };
        environment.screens = &screens;
        environment.sessionEvents = session;
        // The desktop is read where the test runs; the readings arrive through the scheduler.
        meetingController = std::make_shared<MeetingController>(
            meetingEffects, harness.scheduler, [](std::function<void()> job) { job(); });
        meetingController->setMeetingLinks([this] {
            const std::optional<MeetingEvent> next = harness.model->nextMeeting();
            return next ? harness.model->links(*next) : QList<DetectedLink>();
        });
        environment.meetingController = meetingController;
        environment.runsClock = runsClock;
        environment.openSettings = [this] { opened.append({QStringLiteral("settings"), state()}); };
        environment.openCameraSettings = [this] {
            opened.append({QStringLiteral("camera"), state()});
        };
        coordinator = std::make_unique<NotchCoordinator>(std::move(environment), factories);
        coordinator->connect(*harness.model, presence, {}, 0, std::nullopt);
    }

    [[nodiscard]] NotchController& controller() { return coordinator->controller(); }
    [[nodiscard]] NotchState state() { return controller().state(); }
    // Moves virtual time and lets the model's countdown follow.
    void advance(TimeInterval seconds) {
        harness.advance(seconds);
        harness.settle();
    }
    void setCapture(bool camera) {
        capture.setCameraInUse(camera);
        presence.start();
        harness.settle();
    }

    ModelHarness harness;
    InProcessScreenList screens;
    InProcessCaptureDevices capture;
    InProcessScreenLockSource lock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    PresenceMonitor presence;
    std::shared_ptr<InProcessSessionEventCenter> session =
        std::make_shared<InProcessSessionEventCenter>();
    QHash<QString, FakeNotchModule*> modules;
    // The callbacks the fake modules were connected with.
    NotchHostCallbacks hostCallbacks;
    // Each window opened, with the notch's state as it opened.
    QList<std::pair<QString, NotchState>> opened;
    ShelfModule* shelf = nullptr;
    NotificationsModule* notifications = nullptr;
    // The shown notices the "listener" module heard of.
    QList<NotchNotification> heard;
    // What the coordinator hands every module.
    std::function<bool(const QString&)> isBandFreeFor;
    std::function<bool(const NotchNotification&)> recordNotification;
    // The desktop the meeting controls act on, and the controller that follows the model's
    // meeting.
    std::shared_ptr<InProcessMeetingEffects> meetingEffects =
        std::make_shared<InProcessMeetingEffects>();
    std::shared_ptr<MeetingController> meetingController;
    std::unique_ptr<NotchCoordinator> coordinator;
};

// The countdown the calm notch shows; empty when the notch is not calm.
QString calmCountdownText(NotchSurfaceView& surface) {
    auto* calm = qobject_cast<NotchCalmView*>(surface.shownView());
    return calm != nullptr ? calm->countdownText().value_or(QString()) : QString();
}

} // namespace

// MARK: start, the switch and stop

TEST(NotchCoordinatorTest, StartInstallsThePanelThenRunsEveryLoopAndTheObserver) {
    NotchFixture fixture;
    EXPECT_EQ(fixture.controller().panel(), nullptr) << "nothing shows before start";
    EXPECT_FALSE(fixture.coordinator->band().isWatchingMeetingBand());

    fixture.coordinator->start();
    ASSERT_NE(fixture.controller().panel(), nullptr);
    ASSERT_NE(fixture.coordinator->surface(), nullptr);
    EXPECT_TRUE(fixture.coordinator->band().isWatchingEvents());
    EXPECT_TRUE(fixture.coordinator->band().isWatchingMeetingBand());
    EXPECT_TRUE(fixture.coordinator->band().isWatchingActivities());
    EXPECT_TRUE(fixture.coordinator->isObservingSystemEvents());
    // The meeting band was decided at once: 400 s ahead is calm, with a countdown to show.
    EXPECT_EQ(fixture.state(), NotchState::calm);
    EXPECT_TRUE(fixture.controller().presentation().hasCalmContent);

    // The band follows the model's countdown: hint from 300 s before the start.
    fixture.advance(120);
    EXPECT_EQ(fixture.state(), NotchState::hint);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::hint);
}

TEST(NotchCoordinatorTest, ThePointerOnTheNotchReadiesTheExpandedNotchsFonts) {
    NotchFixture fixture;
    fixture.coordinator->start();
    fixture.advance(1);
    EXPECT_FALSE(fixture.coordinator->fontEngines().hasStarted()) << "not while nobody points";

    fixture.controller().hoverChanged(true);
    EXPECT_TRUE(fixture.coordinator->fontEngines().hasStarted());
    EXPECT_FALSE(fixture.coordinator->fontEngines().isDone()) << "one font a turn, none at once";
    fixture.advance(1);
    EXPECT_TRUE(fixture.coordinator->fontEngines().isDone());
}

// While the pointer rests on the notch, the expanded notch's chrome row, band row and tab are made
// out of sight, after the fonts; the band row tells its height then, so the opening grows the panel
// once, to its full height, and shows what it was handed. What a pointer that leaves without
// opening had made is let go, as is a tab made for another tab than the one opening; an opening
// that comes before the parts are made makes its own.
TEST(NotchCoordinatorTest, ThePointerOnTheNotchMakesTheExpandedNotchTheOpeningShows) {
    NotchFixture fixture;
    fixture.modules.value(QStringLiteral("awake"))->expandedText = QStringLiteral("Uyanık");
    fixture.coordinator->start();
    fixture.advance(1);
    NotchSurfaceView& surface = *fixture.coordinator->surface();
    NotchController& controller = fixture.controller();
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(controller.bandRowHeight(), 0) << "nothing is made while nobody points";

    controller.hoverChanged(true);
    EXPECT_EQ(surface.preparedParts(), 0) << "nothing in the turn the pointer arrives";
    fixture.advance(1);
    ASSERT_TRUE(fixture.coordinator->fontEngines().isDone());
    ASSERT_EQ(surface.preparedParts(), 3);
    const QPointer<NotchBandRow> prepared = surface.findChild<NotchBandRow*>();
    ASSERT_NE(prepared, nullptr);
    EXPECT_FALSE(prepared->isVisible()) << "out of sight until the notch opens";
    const int height = controller.bandRowHeight();
    EXPECT_GT(height, 0) << "the row's height is known before the opening";
    const QPointer<MeetingTabView> preparedTab = surface.findChild<MeetingTabView*>();
    ASSERT_NE(preparedTab, nullptr) << "the tab the notch opens on";
    EXPECT_FALSE(fixture.meetingController->isPolling()) << "made ahead, it reads nothing";

    QList<QRect> placed;
    const QMetaObject::Connection watch =
        QObject::connect(&controller, &NotchController::presentationChanged, panel,
                         [&] { placed.append(panel->geometry()); });
    controller.setState(NotchState::expanded);
    EXPECT_EQ(surface.bandRow(), prepared.data()) << "the opening shows the row made ahead";
    EXPECT_EQ(surface.tabView(), preparedTab.data()) << "and the tab";
    EXPECT_TRUE(fixture.meetingController->isPolling()) << "shown, it is the meeting tab";
    EXPECT_EQ(surface.preparedParts(), 0);
    fixture.advance(1);
    QObject::disconnect(watch);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(panel->geometry(), placed.front()) << "grown once, to its full height";
    EXPECT_EQ(controller.bandRowHeight(), height);
    ASSERT_FALSE(prepared.isNull());
    EXPECT_TRUE(prepared->isVisible());

    // Open again later: the first rows went with the closed notch; new ones are made ahead.
    controller.setState(NotchState::calm);
    fixture.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prepared.isNull());

    struct Case {
        const char* name;
        // What happens once the pointer arrived, before the rows are made.
        std::function<void()> then;
        int preparedAfter;
    };
    const Case cases[] = {
        {"the pointer stays", [] {}, 3},
        {"the pointer leaves before they are made", [&] { controller.hoverChanged(false); }, 0},
        {"the pointer leaves once they are made",
         [&] {
             fixture.advance(1);
             controller.hoverChanged(false);
         },
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        controller.hoverChanged(false);
        fixture.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.hoverChanged(true);
        each.then();
        fixture.advance(1);
        EXPECT_EQ(surface.preparedParts(), each.preparedAfter);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(surface.findChildren<NotchBandRow*>().size(), each.preparedAfter == 0 ? 0 : 1)
            << "rows that no opening takes are let go";
    }
    controller.hoverChanged(false);
    fixture.advance(1);

    // A tab made for another tab than the one the notch opens on is let go.
    controller.hoverChanged(true);
    fixture.advance(1);
    ASSERT_EQ(surface.preparedParts(), 3);
    const QPointer<MeetingTabView> unwanted = surface.findChild<MeetingTabView*>();
    ASSERT_NE(unwanted, nullptr);
    controller.setTab(NotchTab::today);
    controller.setState(NotchState::expanded);
    EXPECT_NE(qobject_cast<TodayTabView*>(surface.tabView()), nullptr);
    EXPECT_EQ(surface.bandRow(), surface.findChild<NotchBandRow*>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unwanted.isNull());
    controller.setState(NotchState::calm);
    controller.setTab(NotchTab::meeting);
    controller.hoverChanged(false);
    fixture.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An opening before the rows are made makes its own, and the turn asked for makes none.
    controller.hoverChanged(true);
    controller.setState(NotchState::expanded);
    ASSERT_NE(surface.bandRow(), nullptr);
    EXPECT_TRUE(surface.bandRow()->isVisible());
    fixture.advance(1);
    EXPECT_EQ(surface.preparedParts(), 0);
    EXPECT_EQ(surface.findChildren<NotchBandRow*>().size(), 1);
    EXPECT_EQ(controller.bandRowHeight(), height);
}

TEST(NotchCoordinatorTest, ANotchSwitchedOnAfterStartShowsTheBandsItsLoopsKeptUpWith) {
    NotchFixture fixture;
    // Asked for before start: it runs at start.
    ASSERT_TRUE(fixture.coordinator->runDebugHook(NotchCoordinator::DebugHook::notch,
                                                  QStringLiteral("tools")));
    fixture.coordinator->setEnabled(false);
    fixture.coordinator->start();
    EXPECT_EQ(fixture.controller().panel(), nullptr) << "off: no panel";
    // Off changes only the panel: the loops, the observer and the debug hooks run.
    EXPECT_TRUE(fixture.coordinator->band().isWatchingMeetingBand());
    EXPECT_TRUE(fixture.coordinator->isObservingSystemEvents());
    EXPECT_EQ(fixture.state(), NotchState::expanded) << "the debug hook ran";
    fixture.controller().close();

    fixture.advance(120);
    EXPECT_EQ(fixture.state(), NotchState::hint);
    fixture.coordinator->setEnabled(true);
    ASSERT_NE(fixture.controller().panel(), nullptr);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::hint);

    // Every assignment of true installs anew; false takes the panel down.
    NotchSurfaceView* first = fixture.coordinator->surface();
    fixture.coordinator->setEnabled(true);
    EXPECT_NE(fixture.coordinator->surface(), first);
    fixture.coordinator->setEnabled(false);
    EXPECT_EQ(fixture.controller().panel(), nullptr);
    EXPECT_EQ(fixture.coordinator->surface(), nullptr);
}

TEST(NotchCoordinatorTest, StopCancelsEveryLoopDeactivatesTheModulesAndRemovesThePanel) {
    NotchFixture fixture;
    fixture.coordinator->start();
    FakeNotchModule& awake = *fixture.modules.value(QStringLiteral("awake"));
    const int deactivations = awake.deactivations;

    fixture.coordinator->stop();
    EXPECT_EQ(fixture.controller().panel(), nullptr);
    EXPECT_FALSE(fixture.coordinator->band().isWatchingEvents());
    EXPECT_FALSE(fixture.coordinator->band().isWatchingMeetingBand());
    EXPECT_FALSE(fixture.coordinator->band().isWatchingActivities());
    EXPECT_FALSE(fixture.coordinator->isObservingSystemEvents());
    EXPECT_EQ(awake.deactivations, deactivations + 1);

    // Nothing decides a band any more.
    fixture.advance(120);
    EXPECT_EQ(fixture.state(), NotchState::calm);
    awake.setPendingEvent(NotchEvent{QStringLiteral("e"), NotchPriority::system, std::nullopt});
    EXPECT_EQ(fixture.state(), NotchState::calm);
    fixture.coordinator->activities().publish({QStringLiteral("a"), QStringLiteral("arrow.down"),
                                               QStringLiteral("İndiriliyor"), std::nullopt,
                                               std::nullopt, fixture.harness.now()});
    EXPECT_EQ(fixture.state(), NotchState::calm);
}

TEST(NotchCoordinatorTest, SystemEventsCollapseOnSleepAndRebuildOnScreenChangesOnlyWhileOn) {
    NotchFixture fixture;
    fixture.coordinator->start();
    fixture.controller().setState(NotchState::expanded);
    fixture.session->post(SessionNotification::willSleep);
    fixture.harness.settle();
    EXPECT_EQ(fixture.state(), NotchState::calm);

    NotchSurfaceView* before = fixture.coordinator->surface();
    fixture.session->post(SessionNotification::screenParametersDidChange);
    fixture.harness.settle();
    EXPECT_NE(fixture.coordinator->surface(), before) << "rebuilt for the new screens";

    fixture.coordinator->setEnabled(false);
    fixture.session->post(SessionNotification::screenParametersDidChange);
    fixture.harness.settle();
    EXPECT_EQ(fixture.controller().panel(), nullptr) << "a screen change does not switch it on";
}

// MARK: the ambient band

TEST(NotchCoordinatorTest, TheMeetingBandFollowsTheCountdownAndCapture) {
    struct Case {
        const char* name;
        TimeInterval startsIn;
        bool camera;
        NotchState expected;
    };
    const Case cases[] = {
        {"300 s before the start", 300, false, NotchState::hint},
        {"301 s before the start", 301, false, NotchState::calm},
        {"running without capture", -60, false, NotchState::hint},
        {"running with the camera on", -60, true, NotchState::live},
        {"a camera before the start changes nothing", 1000, true, NotchState::calm},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        NotchFixture fixture(each.startsIn);
        if (each.camera) {
            fixture.setCapture(true);
        }
        fixture.coordinator->start();
        EXPECT_EQ(fixture.state(), each.expected);
        if (each.expected == NotchState::live) {
            EXPECT_GT(fixture.meetingEffects->muteReads, 0)
                << "the meeting controls are read before the live band";
        }
    }
}

TEST(NotchCoordinatorTest, CalmContentIsACountdownInsideHalfADayOrAModuleGlyph) {
    {
        NotchFixture fixture(43'199);
        fixture.coordinator->start();
        EXPECT_TRUE(fixture.controller().presentation().hasCalmContent);
    }
    NotchFixture fixture(43'200);
    fixture.coordinator->start();
    EXPECT_FALSE(fixture.controller().presentation().hasCalmContent);
    // A glyph alone gives the calm notch content at once, not at the next meeting change.
    FakeNotchModule& awake = *fixture.modules.value(QStringLiteral("awake"));
    awake.setGlyph(
        NotchGlyph{QStringLiteral("cup"), NotchPriority::ambient, NotchGlyph::Side::trailing});
    EXPECT_TRUE(fixture.controller().presentation().hasCalmContent);
    awake.setGlyph(std::nullopt);
    EXPECT_FALSE(fixture.controller().presentation().hasCalmContent);
}

TEST(NotchCoordinatorTest, AModuleEventTakesTheHintBandAndTheMeetingLoopLeavesItAlone) {
    NotchFixture fixture(std::nullopt);
    fixture.coordinator->start();
    FakeNotchModule& awake = *fixture.modules.value(QStringLiteral("awake"));
    awake.setPendingEvent(NotchEvent{QStringLiteral("on"), NotchPriority::system, std::nullopt});
    EXPECT_EQ(fixture.state(), NotchState::hint);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::event);
    fixture.coordinator->band().applyMeetingBanner();
    EXPECT_EQ(fixture.state(), NotchState::hint) << "no meeting band, but the event owns it";

    awake.setPendingEvent(std::nullopt);
    EXPECT_EQ(fixture.state(), NotchState::calm);

    // An event presented while the notch is open collapses it into the hint band.
    fixture.controller().setState(NotchState::expanded);
    awake.setPendingEvent(NotchEvent{QStringLiteral("two"), NotchPriority::system, std::nullopt});
    EXPECT_EQ(fixture.state(), NotchState::hint);
}

// The outcome of what the user just asked for in the notch (a screenshot cancelled) is said in
// front of a meeting's band, near or running, for its time; then the meeting's band comes back.
// Any other module's event waits behind the meeting.
TEST(NotchCoordinatorTest, AnAnswerToTheUserIsSaidOverTheMeetingsBandForItsTime) {
    using Shown = NotchSurfaceView::Shown;
    const struct {
        const char* name;
        TimeInterval startsIn;
        bool camera;
        bool answersUser;
        NotchState band;
        Shown meeting;
    } cases[] = {
        {"a meeting near", 200, false, true, NotchState::hint, Shown::hint},
        {"a meeting running with the camera on", -60, true, true, NotchState::live, Shown::live},
        {"another module's event", -60, true, false, NotchState::live, Shown::live},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        NotchFixture fixture(each.startsIn);
        if (each.camera) {
            fixture.setCapture(true);
        }
        fixture.coordinator->start();
        ASSERT_EQ(fixture.state(), each.band);
        FakeNotchModule& module = *fixture.modules.value(QStringLiteral("awake"));
        module.setPendingEvent(NotchEvent{QStringLiteral("capture.failed"),
                                          NotchPriority::userInitiated, 3, each.answersUser});
        if (!each.answersUser) {
            EXPECT_EQ(fixture.coordinator->surface()->shown(), each.meeting);
            continue;
        }
        EXPECT_EQ(fixture.state(), NotchState::hint);
        EXPECT_EQ(fixture.coordinator->surface()->shown(), Shown::event);
        // The meeting's loop leaves it alone while it is said.
        fixture.coordinator->band().applyMeetingBanner();
        EXPECT_EQ(fixture.coordinator->surface()->shown(), Shown::event);

        fixture.advance(3);
        module.setPendingEvent(std::nullopt);
        EXPECT_EQ(fixture.state(), each.band);
        EXPECT_EQ(fixture.coordinator->surface()->shown(), each.meeting);
    }
}

// "timer.finished" waits for its answer: closing the notch the user opened brings its band back.
TEST(NotchCoordinatorTest, AnEventWithoutATimeComesBackWhenTheNotchReturnsToCalm) {
    NotchFixture fixture(std::nullopt);
    fixture.coordinator->start();
    FakeNotchModule& timer = *fixture.modules.value(QStringLiteral("awake"));
    timer.setPendingEvent(
        NotchEvent{QStringLiteral("timer.finished"), NotchPriority::userInitiated, std::nullopt});
    ASSERT_EQ(fixture.state(), NotchState::hint);
    fixture.controller().setState(NotchState::expanded);
    EXPECT_EQ(fixture.state(), NotchState::expanded) << "the open notch is left open";
    fixture.controller().close();
    EXPECT_EQ(fixture.state(), NotchState::hint);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::event);
    fixture.session->post(SessionNotification::willSleep);
    fixture.advance(0);
    EXPECT_EQ(fixture.state(), NotchState::hint) << "still unanswered after a sleep";

    // Answered: the notch stays calm.
    timer.setPendingEvent(std::nullopt);
    EXPECT_EQ(fixture.state(), NotchState::calm);
    fixture.controller().setState(NotchState::expanded);
    fixture.controller().close();
    EXPECT_EQ(fixture.state(), NotchState::calm);

    // A timed event that has had its time does not come back, though its module still holds it.
    timer.setPendingEvent(NotchEvent{QStringLiteral("short"), NotchPriority::system, 3});
    ASSERT_EQ(fixture.state(), NotchState::hint);
    fixture.advance(3);
    EXPECT_EQ(fixture.state(), NotchState::calm);
    fixture.controller().setState(NotchState::expanded);
    fixture.controller().close();
    EXPECT_EQ(fixture.state(), NotchState::calm);
}

TEST(NotchCoordinatorTest, ActivitiesShowOnlyWithoutAMeetingBandAndExpire) {
    NotchFixture fixture(std::nullopt);
    fixture.coordinator->start();
    NotchActivityCenter& activities = fixture.coordinator->activities();
    activities.publish({QStringLiteral("d"), QStringLiteral("arrow.down"),
                        QStringLiteral("rapor.pdf"), 0.4, std::nullopt, fixture.harness.now()});
    EXPECT_EQ(fixture.state(), NotchState::activity);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::activity);

    // 601 s later the activity is too old: the next pass drops it and returns to calm.
    fixture.advance(601);
    fixture.coordinator->band().applyActivityBand();
    EXPECT_TRUE(activities.activities().isEmpty());
    EXPECT_EQ(fixture.state(), NotchState::calm);

    // An expanded notch stays open whatever the loops decide.
    fixture.controller().setState(NotchState::expanded);
    activities.publish({QStringLiteral("e"), QStringLiteral("bolt"), QStringLiteral("Şarj"),
                        std::nullopt, std::nullopt, fixture.harness.now()});
    EXPECT_EQ(fixture.state(), NotchState::expanded);
}

TEST(NotchCoordinatorTest, ANewActivityDoesNotReplaceTheMeetingHint) {
    NotchFixture fixture(200);
    fixture.coordinator->start();
    ASSERT_EQ(fixture.state(), NotchState::hint);
    fixture.coordinator->activities().publish({QStringLiteral("d"), QStringLiteral("arrow.down"),
                                               QStringLiteral("rapor.pdf"), 0.4, std::nullopt,
                                               fixture.harness.now()});
    EXPECT_EQ(fixture.state(), NotchState::hint);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::hint);
}

// The loops decide in one order, whichever value changed: the meeting band, then a module's
// event, then the newest activity.
TEST(NotchCoordinatorTest, EveryLoopKeepsTheOrderMeetingThenEventThenActivity) {
    NotchFixture fixture(200);
    fixture.coordinator->start();
    ASSERT_EQ(fixture.state(), NotchState::hint);
    NotchActivityCenter& activities = fixture.coordinator->activities();

    // Late in the meeting a download starts: the meeting band keeps the notch.
    fixture.advance(200 + 1800 - 60);
    activities.publish({QStringLiteral("d"), QStringLiteral("arrow.down"),
                        QStringLiteral("rapor.pdf"), 0.4, std::nullopt, fixture.harness.now()});
    ASSERT_EQ(fixture.state(), NotchState::hint);
    // The meeting ends: the download shows at once, not the calm notch.
    fixture.advance(120);
    EXPECT_EQ(fixture.state(), NotchState::activity);

    // A module's event goes before the activity, also when the activities change under it.
    FakeNotchModule& awake = *fixture.modules.value(QStringLiteral("awake"));
    awake.setPendingEvent(NotchEvent{QStringLiteral("on"), NotchPriority::system, std::nullopt});
    EXPECT_EQ(fixture.state(), NotchState::hint);
    activities.publish({QStringLiteral("e"), QStringLiteral("bolt"), QStringLiteral("Şarj"),
                        std::nullopt, std::nullopt, fixture.harness.now()});
    EXPECT_EQ(fixture.state(), NotchState::hint);
    EXPECT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::event);

    // Withdrawn, the event leaves the band to the activity it stood in front of.
    awake.setPendingEvent(std::nullopt);
    EXPECT_EQ(fixture.state(), NotchState::activity);
}

// Closing the notch hands it back to the band it covered at once, not at the next change of the
// countdown, the events or the activities.
TEST(NotchCoordinatorTest, ClosingTheNotchReturnsToTheBandItCovered) {
    struct Case {
        const char* name;
        std::optional<TimeInterval> startsIn;
        bool event;
        bool activity;
        NotchState expected;
        NotchSurfaceView::Shown shown;
    };
    const Case cases[] = {
        {"the meeting's hint", 200, false, false, NotchState::hint, NotchSurfaceView::Shown::hint},
        {"a module's event", std::nullopt, true, false, NotchState::hint,
         NotchSurfaceView::Shown::event},
        {"an activity", std::nullopt, false, true, NotchState::activity,
         NotchSurfaceView::Shown::activity},
        {"nothing", std::nullopt, false, false, NotchState::calm, NotchSurfaceView::Shown::calm},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NotchFixture fixture(test.startsIn);
        fixture.coordinator->start();
        if (test.event) {
            fixture.modules.value(QStringLiteral("awake"))
                ->setPendingEvent(
                    NotchEvent{QStringLiteral("on"), NotchPriority::system, std::nullopt});
        }
        if (test.activity) {
            fixture.coordinator->activities().publish(
                {QStringLiteral("d"), QStringLiteral("arrow.down"), QStringLiteral("rapor.pdf"),
                 0.4, std::nullopt, fixture.harness.now()});
        }
        ASSERT_EQ(fixture.state(), test.expected);

        fixture.controller().setState(NotchState::expanded);
        ASSERT_EQ(fixture.state(), NotchState::expanded);
        fixture.controller().close();
        EXPECT_EQ(fixture.state(), test.expected);
        EXPECT_EQ(fixture.coordinator->surface()->shown(), test.shown);
    }
}

// MARK: modules

TEST(NotchCoordinatorTest, DescribesItsModulesAsRegisteredInRegistrationOrder) {
    NotchFixture fixture(400, {QStringLiteral("awake"), QStringLiteral("nowplaying"),
                               QStringLiteral("window"), QStringLiteral("awake"),
                               QStringLiteral("menubar")});
    const QList<ModuleDescriptor> descriptors = fixture.coordinator->modules().moduleDescriptors();
    QStringList ids;
    for (const ModuleDescriptor& each : descriptors) {
        ids << each.id;
        // A module's name and whether it starts switched on come from the module itself.
        EXPECT_EQ(each.name, each.id);
        EXPECT_TRUE(each.isEnabledByDefault);
        EXPECT_FALSE(each.requirement.has_value());
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("awake"), QStringLiteral("nowplaying"),
                                QStringLiteral("window"), QStringLiteral("menubar")}))
        << "a second module with a known id is left out";

    fixture.coordinator->modules().setModuleEnabled(QStringLiteral("window"), false);
    const auto states = fixture.coordinator->modules().moduleStates();
    EXPECT_EQ(states[2], std::make_pair(QStringLiteral("window"), false));
    EXPECT_EQ(fixture.modules.value(QStringLiteral("window"))->deactivations, 1);
    EXPECT_TRUE(fixture.coordinator->modules().moduleDescriptors()[2].isEnabledByDefault)
        << "the default is what the module was built with, not its switch now";
}

TEST(NotchCoordinatorTest, SettingsReachThePanel) {
    NotchFixture fixture;
    Settings settings;
    settings.notchShowsOnScreensWithoutNotch = false;
    settings.notchShowsHoverHandle = false;
    fixture.coordinator->applySettings(settings);
    EXPECT_FALSE(fixture.controller().showsOnScreensWithoutNotch());
    EXPECT_FALSE(fixture.controller().showsHoverHandleWhenHovering());
}

// "Also on screens without a notch" switched off takes the notch off such a screen at once (every
// screen of this desktop is one) and brings it back when switched on; a screen with a notch keeps
// it either way.
TEST(NotchCoordinatorTest, TheSwitchForScreensWithoutANotchTakesItOffAndBack) {
    for (const bool notched : {false, true}) {
        NotchFixture fixture;
        fixture.screens.setScreens({notchviewtest::screenFor(notched)}, 0);
        fixture.coordinator->start();
        const auto onScreen = [&] {
            return fixture.controller().panel() != nullptr &&
                   fixture.coordinator->surface() != nullptr;
        };
        ASSERT_TRUE(onScreen()) << "notched=" << notched;
        Settings settings;
        settings.notchShowsOnScreensWithoutNotch = false;
        fixture.coordinator->applySettings(settings);
        EXPECT_EQ(onScreen(), notched) << "notched=" << notched << ", switched off";
        fixture.harness.settle();
        EXPECT_EQ(onScreen(), notched) << "notched=" << notched << ", after the events";
        settings.notchShowsOnScreensWithoutNotch = true;
        fixture.coordinator->applySettings(settings);
        EXPECT_TRUE(onScreen()) << "notched=" << notched << ", switched on again";
        // Applying the same settings again keeps the panel that is there.
        NotchPanel* panel = fixture.controller().panel();
        fixture.coordinator->applySettings(settings);
        EXPECT_EQ(fixture.controller().panel(), panel);
    }
}

// The join button names the combination bound to joining, as the settings hold it: none while
// nothing is bound (a made-up hint would send the user to a key that types a letter), the new
// one as soon as the binding changes, also while the tab is open.
TEST(NotchCoordinatorTest, TheJoinButtonShowsTheBoundShortcutOrNone) {
    NotchFixture fixture;
    fixture.coordinator->start();
    fixture.controller().setTab(NotchTab::meeting);
    fixture.controller().setState(NotchState::expanded);
    // The texts drawn on the join button besides the service's join title.
    const auto joinHints = [&] {
        QStringList hints;
        auto* tab = qobject_cast<MeetingTabView*>(fixture.coordinator->surface()->tabView());
        if (tab == nullptr || tab->joinButton() == nullptr) {
            return QStringList{QStringLiteral("<no join button>")};
        }
        for (const NotchLabel* label : tab->joinButton()->findChildren<NotchLabel*>()) {
            if (label->isVisibleTo(tab->joinButton()) && !label->text().isEmpty() &&
                label->text() != tab->joinTitle()) {
                hints.append(label->text());
            }
        }
        return hints;
    };
    EXPECT_EQ(joinHints(), QStringList()) << "nothing bound at start";

    struct Case {
        const char* name;
        std::optional<ShortcutBinding> binding;
        QStringList hints;
    };
    const Case cases[] = {
        {"control-option-K", ShortcutBinding{40, 0x1800}, {QStringLiteral("Ctrl+Alt+K")}},
        {"the suggested one", ShortcutBinding{38, 0x300}, {QStringLiteral("Shift+Super+J")}},
        {"a Turkish key (ş)",
         ShortcutBinding{0x40000000 | 0x1ba, 0x100},
         {QStringLiteral("Super+Ş")}},
        {"cleared", std::nullopt, {}},
    };
    for (const Case& test : cases) {
        Settings settings;
        if (test.binding) {
            settings.shortcuts.insert(QStringLiteral("joinNextMeeting"), *test.binding);
        }
        // Another action's binding never shows on the join button.
        settings.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x300});
        fixture.coordinator->applySettings(settings);
        EXPECT_EQ(joinHints(), test.hints) << test.name << ", on the open tab";
        fixture.controller().setState(NotchState::calm);
        fixture.controller().setState(NotchState::expanded);
        EXPECT_EQ(joinHints(), test.hints) << test.name << ", after opening again";
    }
}

// MARK: debug hooks

// The bands' hook shows a sample meeting in place of the model's (here none, or one far off):
// the state and what the surface draws come from it alike.
TEST(NotchCoordinatorTest, DebugHooksShowASampleMeetingOrOpenTheNotchAndRefuseTheRest) {
    using Shown = NotchSurfaceView::Shown;
    struct Case {
        const char* value;
        NotchState state;
        std::optional<NotchTab> tab;
        std::optional<Shown> band;
        bool accepted;
    };
    const Case cases[] = {
        {"hint", NotchState::hint, std::nullopt, Shown::hint, true},
        {"live", NotchState::live, std::nullopt, Shown::live, true},
        {"today", NotchState::expanded, NotchTab::today, std::nullopt, true},
        {"tools", NotchState::expanded, NotchTab::tools, std::nullopt, true},
        {"expanded", NotchState::calm, std::nullopt, std::nullopt, false},
        {"focus:nope", NotchState::calm, std::nullopt, std::nullopt, false},
        // The words of an earlier spelling are no values of the hook.
        {"ipucu", NotchState::calm, std::nullopt, std::nullopt, false},
    };
    for (const std::optional<TimeInterval> startsIn :
         {std::optional<TimeInterval>(1000), std::optional<TimeInterval>()}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.value) + (startsIn ? ", a meeting far off" : ""));
            NotchFixture fixture(startsIn);
            const auto asked = fixture.coordinator->runDebugHook(NotchCoordinator::DebugHook::notch,
                                                                 QString::fromLatin1(each.value));
            EXPECT_EQ(asked.has_value(), each.accepted);
            if (!asked) {
                EXPECT_EQ(asked.error().kind, NotchDebugHooks::Refusal::Kind::invalidParameter);
            }
            fixture.coordinator->start();
            EXPECT_EQ(fixture.state(), each.state);
            if (each.tab) {
                EXPECT_EQ(fixture.controller().tab(), *each.tab);
            }
            const auto& sample = fixture.coordinator->band().sampleMeeting();
            ASSERT_EQ(sample.has_value(), each.band.has_value());
            if (!each.band) {
                continue;
            }
            EXPECT_EQ(fixture.coordinator->surface()->shown(), *each.band);
            EXPECT_EQ(fixture.controller().scene().meeting->id, QStringLiteral("orvel.debug"));
            // The meeting loop keeps deciding from the sample, whatever the model's meeting does.
            fixture.coordinator->band().applyMeetingBanner();
            fixture.advance(60);
            EXPECT_EQ(fixture.state(), each.state);
            EXPECT_EQ(fixture.coordinator->surface()->shown(), *each.band);
        }
    }
}

// The hook's value read on its own: each word it takes, and a refusal that names them all.
TEST(NotchCoordinatorTest, TheDebugHookValueReadsBandsTabsAndFocusedModules) {
    using Kind = NotchDebugValue::Kind;
    struct Case {
        const char* text;
        std::optional<NotchDebugValue> value;
    };
    const Case cases[] = {
        {"hint", NotchDebugValue{Kind::hintBand, {}, {}}},
        {"live", NotchDebugValue{Kind::liveBand, {}, {}}},
        {"meeting", NotchDebugValue{Kind::tab, NotchTab::meeting, {}}},
        {"today", NotchDebugValue{Kind::tab, NotchTab::today, {}}},
        {"tools", NotchDebugValue{Kind::tab, NotchTab::tools, {}}},
        {"focus:clipboard", NotchDebugValue{Kind::focus, {}, QStringLiteral("clipboard")}},
        {"focus:", std::nullopt},
        {"Hint", std::nullopt},
        {"tools ", std::nullopt},
        {"", std::nullopt},
        {"canli", std::nullopt},
        {"odak:clipboard", std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        const auto read = NotchDebugValue::parse(QString::fromLatin1(each.text));
        ASSERT_EQ(read.has_value(), each.value.has_value());
        if (read) {
            EXPECT_EQ(*read, *each.value);
            continue;
        }
        for (const char* word : {"hint", "live", "meeting", "today", "tools", "focus:<module>"}) {
            EXPECT_TRUE(read.error().contains(QLatin1StringView(word)))
                << read.error().toStdString();
        }
    }
}

TEST(NotchCoordinatorTest, DroppedLocalFilesGoToTheShelfAndOtherURLsAreSkipped) {
    {
        NotchFixture fixture(400, {QStringLiteral("awake")});
        fixture.coordinator->start();
        EXPECT_FALSE(fixture.coordinator->surface()->handleDrop(
            {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}))
            << "no shelf: refused";
    }
    NotchFixture fixture(400, {QStringLiteral("shelf")});
    fixture.coordinator->start();
    // Once started, at once; empty paths are skipped.
    ASSERT_TRUE(fixture.coordinator->runDebugHook(
        NotchCoordinator::DebugHook::shelf,
        QStringList{QStringLiteral("/tmp/x.txt"), QString(), QStringLiteral("/tmp/y.txt")}));
    ASSERT_NE(fixture.shelf, nullptr);
    ASSERT_EQ(fixture.shelf->drops.size(), 1);
    EXPECT_EQ(fixture.shelf->drops[0].size(), 2);

    EXPECT_TRUE(fixture.coordinator->surface()->handleDrop(
        {QUrl(QStringLiteral("https://example.com/a")),
         QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
         QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))}));
    ASSERT_EQ(fixture.shelf->drops.size(), 2);
    EXPECT_EQ(fixture.shelf->drops[1],
              (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))}));
}

// The system debug hook fills the shared metrics store with its demonstration figures; without
// a store it is refused.
TEST(NotchCoordinatorTest, DebugSystemDemoFillsTheMetricsStore) {
    for (const bool hasStore : {true, false}) {
        SCOPED_TRACE(hasStore);
        NotchFixture fixture;
        auto metrics =
            std::make_shared<SystemMetricsStore>(MetricSources{}, fixture.harness.scheduler,
                                                 std::make_shared<InProcessSessionEventCenter>());
        NotchCoordinator::Environment environment;
        environment.scheduler = &fixture.harness.scheduler;
        environment.now = [&] { return fixture.harness.now(); };
        environment.screens = &fixture.screens;
        environment.sessionEvents = fixture.session;
        if (hasStore) {
            environment.metrics = metrics;
        }
        environment.runsClock = false;
        NotchCoordinator coordinator(std::move(environment), {});
        const auto asked =
            coordinator.runDebugHook(NotchCoordinator::DebugHook::systemDemo, QVariant());
        EXPECT_EQ(asked.has_value(), hasStore);
        EXPECT_FALSE(metrics->isDemo()) << "not before start";
        coordinator.start();
        EXPECT_EQ(metrics->isDemo(), hasStore);
        EXPECT_EQ(metrics->snapshot().cpu.has_value(), hasStore);
        EXPECT_EQ(metrics->cpuHistory().values().size(), hasStore ? 10 : 0);
    }
}

// A module learns whether the band is free for its event (the meeting's band, another module's
// weightier event and the opened notch all take it), and can leave a notice in the
// notifications' history without a band of its own.
TEST(NotchCoordinatorTest, ModulesLearnWhetherTheBandIsFreeAndRecordNotices) {
    const QString monitor = QStringLiteral("systemmonitor");
    {
        NotchFixture fixture(300, {QStringLiteral("awake")});
        fixture.coordinator->start();
        ASSERT_EQ(fixture.state(), NotchState::hint);
        ASSERT_TRUE(fixture.isBandFreeFor);
        EXPECT_FALSE(fixture.isBandFreeFor(monitor)) << "the meeting's band";
        ASSERT_TRUE(fixture.recordNotification);
        EXPECT_FALSE(fixture.recordNotification({})) << "no notifications module";
    }
    NotchFixture fixture(std::nullopt, {QStringLiteral("awake"), QStringLiteral("notifications")});
    fixture.coordinator->start();
    EXPECT_TRUE(fixture.isBandFreeFor(monitor));
    fixture.controller().setState(NotchState::expanded);
    EXPECT_FALSE(fixture.isBandFreeFor(monitor)) << "opened by the user";
    fixture.controller().close();
    fixture.modules.value(QStringLiteral("awake"))
        ->setPendingEvent(NotchEvent{QStringLiteral("x"), NotchPriority::userInitiated, 5});
    EXPECT_FALSE(fixture.isBandFreeFor(monitor)) << "a weightier event";
    EXPECT_TRUE(fixture.isBandFreeFor(QStringLiteral("awake")));
    fixture.modules.value(QStringLiteral("awake"))->setPendingEvent(std::nullopt);
    fixture.coordinator->setSuppressed(true);
    EXPECT_FALSE(fixture.isBandFreeFor(monitor)) << "hidden";
    fixture.coordinator->setSuppressed(false);
    EXPECT_TRUE(fixture.isBandFreeFor(monitor));

    NotchNotification notice;
    notice.id = QStringLiteral("systemmonitor.alert.1");
    notice.title = QStringLiteral("Bellek baskısı kritik");
    ASSERT_NE(fixture.notifications, nullptr);
    EXPECT_TRUE(fixture.recordNotification(notice));
    EXPECT_EQ(fixture.notifications->history(), QList<NotchNotification>{notice});
    EXPECT_FALSE(fixture.notifications->current());
    EXPECT_FALSE(fixture.notifications->pendingEvent());
}

// A notice the desktop showed for the application reaches every module whose registration asks
// for it: the notifications module counts it in its history, without a band of its own.
TEST(NotchCoordinatorTest, NoticesTheDesktopShowedReachTheModulesThatAskForThem) {
    NotchFixture fixture(std::nullopt, {QStringLiteral("awake"), QStringLiteral("listener"),
                                        QStringLiteral("notifications")});
    fixture.coordinator->start();
    ASSERT_NE(fixture.notifications, nullptr);
    std::unique_ptr<QWidget> widget(fixture.notifications->focusedView(nullptr));
    auto& pane = dynamic_cast<NotificationsFocusedView&>(*widget);
    ASSERT_EQ(pane.summary(), QStringLiteral("0 uyarı · bu oturumda"));

    const NotchNotification shown{QStringLiteral("orvel.timer.finished"),
                                  QStringLiteral("Zamanlayıcı bitti"),
                                  QStringLiteral("Uyanık tutma da sona erdi"),
                                  {},
                                  fixture.harness.now()};
    NotchHost& host = *fixture.coordinator;
    host.noticePosted(shown);
    EXPECT_EQ(fixture.heard, QList<NotchNotification>{shown});
    EXPECT_EQ(fixture.notifications->history(), QList<NotchNotification>{shown});
    EXPECT_FALSE(fixture.notifications->current()) << "the desktop already showed it";
    EXPECT_EQ(fixture.state(), NotchState::calm);
    EXPECT_EQ(pane.summary(), QStringLiteral("1 uyarı · bu oturumda"));
    {
        const testsupport::NotchLanguage english(true);
        ASSERT_TRUE(english.isReady(true));
        EXPECT_EQ(pane.summary(), QStringLiteral("1 alert · this session"));
    }

    // Each module that declared the hook hears of each notice once; the others are not asked.
    int declared = 0;
    for (const NotchModuleRegistration& each : fixture.coordinator->modules().registrations()) {
        declared += each.hooks.noticePosted ? 1 : 0;
    }
    EXPECT_EQ(declared, 2);
    fixture.coordinator->modules().noticePosted(shown);
    EXPECT_EQ(fixture.heard.size(), 2);
    EXPECT_EQ(fixture.notifications->history().size(), 1) << "the same id stays one entry";

    // Without any such module the notice goes nowhere, and nothing breaks.
    NotchFixture bare(std::nullopt, {QStringLiteral("awake")});
    NotchHost& bareHost = *bare.coordinator;
    bareHost.noticePosted(shown);
    EXPECT_EQ(bare.state(), NotchState::calm);
}

// MARK: the surface in its states

TEST(NotchSurfaceViewTest, DrawsEachStateOfTheNotch) {
    struct Case {
        const char* picture;
        std::optional<TimeInterval> startsIn;
        bool camera;
        std::function<void(NotchFixture&)> act;
        NotchSurfaceView::Shown shown;
    };
    const Case cases[] = {
        {"notch-surface-calm.png", 1200, false, {}, NotchSurfaceView::Shown::calm},
        {"notch-surface-hint.png", 200, false, {}, NotchSurfaceView::Shown::hint},
        {"notch-surface-live.png", -300, true, {}, NotchSurfaceView::Shown::live},
        {"notch-surface-activity.png", std::nullopt, false,
         [](NotchFixture& fixture) {
             fixture.coordinator->activities().publish(
                 {QStringLiteral("d"), QStringLiteral("arrow.down.circle"),
                  QStringLiteral("rapor.pdf"), 0.6, QStringLiteral("2,4 MB"),
                  fixture.harness.now()});
         },
         NotchSurfaceView::Shown::activity},
        {"notch-surface-meeting-tab.png", 1200, false,
         [](NotchFixture& fixture) { fixture.controller().setState(NotchState::expanded); },
         NotchSurfaceView::Shown::expanded},
        {"notch-surface-today-tab.png", 1200, false,
         [](NotchFixture& fixture) {
             fixture.controller().setTab(NotchTab::today);
             fixture.controller().setState(NotchState::expanded);
         },
         NotchSurfaceView::Shown::expanded},
        {"notch-surface-tools-tab.png", 1200, false,
         [](NotchFixture& fixture) {
             fixture.controller().setTab(NotchTab::tools);
             fixture.controller().setState(NotchState::expanded);
         },
         NotchSurfaceView::Shown::expanded},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.picture);
        NotchFixture fixture(each.startsIn);
        if (each.camera) {
            fixture.setCapture(true);
        }
        fixture.coordinator->start();
        if (each.act) {
            each.act(fixture);
        }
        // Let the root view's animation settle.
        fixture.advance(1);
        NotchSurfaceView* surface = fixture.coordinator->surface();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->shown(), each.shown);
        NotchPanel* panel = fixture.controller().panel();
        ASSERT_NE(panel, nullptr);
        panel->show();
        QCoreApplication::processEvents();
        notchviewtest::savePicture(*panel, QString::fromLatin1(each.picture));
    }
}

TEST(NotchSurfaceViewTest, CountdownsWithSecondsMoveEverySecondInDigitsOfOneWidth) {
    struct Case {
        const char* name;
        TimeInterval startsIn;
        bool expand;
        QStringList texts; // now, one second later, two seconds later
    };
    const Case cases[] = {
        {"the meeting tab", 1200, true, {"20:00", "19:59", "19:58"}},
        {"the hint band", 200, false, {"3:20", "3:19", "3:18"}},
        {"the calm notch", 1200, false, {"20:00", "19:59", "19:58"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        NotchFixture fixture(each.startsIn, {QStringLiteral("awake")}, true);
        fixture.coordinator->start();
        if (each.expand) {
            fixture.controller().setState(NotchState::expanded);
        }
        NotchPanel* panel = fixture.controller().panel();
        ASSERT_NE(panel, nullptr);
        // The shown countdown and the label that draws it.
        const auto shown = [&]() -> std::pair<QString, NotchLabel*> {
            QWidget* view = fixture.coordinator->surface()->shownView();
            if (view == nullptr) {
                return {};
            }
            QString text;
            if (auto* tab = view->findChild<MeetingTabView*>()) {
                text = tab->countdownText();
            } else if (auto* hint = qobject_cast<NotchHintView*>(view)) {
                text = hint->countdownText();
            } else if (auto* calm = qobject_cast<NotchCalmView*>(view)) {
                text = calm->countdownText().value_or(QString());
            }
            for (NotchLabel* label : view->findChildren<NotchLabel*>()) {
                if (label->text() == text) {
                    return {text, label};
                }
            }
            return {text, nullptr};
        };
        QStringList seen;
        for (int second = 0; second < 3; ++second) {
            if (second > 0) {
                fixture.advance(1);
            }
            const auto [text, label] = shown();
            seen.append(text);
            ASSERT_NE(label, nullptr) << text.toStdString();
            const QFontMetricsF metrics(label->font());
            for (char digit = '1'; digit <= '9'; ++digit) {
                EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)),
                          metrics.horizontalAdvance(QLatin1Char('0')))
                    << "digit " << digit << " in " << label->font().family().toStdString();
            }
        }
        EXPECT_EQ(seen, each.texts);
    }
}

// A countdown with seconds moves when its rounded seconds do, not a second after the last tick:
// a meeting 1200.3 s away shows "20:00" until 0.8 s later, then "19:59" until 1.8 s.
TEST(NotchSurfaceViewTest, CountdownsMoveWhenTheirRoundedSecondsDo) {
    for (const bool expand : {false, true}) {
        SCOPED_TRACE(expand ? "the meeting tab" : "the calm notch");
        NotchFixture fixture(1200.3, {QStringLiteral("awake")}, true);
        fixture.coordinator->start();
        if (expand) {
            fixture.controller().setState(NotchState::expanded);
        }
        const auto shown = [&] {
            NotchSurfaceView& surface = *fixture.coordinator->surface();
            QWidget* view = surface.shownView();
            if (auto* tab = view != nullptr ? view->findChild<MeetingTabView*>() : nullptr) {
                return tab->countdownText();
            }
            return calmCountdownText(surface);
        };
        QStringList seen;
        for (const TimeInterval step : {0.75, 0.1, 0.9, 0.1}) {
            seen.append(shown());
            fixture.advance(step);
        }
        seen.append(shown());
        EXPECT_EQ(seen, (QStringList{QStringLiteral("20:00"), QStringLiteral("20:00"),
                                     QStringLiteral("19:59"), QStringLiteral("19:59"),
                                     QStringLiteral("19:58")}));
    }
}

TEST(NotchSurfaceViewTest, TheLiveBandShowsAndActsOnWhatTheMeetingControllerKnows) {
    NotchFixture fixture(-300);
    fixture.meetingEffects->systemMute = true;
    // The controller keeps its reading a few seconds: the one taken before the microphone was
    // muted gives way to a fresh one.
    fixture.meetingController->demand(MeetingControlNeed::devicesFromNow).reset();
    fixture.setCapture(true);
    fixture.coordinator->start();
    fixture.advance(1);
    NotchSurfaceView* surface = fixture.coordinator->surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->shown(), NotchSurfaceView::Shown::live);
    auto* band = fixture.controller().panel()->findChild<NotchLiveView*>();
    ASSERT_NE(band, nullptr);
    // The controller's meeting is the model's: the Meet link's service.
    EXPECT_EQ(fixture.meetingController->state().service, MeetingProvider::googleMeet);
    EXPECT_TRUE(band->model().isMuted);
    EXPECT_EQ(band->model().scopeLabel, QStringLiteral("Sistem"));
    // Muted as the controller says, so the button unmutes; the band shows it once the
    // controller publishes it.
    band->muteButton()->click();
    EXPECT_EQ(fixture.meetingEffects->muteWrites, QList<bool>{false});
    fixture.harness.settle();
    EXPECT_FALSE(band->model().isMuted);
    ASSERT_NE(band->muteButton(), nullptr);
    // No application and no browser: leaving opens the meeting's link again.
    band->exitPill()->click();
    ASSERT_EQ(fixture.meetingEffects->opened.size(), 1);
    EXPECT_EQ(fixture.meetingEffects->opened.first().provider, MeetingProvider::googleMeet);
}

// A meeting that takes over the live band from another is shown by the same view.
TEST(NotchSurfaceViewTest, TheLiveBandKeepsItsViewWhenAnotherMeetingTakesIt) {
    NotchFixture fixture(-300);
    fixture.setCapture(true);
    fixture.coordinator->start();
    fixture.advance(1);
    ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::live);
    QPointer<NotchLiveView> band = fixture.controller().panel()->findChild<NotchLiveView*>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->model().title, QStringLiteral("Tasarım incelemesi"));

    fixture.harness.provider->replaceEvents({ModelHarness::meeting(
        QStringLiteral("m2"), QStringLiteral("Sprint planlaması"), reference - 60, 1800,
        QStringLiteral("https://meet.google.com/klm-nopq-rst"))});
    // The calendar store reads the change after its two-second throttle.
    fixture.advance(2);
    fixture.harness.settle();
    fixture.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(fixture.harness.model->nextMeeting()->id, QStringLiteral("m2"));
    ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::live);
    ASSERT_FALSE(band.isNull()) << "the live view was not deleted";
    EXPECT_EQ(fixture.controller().panel()->findChildren<NotchLiveView*>(),
              QList<NotchLiveView*>{band.data()});
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->model().title, QStringLiteral("Sprint planlaması"));
    EXPECT_TRUE(band->elapsedText().startsWith(QStringLiteral("1:0")))
        << "counted from the new meeting's start: " << qPrintable(band->elapsedText());
}

// The hint band announces whichever meeting comes next in the view it has: the calendar's edits
// and the next meeting change its texts, and the join pill follows the meeting's link.
TEST(NotchSurfaceViewTest, TheHintBandKeepsItsViewWhenTheMeetingChanges) {
    const testsupport::NotchLanguage language(false);
    NotchFixture fixture(200);
    fixture.coordinator->start();
    fixture.advance(1);
    ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::hint);
    QPointer<NotchHintView> band = fixture.controller().panel()->findChild<NotchHintView*>();
    ASSERT_NE(band, nullptr);
    ASSERT_NE(band->joinPill(), nullptr);
    struct Step {
        const char* name;
        QString id;
        QString title;
        std::optional<QString> link;
    };
    const Step steps[] = {
        {"the link taken out", QStringLiteral("m1"), QStringLiteral("Tasarım incelemesi"),
         std::nullopt},
        {"another meeting with a link", QStringLiteral("m2"), QStringLiteral("Sprint planlaması"),
         QStringLiteral("https://meet.google.com/klm-nopq-rst")},
        {"its link replaced", QStringLiteral("m2"), QStringLiteral("Sprint planlaması"),
         QStringLiteral("https://zoom.us/j/123456789")},
        {"its title edited", QStringLiteral("m2"), QStringLiteral("Sprint gözden geçirme"),
         QStringLiteral("https://zoom.us/j/123456789")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fixture.harness.provider->replaceEvents({ModelHarness::meeting(
            step.id, step.title, fixture.harness.now() + 200, 1800, step.link)});
        // The calendar store reads the change after its two-second throttle.
        fixture.advance(2);
        fixture.harness.settle();
        fixture.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(fixture.harness.model->nextMeeting()->title, step.title);
        ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::hint);
        ASSERT_FALSE(band.isNull()) << "the hint view was not deleted";
        EXPECT_EQ(fixture.controller().panel()->findChildren<NotchHintView*>(),
                  QList<NotchHintView*>{band.data()});
        EXPECT_EQ(band->titleText(), step.title);
        ASSERT_EQ(band->joinPill() != nullptr, step.link.has_value());
        if (step.link) {
            EXPECT_EQ(band->link()->url, QUrl(*step.link));
            EXPECT_TRUE(band->joinPill()->isVisible());
        }
    }
}

// The open notch keeps each tab it built until it closes: going back to a tab shows the same
// widgets, brought up to date. Only the meeting tab that shows holds the meeting controller's
// demand; the band row stays over the tabs, out of sight under a module's pane.
TEST(NotchSurfaceViewTest, TabsKeepTheirViewsWhileTheNotchStaysOpen) {
    NotchFixture fixture(400);
    fixture.coordinator->start();
    fixture.advance(1);
    NotchSurfaceView& surface = *fixture.coordinator->surface();
    MeetingController& meeting = *fixture.meetingController;
    NotchController& controller = fixture.controller();
    const auto pane = [&] { controller.focus(QStringLiteral("awake"), QSizeF(420, 180)); };
    const auto tab = [&](NotchTab shown) {
        return [&controller, shown] {
            controller.clearFocus();
            controller.setTab(shown);
        };
    };
    struct Step {
        const char* key;
        std::function<void()> go;
    };
    const Step steps[] = {
        {"meeting", tab(NotchTab::meeting)},
        {"today", tab(NotchTab::today)},
        {"tools", tab(NotchTab::tools)},
        {"meeting", tab(NotchTab::meeting)},
        {"pane", pane},
        {"today", tab(NotchTab::today)},
        {"pane", pane},
        {"tools", tab(NotchTab::tools)},
    };
    controller.setTab(NotchTab::meeting);
    controller.setState(NotchState::expanded);
    QHash<QString, QPointer<QWidget>> seen;
    QPointer<NotchBandRow> bandRow = surface.bandRow();
    ASSERT_NE(bandRow, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        step.go();
        fixture.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString key = QString::fromLatin1(step.key);
        ASSERT_NE(surface.tabView(), nullptr);
        if (!seen.contains(key)) {
            seen.insert(key, surface.tabView());
        }
        EXPECT_EQ(surface.tabView(), seen.value(key).data()) << "the view built the first time";
        for (auto each = seen.cbegin(); each != seen.cend(); ++each) {
            ASSERT_FALSE(each.value().isNull()) << "kept: " << qPrintable(each.key());
            EXPECT_EQ(each.value()->isVisible(), each.key() == key) << qPrintable(each.key());
        }
        EXPECT_EQ(meeting.isPolling(), key == QStringLiteral("meeting"))
            << "a meeting tab out of sight reads no devices";
        ASSERT_FALSE(bandRow.isNull());
        EXPECT_EQ(surface.bandRow(), key == QStringLiteral("pane") ? nullptr : bandRow.data());
        EXPECT_EQ(bandRow->isVisible(), key != QStringLiteral("pane"));
    }

    controller.setTab(NotchTab::meeting);
    fixture.advance(1);
    ASSERT_TRUE(meeting.isPolling());
    controller.setState(NotchState::calm);
    fixture.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(meeting.isPolling()) << "the closed notch holds no demand";
    EXPECT_EQ(surface.tabView(), nullptr);
    for (auto each = seen.cbegin(); each != seen.cend(); ++each) {
        EXPECT_TRUE(each.value().isNull())
            << "let go as the notch closed: " << qPrintable(each.key());
    }
}

// What the notch shows decides what it asks of the meeting controller: the live band holds a
// demand for its controls, the meeting tab for the devices as well; the calm notch, another tab
// and a notch out of sight hold none, and the controller reads nothing for them.
TEST(NotchSurfaceViewTest, WhatIsShownHoldsTheMeetingControllersDemand) {
    {
        NotchFixture fixture(400);
        fixture.coordinator->start();
        fixture.advance(1);
        ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::calm);
        EXPECT_FALSE(fixture.meetingController->isPolling()) << "the calm notch";
    }
    NotchFixture fixture(-300);
    fixture.setCapture(true);
    fixture.coordinator->start();
    fixture.advance(1);
    MeetingController& meeting = *fixture.meetingController;
    ASSERT_EQ(fixture.coordinator->surface()->shown(), NotchSurfaceView::Shown::live);
    EXPECT_TRUE(meeting.isPolling()) << "the live band";
    const auto readsOver = [&](int seconds) {
        const int before = fixture.meetingEffects->outputReads();
        for (int second = 0; second < seconds; ++second) {
            fixture.advance(1);
        }
        return fixture.meetingEffects->outputReads() - before;
    };
    EXPECT_EQ(readsOver(12), 0) << "the band reads the devices again only for another app";

    fixture.controller().setSuppressed(true);
    EXPECT_FALSE(meeting.isPolling()) << "out of sight";
    const int beforeComingBack = fixture.meetingEffects->outputReads();
    fixture.controller().setSuppressed(false);
    EXPECT_TRUE(meeting.isPolling());
    EXPECT_EQ(fixture.meetingEffects->outputReads(), beforeComingBack + 1)
        << "back in sight: the aged reading renewed";
    EXPECT_EQ(readsOver(6), 0);

    const int beforeTheTab = fixture.meetingEffects->outputReads();
    fixture.controller().setTab(NotchTab::meeting);
    fixture.controller().setState(NotchState::expanded);
    fixture.advance(1);
    ASSERT_NE(fixture.coordinator->surface()->findChild<MeetingTabView*>(), nullptr);
    EXPECT_EQ(fixture.meetingEffects->outputReads(), beforeTheTab + 1) << "read as it opens";
    EXPECT_EQ(readsOver(10), 2) << "then once per reading's lifetime";

    fixture.controller().setTab(NotchTab::today);
    fixture.advance(1);
    EXPECT_FALSE(meeting.isPolling()) << "the Today tab shows no controls";
}

TEST(NotchSurfaceViewTest, WithoutAModelTheTabsSayTheCalendarIsUnavailable) {
    NotchFixture fixture;
    NotchCoordinator::Environment environment;
    environment.scheduler = &fixture.harness.scheduler;
    environment.now = [&] { return fixture.harness.now(); };
    environment.screens = &fixture.screens;
    environment.sessionEvents = fixture.session;
    environment.runsClock = false;
    NotchCoordinator coordinator(std::move(environment), {});
    coordinator.start();
    EXPECT_EQ(coordinator.controller().state(), NotchState::calm) << "no model: no meeting band";
    for (const NotchTab tab : {NotchTab::meeting, NotchTab::today}) {
        coordinator.controller().setTab(tab);
        coordinator.controller().setState(NotchState::expanded);
        ASSERT_NE(coordinator.surface()->tabView(), nullptr);
        EXPECT_EQ(coordinator.surface()->tabView()->objectName(),
                  QStringLiteral("calendarUnavailable"));
    }
    fixture.harness.advance(1);
    NotchPanel* panel = coordinator.controller().panel();
    panel->show();
    // The open notch kept its tab row, whose selection slides to the tab chosen: drawn at rest.
    for (OvAnimatedValue* animation : panel->findChildren<OvAnimatedValue*>()) {
        animation->setCurrentTime(animation->duration());
    }
    notchviewtest::savePicture(*panel, QStringLiteral("notch-surface-unavailable.png"));
}

// The open Today tab follows the clock and the calendar: its now marker and progress move
// with the seconds, and a meeting added to the calendar appears without closing the notch.
TEST(NotchSurfaceViewTest, TheOpenTodayTabFollowsTheClockAndTheCalendar) {
    NotchFixture fixture(1200, {QStringLiteral("awake")}, true);
    fixture.coordinator->start();
    fixture.controller().setTab(NotchTab::today);
    fixture.controller().setState(NotchState::expanded);
    const auto tab = [&] {
        return qobject_cast<TodayTabView*>(fixture.coordinator->surface()->tabView());
    };
    ASSERT_NE(tab(), nullptr);
    const QPointer<TodayTabView> opened = tab();
    const std::optional<double> before = tab()->dayStrip()->nowFraction();
    ASSERT_TRUE(before);
    EXPECT_EQ(tab()->dayStrip()->blocks().size(), 1);

    fixture.advance(600);
    ASSERT_EQ(tab(), opened.data()) << "the same tab, brought up to date";
    ASSERT_TRUE(tab()->dayStrip()->nowFraction());
    EXPECT_GT(*tab()->dayStrip()->nowFraction(), *before);

    QList<MeetingEvent> events = {
        ModelHarness::meeting(QStringLiteral("m1"), QStringLiteral("Tasarım incelemesi"),
                              reference + 1200, 1800,
                              QStringLiteral("https://meet.google.com/abc-defg-hij")),
        ModelHarness::meeting(QStringLiteral("m2"), QStringLiteral("Bütçe"), reference + 7200,
                              1800)};
    fixture.harness.provider->replaceEvents(events);
    // The store reads the calendar again on its change signal, within a few seconds.
    for (int second = 0; second < 10 && tab() != nullptr && tab()->dayStrip()->blocks().size() < 2;
         ++second) {
        fixture.advance(1);
    }
    ASSERT_NE(tab(), nullptr);
    EXPECT_EQ(tab()->dayStrip()->blocks().size(), 2) << "the added meeting is on the strip";
    EXPECT_EQ(tab(), opened.data());
}

TEST(NotchCoordinatorTest, TheNotchGoesCalmBeforeItOpensAWindow) {
    NotchFixture fixture(1200);
    NotchHostCallbacks application;
    application.onOpenForceDelete = [&] {
        fixture.opened.append({QStringLiteral("forcedelete"), fixture.state()});
    };
    application.onSendToForceDelete = [&](const QList<QUrl>& files) {
        fixture.opened.append(
            {QStringLiteral("forcedelete:") + files.first().fileName(), fixture.state()});
    };
    fixture.coordinator->connect(*fixture.harness.model, fixture.presence, application, 0,
                                 std::nullopt);
    fixture.coordinator->start();

    const auto openedFromTheExpandedNotch = [&](const std::function<void()>& open) {
        fixture.controller().setTab(NotchTab::meeting);
        fixture.controller().setState(NotchState::expanded);
        fixture.advance(1);
        open();
    };
    // The settings gear of the chrome row.
    openedFromTheExpandedNotch([&] {
        NotchSurfaceView* surface = fixture.coordinator->surface();
        ASSERT_NE(surface, nullptr);
        auto* chrome = surface->findChild<NotchChromeRow*>();
        ASSERT_NE(chrome, nullptr);
        chrome->settingsButton()->click();
    });
    // The meeting tab's camera pill (no camera in use).
    openedFromTheExpandedNotch([&] {
        auto* tab = fixture.coordinator->surface()->findChild<MeetingTabView*>();
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(tab->readinessPills().size(), 3);
        OvPill* camera = tab->readinessPills()[2];
        ASSERT_TRUE(camera->isButton());
        camera->click();
    });
    // The application's force-delete window, as modules open it.
    openedFromTheExpandedNotch([&] { fixture.hostCallbacks.onOpenForceDelete(); });
    openedFromTheExpandedNotch([&] {
        fixture.hostCallbacks.onSendToForceDelete({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
    });
    // Any other window of ours, through the one path.
    openedFromTheExpandedNotch([&] {
        fixture.coordinator->openWindow([&] {
            fixture.opened.append({QStringLiteral("other"), fixture.state()});
        });
    });

    const QList<std::pair<QString, NotchState>> expected{
        {QStringLiteral("settings"), NotchState::calm},
        {QStringLiteral("camera"), NotchState::calm},
        {QStringLiteral("forcedelete"), NotchState::calm},
        {QStringLiteral("forcedelete:a"), NotchState::calm},
        {QStringLiteral("other"), NotchState::calm},
    };
    EXPECT_EQ(fixture.opened, expected);
}

// A calm countdown of hours shows no seconds: the notch's clock sleeps until the shown minute
// turns instead of waking every second, and ticks by the second again once the notch expands.
TEST(NotchSurfaceViewTest, ACountdownOfHoursWakesTheClockOnlyWhenItsMinuteTurns) {
    NotchFixture fixture(2 * 3600 + 20, {QStringLiteral("awake")}, true);
    fixture.coordinator->start();
    NotchSurfaceView* surface = fixture.coordinator->surface();
    ASSERT_NE(surface, nullptr);
    const auto calmText = [&] { return calmCountdownText(*surface); };
    ASSERT_EQ(calmText(), QStringLiteral("2:00"));
    const Date started = surface->now();
    fixture.advance(5);
    EXPECT_EQ(surface->now(), started) << "no tick while the shown text stands";
    fixture.advance(16);
    EXPECT_EQ(calmText(), QStringLiteral("1:59"));
    EXPECT_GT(surface->now(), started) << "a tick when the minute turned";

    fixture.controller().setState(NotchState::expanded);
    fixture.advance(0);
    const Date expanded = surface->now();
    fixture.advance(1);
    EXPECT_GT(surface->now(), expanded) << "expanded, the clock ticks every second";
}

// While the notch is out of sight (the tray's panel is open) nothing shows its clock,
// which then wakes no more than once a minute; the notch that comes back shows the time at once.
TEST(NotchSurfaceViewTest, TheClockSleepsWhileTheNotchIsOutOfSight) {
    NotchFixture fixture(1200, {QStringLiteral("awake")}, true);
    fixture.coordinator->start();
    NotchSurfaceView* surface = fixture.coordinator->surface();
    ASSERT_NE(surface, nullptr);
    const auto calmText = [&] { return calmCountdownText(*surface); };
    ASSERT_EQ(calmText(), QStringLiteral("20:00"));

    fixture.coordinator->setSuppressed(true);
    // The tick already due may still come; none follows it by the second.
    fixture.advance(1);
    const Date hidden = surface->now();
    fixture.advance(30);
    EXPECT_EQ(surface->now(), hidden) << "no tick by the second while out of sight";

    fixture.coordinator->setSuppressed(false);
    EXPECT_EQ(calmText(), QStringLiteral("19:29")) << "up to date as it comes back";
    fixture.advance(1);
    EXPECT_EQ(calmText(), QStringLiteral("19:28")) << "and ticking by the second again";
}
