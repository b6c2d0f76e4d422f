#include "NotchKit/NotchController.h"

#include "NotchKit/NotchPanel.h"
#include "NotchKit/NotchRootView.h"
#include "NotchTestSupport.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/EventWatch.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/NotchTestHost.h"
#include "TestSupport/TestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::notchtest;
using orvel::testsupport::EventWatch;

namespace {

QWidget* plainContent(NotchController&) {
    return new QLabel(QStringLiteral("content"));
}

class NotchControllerTest : public ::testing::Test {
protected:
    UsageCapture usage;
    // No top bar: the panel hangs from the screen's top edge.
    testsupport::NotchTestHost host{
        {screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 0)}};
    ManualScheduler& scheduler = host.scheduler;
    InProcessScreenList& screens = host.screens;
    NotchController& controller = host.controller;

    QList<UsageEvent> events() { return usage.log().events(); }
};

TEST_F(NotchControllerTest, StartsCalmWithoutAPanel) {
    EXPECT_EQ(controller.presentation(), NotchPresentation::calm());
    EXPECT_FALSE(controller.isHovering());
    EXPECT_FALSE(controller.focusedSize().has_value());
    EXPECT_FALSE(controller.geometry().has_value());
    EXPECT_TRUE(controller.showsOnScreensWithoutNotch());
    EXPECT_TRUE(controller.showsHoverHandleWhenHovering());
    EXPECT_FALSE(controller.isSuppressed());
    EXPECT_EQ(controller.expandedSize(), QSizeF(1060, 320));
    EXPECT_EQ(controller.currentSize(), QSizeF(0, 0));
    EXPECT_EQ(controller.canvas(), QSizeF(1140, 360));
    EXPECT_FALSE(controller.isPanelOnScreen());
}

TEST_F(NotchControllerTest, ExpandingSendsOneOpenedEvent) {
    QSignalSpy changes(&controller, &NotchController::presentationChanged);
    controller.setState(NotchState::expanded);
    controller.setState(NotchState::expanded);
    EXPECT_EQ(events(), QList<UsageEvent>{UsageEvent::notchOpened});
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(NotchControllerTest, ATabChosenWhileCalmIsKeptForTheExpandedNotch) {
    controller.setTab(NotchTab::today);
    controller.setTab(NotchTab::today);
    EXPECT_EQ(controller.state(), NotchState::calm);
    EXPECT_EQ(controller.tab(), NotchTab::today);
    EXPECT_EQ(events(), QList<UsageEvent>{UsageEvent::notchTabToday});
    controller.setState(NotchState::expanded);
    EXPECT_EQ(controller.tab(), NotchTab::today);
}

TEST_F(NotchControllerTest, FocusingAModuleExpandsOntoItsPane) {
    controller.focus(QStringLiteral("clipboard"), QSizeF(1060, 300));
    EXPECT_EQ(controller.state(), NotchState::expanded);
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("clipboard"));
    EXPECT_TRUE(controller.acceptsKeyboard());
    EXPECT_EQ(events(), QList<UsageEvent>{UsageEvent::notchModuleFocused});

    usage.log().clear();
    controller.focus(QStringLiteral("clipboard"), QSizeF(800, 200));
    EXPECT_TRUE(events().isEmpty());
    EXPECT_EQ(controller.focusedSize(), QSizeF(800, 200));

    // A tab leaves the pane and its size; the notch stays expanded.
    controller.setTab(NotchTab::tools);
    EXPECT_EQ(controller.state(), NotchState::expanded);
    EXPECT_FALSE(controller.focusedModuleID().has_value());
    EXPECT_FALSE(controller.focusedSize().has_value());

    controller.focus(QStringLiteral("timer"), QSizeF(400, 200));
    controller.clearFocus();
    EXPECT_EQ(controller.state(), NotchState::expanded);
    EXPECT_EQ(controller.tab(), NotchTab::tools);
    EXPECT_FALSE(controller.focusedSize().has_value());

    controller.focus(QStringLiteral("timer"), QSizeF(400, 200));
    controller.close();
    EXPECT_EQ(controller.presentation().state, NotchState::calm);
    EXPECT_FALSE(controller.focusedModuleID().has_value());
    EXPECT_FALSE(controller.focusedSize().has_value());
}

TEST_F(NotchControllerTest, AmbientStatesNeverReplaceTheExpandedNotch) {
    const struct {
        NotchState from;
        NotchState ambient;
        NotchState to;
    } cases[] = {
        {NotchState::calm, NotchState::live, NotchState::live},
        {NotchState::hint, NotchState::activity, NotchState::activity},
        {NotchState::live, NotchState::calm, NotchState::calm},
        {NotchState::expanded, NotchState::live, NotchState::expanded},
        {NotchState::expanded, NotchState::calm, NotchState::expanded},
        {NotchState::calm, NotchState::expanded, NotchState::calm},
        {NotchState::hint, NotchState::expanded, NotchState::hint},
    };
    for (const auto& c : cases) {
        controller.setState(c.from);
        controller.setAmbientState(c.ambient);
        EXPECT_EQ(controller.state(), c.to)
            << static_cast<int>(c.from) << " → " << static_cast<int>(c.ambient);
    }
}

TEST_F(NotchControllerTest, ATimedEventReturnsToCalmUnlessTheStateMoved) {
    controller.setState(NotchState::expanded);
    controller.present({QStringLiteral("awake.started"), NotchPriority::system, 3.0});
    EXPECT_EQ(controller.state(), NotchState::hint);
    scheduler.advance(2.9);
    EXPECT_EQ(controller.state(), NotchState::hint);
    scheduler.advance(0.1);
    EXPECT_EQ(controller.state(), NotchState::calm);

    // A second event restarts the timing with its own duration.
    controller.present({QStringLiteral("a"), NotchPriority::system, 3.0});
    scheduler.advance(2);
    controller.present({QStringLiteral("b"), NotchPriority::system, 5.0});
    scheduler.advance(4);
    EXPECT_EQ(controller.state(), NotchState::hint);
    scheduler.advance(1);
    EXPECT_EQ(controller.state(), NotchState::calm);

    // Moved away from the hint: the timer changes nothing.
    controller.present({QStringLiteral("c"), NotchPriority::system, 3.0});
    controller.setAmbientState(NotchState::live);
    scheduler.advance(5);
    EXPECT_EQ(controller.state(), NotchState::live);
}

TEST_F(NotchControllerTest, AnUntimedEventStaysUntilDismissed) {
    controller.present(
        {QStringLiteral("capture.done"), NotchPriority::userInitiated, std::nullopt});
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    scheduler.advance(3600);
    EXPECT_EQ(controller.state(), NotchState::hint);
    controller.dismissEvent();
    EXPECT_EQ(controller.state(), NotchState::calm);

    controller.present({QStringLiteral("x"), NotchPriority::ambient, 2.0});
    controller.setState(NotchState::live);
    controller.dismissEvent();
    EXPECT_EQ(controller.state(), NotchState::live);
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(NotchControllerTest, TheHoverHandleShowsOnlyOnTheHoveredCalmNotch) {
    QSignalSpy hovering(&controller, &NotchController::hoveringChanged);
    controller.hoverChanged(true);
    controller.hoverChanged(true);
    EXPECT_EQ(hovering.size(), 1);
    EXPECT_TRUE(controller.showsHoverHandle());
    for (const NotchState state :
         {NotchState::hint, NotchState::live, NotchState::activity, NotchState::expanded}) {
        controller.setState(state);
        EXPECT_FALSE(controller.showsHoverHandle());
    }
    controller.setState(NotchState::calm);
    controller.setShowsHoverHandleWhenHovering(false);
    EXPECT_FALSE(controller.showsHoverHandle());
}

TEST_F(NotchControllerTest, CalmContentChangesOnlyThatField) {
    QSignalSpy changes(&controller, &NotchController::presentationChanged);
    controller.setCalmContent(true);
    controller.setCalmContent(true);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(controller.presentation().hasCalmContent);
    EXPECT_EQ(controller.state(), NotchState::calm);
}

// A drawn notch hangs below what a desktop's top bar reserves at the top of the screen, so the
// bar (GNOME's, with its clock at the centre) stays in sight; a housing is at the very top of its
// screen, and the panel covers the menu bar around it.
TEST_F(NotchControllerTest, ADrawnNotchHangsBelowTheTopBarAndAHousingFromTheScreensEdge) {
    struct Case {
        const char* name;
        ScreenReport screen;
        QRect calmPanel;
    };
    ScreenReport noWorkArea = screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 0);
    noWorkArea.availableGeometry = QRect();
    const Case cases[] = {
        {"no top bar", screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 0),
         QRect(720 - 95, 0, 190, 30)},
        {"GNOME's top bar", screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, 900), 32),
         QRect(720 - 95, 32, 190, 32)},
        {"a second screen's top bar",
         screenReport(QStringLiteral("DP-2"), QRect(1440, 100, 1440, 900), 32),
         QRect(1440 + 720 - 95, 132, 190, 32)},
        {"no work area known", noWorkArea, QRect(720 - 95, 0, 190, 30)},
        {"a housing", notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37),
         QRect(655, 0, 185, 37)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        screens.setScreens({each.screen}, 0);
        controller.install(plainContent);
        ASSERT_NE(controller.panel(), nullptr);
        EXPECT_EQ(controller.panel()->geometry(), each.calmPanel);
        // Opened, it grows down from the same top edge, about the same centre.
        controller.setState(NotchState::expanded);
        EXPECT_EQ(controller.panel()->geometry().top(), each.calmPanel.top());
        EXPECT_NEAR(controller.panel()->geometry().center().x(), each.calmPanel.center().x(), 1);
        controller.setState(NotchState::calm);
        controller.remove();
    }
}

// A compositor that places every window where it chooses (Weston does) leaves the notch away
// from the top centre: the log says so once, not at every frame or every new panel.
TEST_F(NotchControllerTest, APanelTheCompositorPutsElsewhereIsToldOnce) {
    testsupport::LogCapture log;
    const QString told = QStringLiteral("oturum: notch — ");
    controller.install(plainContent);
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->windowHandle(), nullptr);
    // Growing and shrinking in place is no news.
    controller.setState(NotchState::expanded);
    controller.setState(NotchState::calm);
    controller.surfaceSettled();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(told), 0);

    panel->windowHandle()->setPosition(32, 32);
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.count(told) == 1; }));
    EXPECT_TRUE(log.messages().filter(told).value(0).contains(QStringLiteral("625,0")))
        << log.messages().filter(told).join(QLatin1Char('\n')).toStdString();
    panel->windowHandle()->setPosition(40, 40);
    controller.install(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    controller.panel()->windowHandle()->setPosition(32, 32);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(told), 1);
}

TEST_F(NotchControllerTest, InstallHangsThePanelFromTheTopCentreOfTheHost) {
    controller.install(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.isPanelOnScreen());
    EXPECT_EQ(controller.expandedSize(), QSizeF(1060, 320));
    // Calm, the panel is only the calm notch, no wider; hovered, the margin below it where the
    // handle hangs too, when the handle is shown at all.
    EXPECT_EQ(controller.panel()->geometry(), QRect(720 - 95, 0, 190, 30));
    QList<QRect> seenByTheHandle;
    QObject::connect(&controller, &NotchController::hoveringChanged, controller.panel(),
                     [&] { seenByTheHandle.append(controller.panel()->geometry()); });
    controller.hoverChanged(true);
    EXPECT_EQ(seenByTheHandle, QList<QRect>{QRect(720 - 95, 0, 190, 30 + 40)});
    controller.setShowsHoverHandleWhenHovering(false);
    EXPECT_EQ(controller.panel()->geometry(), QRect(720 - 95, 0, 190, 30));
    controller.setShowsHoverHandleWhenHovering(true);
    controller.hoverChanged(false);
    EXPECT_EQ(controller.panel()->geometry(), QRect(720 - 95, 0, 190, 30));
    EXPECT_EQ(controller.currentSize(), QSizeF(190, 30));
    EXPECT_TRUE(controller.panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(controller.panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller.panel()->testAttribute(Qt::WA_TranslucentBackground));
    // The panel takes the pointer only around the calm pill (its flare reaches past the window).
    const QRectF shape = controller.panel()->interactionPath().boundingRect();
    EXPECT_EQ(shape, QRectF(-8, 0, 190 + 16, 30));

    // A new install replaces the panel.
    QPointer<NotchPanel> first = controller.panel();
    controller.screensChanged(plainContent);
    EXPECT_NE(controller.panel(), first.data());
    EXPECT_FALSE(first->isVisible());
    controller.remove();
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isPanelOnScreen());
}

TEST_F(NotchControllerTest, TheInteractionShapeFollowsThePresentation) {
    controller.install(plainContent);
    controller.setState(NotchState::expanded);
    EXPECT_EQ(controller.panel()->interactionPath().boundingRect(),
              QRectF(40 - 8, 0, 1060 + 16, 266));
}

// The panel's window takes the pointer where the notch is in each size the window has: the input
// region is set again as the window is resized, before the notch moves, and a path kept from the
// window's size before would stand where the notch stood in the smaller window (at the left of
// the canvas), leaving the open notch's tabs to the window beneath until the next change.
TEST_F(NotchControllerTest, ThePanelTakesThePointerAroundTheNotchInEachOfItsSizes) {
    controller.install(plainContent);
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    struct Resized {
        QSize panel;
        QRectF taken;
    };
    QList<Resized> resized;
    const EventWatch watch(panel, QEvent::Resize, [&](QEvent*) {
        resized.append({panel->size(), panel->interactionPath().boundingRect()});
    });
    struct Step {
        const char* name;
        std::function<void()> act;
        QSize panel;
        QSizeF notch;
    };
    const QList<Step> steps = {
        {"opened: the canvas",
         [&] { controller.setState(NotchState::expanded); },
         {1140, 360},
         {1060, 266}},
        {"closed, at rest: the calm notch",
         [&] {
             controller.setState(NotchState::calm);
             controller.surfaceSettled();
         },
         {190, 30},
         {190, 30}},
        {"hovered: room for the handle",
         [&] { controller.hoverChanged(true); },
         {190, 70},
         {190, 30}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        resized.clear();
        step.act();
        ASSERT_FALSE(resized.isEmpty());
        for (const Resized& each : resized) {
            EXPECT_DOUBLE_EQ(each.taken.center().x(), each.panel.width() / 2.0);
        }
        EXPECT_EQ(resized.constLast().panel, step.panel);
        // The upper corners' flare reaches 8 points past the notch on each side.
        EXPECT_EQ(resized.constLast().taken.size(),
                  QSizeF(step.notch.width() + 16, step.notch.height()));
    }
}

// Without a compositing manager the panel shows only what it takes as drawn. The application
// wraps the notch view in a surface of its own, so the panel finds it inside its content; the
// region follows the frames of the animation, not only its ends.
TEST_F(NotchControllerTest, TheDrawnRegionFollowsTheNotchViewInsideTheContent) {
    controller.install([this](NotchController& owner) {
        auto* surface = new QWidget;
        auto* root = new NotchRootView(owner, scheduler, nullptr, surface);
        root->resize(owner.canvas().toSize());
        return surface;
    });
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return panel->drawnRegion().boundingRect() == QRect(570 - 95, 0, 190, 30);
    })) << "calm: "
        << panel->drawnRegion().boundingRect().width();

    controller.setState(NotchState::expanded);
    scheduler.advance(0.08);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const QRect drawn = panel->drawnRegion().boundingRect();
        return drawn.width() > 190 && drawn.width() < 1060;
    })) << "moving: "
        << panel->drawnRegion().boundingRect().width();
    scheduler.advance(0.3);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return panel->drawnRegion().boundingRect() == QRect(40, 0, 1060, 266);
    })) << "expanded: "
        << panel->drawnRegion().boundingRect().width();

    // A content without a notch view draws nothing known: the panel is left whole.
    controller.screensChanged(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.panel()->drawnRegion().isEmpty());
}

// The panel's image is as large as its window: resting collapsed (calm or a band), the window is
// cut down to the notch. It grows before the notch moves (to the canvas for the expanded notch,
// only to the larger of the two for a collapsed notch that widens or narrows), and shrinks only
// once the notch view's surface has come back to rest, so no frame of an animation falls outside
// it.
TEST_F(NotchControllerTest, ThePanelRestsAtTheCollapsedNotchAndGrowsBeforeTheNotchMoves) {
    // The notch view is the whole content, as large as the panel.
    controller.install([this](NotchController& owner) -> QWidget* {
        return new NotchRootView(owner, scheduler, nullptr, nullptr);
    });
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    auto* root = panel->findChild<NotchRootView*>();
    ASSERT_NE(root, nullptr);
    // Resting calm, the panel is the calm notch, and nothing beside it.
    const QRect calm(720 - 95, 0, 190, 30);
    const QRect full(150, 0, 1140, 360);
    const QRect hint(720 - 250, 0, 500, 46);
    EXPECT_EQ(panel->geometry(), calm);
    const auto drawnWithinThePanel = [&]() -> ::testing::AssertionResult {
        const QRect drawn =
            root->notchRect().translated(root->mapTo(panel, QPoint(0, 0))).toAlignedRect();
        if (panel->rect().contains(drawn)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "drawn at " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "×"
               << drawn.height() << " in a panel " << panel->width() << "×" << panel->height()
               << "; the view at " << root->x() << "," << root->y() << " " << root->width() << "×"
               << root->height();
    };

    // Whoever follows the presentation finds the panel grown already.
    QList<QRect> seenByObservers;
    QObject::connect(&controller, &NotchController::presentationChanged, panel,
                     [&] { seenByObservers.append(panel->geometry()); });
    struct Case {
        NotchState state;
        QRect grown;
    };
    const Case cases[] = {{NotchState::expanded, full}, {NotchState::hint, hint}};
    for (const auto& [state, grown] : cases) {
        SCOPED_TRACE(int(state));
        seenByObservers.clear();
        controller.setState(state);
        EXPECT_EQ(seenByObservers, QList<QRect>{grown});
        scheduler.advance(0.1);
        EXPECT_TRUE(drawnWithinThePanel());
        scheduler.advance(0.2);
        EXPECT_EQ(panel->geometry(), grown) << "the surface rests";

        controller.setState(NotchState::calm);
        scheduler.advance(0.1);
        EXPECT_EQ(panel->geometry(), grown) << "still shrinking";
        EXPECT_TRUE(root->isAnimating());
        EXPECT_TRUE(drawnWithinThePanel());
        scheduler.advance(0.3);
        EXPECT_FALSE(root->isAnimating());
        EXPECT_EQ(panel->geometry(), calm);
        // The pointer is still taken around the calm notch alone.
        EXPECT_EQ(panel->interactionPath().boundingRect(), QRectF(-8, 0, 190 + 16, 30));
    }

    // Calm content widens the calm notch: the panel grows to the wider notch before it moves,
    // and rests there, still centred on the screen; narrowed again, it shrinks once the notch
    // has come to rest.
    const QRect wide(720 - 169, 0, 190 + 148, 30);
    seenByObservers.clear();
    controller.setCalmContent(true);
    EXPECT_EQ(seenByObservers, QList<QRect>{wide});
    scheduler.advance(0.3);
    EXPECT_FALSE(root->isAnimating());
    EXPECT_EQ(root->drawnSize().width(), 190 + 148);
    EXPECT_EQ(panel->geometry(), wide);
    controller.setCalmContent(false);
    scheduler.advance(0.1);
    EXPECT_EQ(panel->geometry(), wide) << "still narrowing";
    EXPECT_TRUE(drawnWithinThePanel());
    scheduler.advance(0.3);
    EXPECT_EQ(panel->geometry(), calm);

    // A new panel made while expanded starts at its full size.
    controller.setState(NotchState::expanded);
    controller.screensChanged(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_EQ(controller.panel()->geometry(), full);
}

// The window system moves and sizes the window when it answers the panel's request, which on X11
// passes through the window manager, late on a busy machine; the panel's content is laid out for
// the new place at once. A panel that moves and shrinks keeps its window's cut until the window
// system reports the window so (the notch stays shown where it stood, rather than drawn at the
// corner of the larger window); one that grows, or grows downwards alone, does not wait. (The
// offscreen window system's report waits here in the event queue.)
TEST_F(NotchControllerTest, APanelThatMovesAndShrinksAwaitsTheWindowManager) {
    controller.install([this](NotchController& owner) -> QWidget* {
        return new NotchRootView(owner, scheduler, nullptr, nullptr);
    });
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isAwaitingWindowManager());

    controller.setState(NotchState::expanded);
    ASSERT_EQ(panel->geometry(), QRect(150, 0, 1140, 360));
    EXPECT_FALSE(panel->isAwaitingWindowManager()) << "growing";
    QCoreApplication::processEvents();
    scheduler.advance(0.4);
    // Back to the collapsed notch at rest.
    controller.setState(NotchState::calm);
    scheduler.advance(0.4);
    ASSERT_EQ(panel->geometry(), QRect(720 - 95, 0, 190, 30));
    EXPECT_TRUE(panel->isAwaitingWindowManager()) << "before the window shrank";
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isAwaitingWindowManager()) << "once it shrank";

    // The hover handle's margin below the notch, and back.
    controller.setShowsHoverHandleWhenHovering(true);
    controller.hoverChanged(true);
    ASSERT_EQ(panel->geometry().height(), 30 + 40);
    QCoreApplication::processEvents();
    controller.hoverChanged(false);
    ASSERT_EQ(panel->geometry().height(), 30);
    EXPECT_FALSE(panel->isAwaitingWindowManager()) << "shrinking in place";
}

TEST_F(NotchControllerTest, ASuppressedInstallWaitsHidden) {
    controller.setSuppressed(true);
    controller.install(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isPanelOnScreen());
    controller.setSuppressed(false);
    EXPECT_TRUE(controller.isPanelOnScreen());
    controller.setSuppressed(true);
    EXPECT_FALSE(controller.isPanelOnScreen());
}

TEST_F(NotchControllerTest, WithoutAHousingAndWithoutPillsNothingIsInstalled) {
    controller.setShowsOnScreensWithoutNotch(false);
    testsupport::LogCapture log;
    controller.install(plainContent);
    EXPECT_EQ(controller.panel(), nullptr);
    ASSERT_TRUE(controller.geometry().has_value());
    EXPECT_EQ(controller.currentSize(), QSizeF(190, 30));
    EXPECT_EQ(log.count(QStringLiteral("notch yok ve notch'suz ekranlarda gösterim kapalı")), 1);
}

TEST_F(NotchControllerTest, WithoutAnyScreenNothingIsInstalledAndTheGeometryStays) {
    controller.install(plainContent);
    const std::optional<NotchGeometry> before = controller.geometry();
    screens.setScreens({}, std::nullopt);
    controller.install(plainContent);
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_EQ(controller.geometry(), before);
}

TEST_F(NotchControllerTest, ANotchedHostIsMeasuredAndCentredOnItsHousing) {
    screens.setScreens({screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 0),
                        notchedReport(QRect(1920, 0, 1512, 982), 32, 1920 + 655, 1920 + 840, 37)},
                       0);
    controller.install(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.geometry()->hasNotch);
    EXPECT_EQ(controller.panel()->geometry(), QRect(1920 + 655, 0, 185, 37));
    EXPECT_EQ(controller.currentSize(), QSizeF(185, 37));
}

// A module's pane wider than a small screen's canvas would reach past the panel's edges and be
// cut off: the size is kept within the expanded size the panel was made for.
TEST_F(NotchControllerTest, AFocusedSizeStaysWithinTheCanvas) {
    screens.setScreens({screenReport(QStringLiteral("DSI-1"), QRect(0, 0, 800, 600), 0)}, 0);
    controller.install(plainContent);
    ASSERT_NE(controller.panel(), nullptr);
    controller.focus(QStringLiteral("clipboard"), QSizeF(1060, 500));
    const QRect panel = controller.panel()->geometry();
    EXPECT_EQ(panel, QRect(0, 0, 800, 360));
    EXPECT_EQ(controller.focusedSize(), QSizeF(720, 320));
    EXPECT_LE(controller.currentSize().width(), panel.width() - 80);
    EXPECT_LE(controller.currentSize().height(), panel.height() - 40);
    EXPECT_EQ(controller.canvas(), QSizeF(panel.size()));
    controller.focus(QStringLiteral("clipboard"), QSizeF(-5, qQNaN()));
    EXPECT_EQ(controller.focusedSize(), QSizeF(0, 0));
}

TEST_F(NotchControllerTest, OnlyAFocusedPaneTakesTheKeyboard) {
    controller.install(plainContent);
    NotchPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->acceptsKeyboard());
    controller.focus(QStringLiteral("clipboard"), QSizeF(600, 200));
    EXPECT_TRUE(panel->acceptsKeyboard());
    EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->isVisible()) << "taking the keyboard must not hide the panel";
    controller.clearFocus();
    EXPECT_FALSE(panel->acceptsKeyboard());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // An install while focused makes the new panel take the keyboard.
    controller.focus(QStringLiteral("clipboard"), QSizeF(600, 200));
    controller.install(plainContent);
    EXPECT_TRUE(controller.panel()->acceptsKeyboard());
}

TEST_F(NotchControllerTest, RemoveCancelsTheEventTimer) {
    controller.install(plainContent);
    controller.present({QStringLiteral("a"), NotchPriority::system, 3.0});
    controller.remove();
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    scheduler.advance(5);
    EXPECT_EQ(controller.state(), NotchState::hint);
}

} // namespace

// The expanded notch's band row grows the notch on every tab (never a module's pane), the panel
// with it, and the outline the panel takes the pointer in; never past the screen's bottom edge.
TEST_F(NotchControllerTest, TheBandRowGrowsTheExpandedNotchWithinTheScreen) {
    struct Case {
        const char* name;
        int screenHeight;
        int requested;
        double allowance;
    };
    const Case cases[] = {
        {"room to spare", 900, 120, 120},
        {"exactly the room there is", 480, 120, 120},
        {"a short screen takes what fits", 400, 120, 40},
        {"a screen no taller than the notch takes none", 340, 120, 0},
        {"no row", 900, 0, 0},
        {"a negative height counts as none", 900, -30, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        screens.setScreens(
            {screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1440, each.screenHeight), 0)}, 0);
        controller.install(plainContent);
        NotchPanel* panel = controller.panel();
        ASSERT_NE(panel, nullptr);
        QSignalSpy grew(&controller, &NotchController::bandRowHeightChanged);
        controller.setTab(NotchTab::tools);
        controller.setState(NotchState::expanded);
        controller.setBandRowHeight(each.requested);
        EXPECT_EQ(controller.bandRowHeight(), std::max(each.requested, 0));
        EXPECT_EQ(grew.size(), each.requested > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(controller.bandRowAllowance(), each.allowance);
        EXPECT_EQ(controller.currentSize(), QSizeF(1060, 320 + each.allowance));
        EXPECT_EQ(panel->geometry(), QRect(150, 0, 1140, static_cast<int>(360 + each.allowance)));
        EXPECT_LE(panel->geometry().bottom() + 1, std::max(each.screenHeight, 360));
        EXPECT_EQ(panel->interactionPath().boundingRect(),
                  QRectF(40 - 8, 0, 1060 + 16, 320 + each.allowance));
        // Every tab grows by the same; a module's own pane and the bands do not.
        controller.setTab(NotchTab::meeting);
        EXPECT_EQ(controller.currentSize(), QSizeF(1060, 266 + each.allowance));
        controller.focus(QStringLiteral("shelf"), QSizeF(600, 200));
        EXPECT_EQ(controller.currentSize(), QSizeF(600, 200));
        controller.setState(NotchState::calm);
        EXPECT_EQ(controller.currentSize(), QSizeF(190, 30));
        // The row gone, the panel is back to its first size.
        controller.setBandRowHeight(0);
        EXPECT_EQ(panel->geometry(), QRect(150, 0, 1140, 360));
        controller.remove();
    }
}
