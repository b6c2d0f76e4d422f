/*
 * Drives a WindowModule against in-process accessibility, window frames and a screen list, so that
 * placing, remembering and failing can be checked without a desktop. The tests share those objects
 * with the module: changing the front window or the trust changes what the module finds at its
 * next call, and the recorded requests and frames show what it did. Time moves by hand through the
 * scheduler, which is how the expiry of a failure event is tested. Where a NotchController takes
 * part, the module has to follow it before the notch opens, because the window to move is picked
 * up on the way from calm to expanded.
 */
#include "NotchModules/Window/WindowFocusedView.h"
#include "NotchModules/Window/WindowModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Components/Controls.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Collects the reported events for a test to compare. Both methods take the lock, so a report may
// come from another thread, and events() hands out a copy that stays valid once the lock is
// released.
class RecordedUsage final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        const QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    QList<UsageEvent> events() {
        const QMutexLocker lock(&m_mutex);
        return m_events;
    }

private:
    QMutex m_mutex;
    QList<UsageEvent> m_events;
};

// One 1440 by 900 screen whose top 25 pixels are not available. Placed windows therefore start at
// y = 25 and have 875 pixels of height to share, and a half is 720 wide.
ScreenReport laptop() {
    ScreenReport report;
    report.name = u"eDP-1"_s;
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = QRect(0, 25, 1440, 875);
    return report;
}

// The module works on the scheduler, accessibility, windows and screens beside it, so they are
// declared before it: members are built in that order and destroyed in reverse, which keeps them
// alive as long as the module.
class WindowModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reporter is global to the process, so TearDown takes it out again. Otherwise a later
        // test would go on reporting into this fixture's recorder.
        Usage::setReporter(usage);
        // Window 7 starts away from the zones' edges and at none of their sizes, so a frame that
        // matches a zone can only come from a placement.
        windows.setWindow(7, {QRect(100, 100, 400, 300)});
        windows.setFrontWindow(7);
    }
    void TearDown() override { Usage::setReporter(nullptr); }

    std::shared_ptr<RecordedUsage> usage = std::make_shared<RecordedUsage>();
    ManualScheduler scheduler;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens{{laptop()}, 0};
    int settingsOpened = 0;
    WindowModule module{scheduler, WindowMover(accessibility, windows, screens),
                        [this] { return accessibility.isTrusted(); }, [this] { ++settingsOpened; }};
};

// What pendingEvent() holds after a failed placement. The 4.0 is in seconds: the event is still
// pending after 3.9 of them and gone after 4.1.
const NotchEvent failed{u"window.failed"_s, NotchPriority::userInitiated, 4.0};

// The pane drawn over the notch's black, written for a person to look at.
void render(QWidget& view, QSizeF size, const QString& name) {
    view.resize(size.toSize());
    view.show();
    // The rows settle once the layout has heard of the new width.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Twice the pixels with a ratio of 2 keeps the painter in the widget's own coordinates: a 1060
    // by 140 pane becomes a sharp 2120 by 280 image.
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground leaves the view's own background out, so the black
    // fill shows through where the pane paints nothing.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/window-renders");
    // QImage::save does not create folders, so the path has to exist before it is called.
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

TEST_F(WindowModuleTest, IdentityAndTile) {
    EXPECT_EQ(module.id(), u"window"_s);
    EXPECT_EQ(module.displayName(), u"Pencere yerleşimi"_s);
    // A new module is switched on but does not snap on drag until that is asked for.
    EXPECT_TRUE(module.isEnabled());
    EXPECT_FALSE(module.snapsOnDrag());
    const NotchToolDescriptor tile = *module.toolDescriptor();
    EXPECT_EQ(tile.title, u"Pencere yerleşimi"_s);
    EXPECT_EQ(tile.systemImage, u"rectangle.split.2x1"_s);
    EXPECT_EQ(tile.tint, NotchToolTint::neutral);
    EXPECT_EQ(tile.order, 70);
    EXPECT_FALSE(module.opensOwnWindow());
}

// Both cases run on the same module, so the meta text, the size and the pane have to follow the
// trust at the time of the call and not the one at construction. The untrusted pane is 100 taller,
// 240 against 140, and is the one that carries the banner.
TEST_F(WindowModuleTest, TrustDecidesTheMetaTheSizeAndThePane) {
    struct Case {
        bool trusted;
        QString meta;
        double height;
    };
    for (const Case& each : {Case{true, u"Altı bölge · kısayolla"_s, 140},
                             Case{false, u"X11 oturumu gerekiyor"_s, 240}}) {
        accessibility.setTrusted(each.trusted);
        EXPECT_EQ(module.toolMeta(), each.meta);
        EXPECT_EQ(module.focusedSize(), QSizeF(1060, each.height));

        // A new controller for each case, so the expanded state comes from this activateTool() and
        // is not left over from the case before.
        NotchController controller(scheduler, screens);
        module.activateTool(controller);
        EXPECT_EQ(controller.state(), NotchState::expanded);
        EXPECT_EQ(controller.focusedModuleID(), u"window"_s);
        EXPECT_EQ(controller.focusedSize(), QSizeF(1060, each.height));

        // With no parent given the caller owns the pane, hence the unique_ptr.
        std::unique_ptr<QWidget> pane(module.focusedView(nullptr));
        auto* view = qobject_cast<WindowFocusedView*>(pane.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->banner() != nullptr, !each.trusted);
        ASSERT_EQ(view->tiles().size(), 6);
        for (OvComponent* tile : view->tiles()) {
            EXPECT_EQ(tile->isEnabled(), each.trusted);
        }
        // Rendering also gives the view its width and settles the layout, so it has to come before
        // columns() is read.
        render(*view, *module.focusedSize(),
               each.trusted ? u"window-pane-trusted"_s : u"window-pane-untrusted"_s);
        EXPECT_EQ(view->columns(), 6) << "all six share one row at the pane's width";
        if (!each.trusted) {
            const QList<OvPill*> pills = view->banner()->findChildren<OvPill*>();
            ASSERT_EQ(pills.size(), 1);
            EXPECT_EQ(pills.first()->title(), u"Ayarları aç"_s);
            pills.first()->click();
            // The count is exactly 1 because the button exists in the untrusted case alone, and
            // that case runs once.
            EXPECT_EQ(settingsOpened, 1);
        }
    }
}

// The accessibility starts out trusted, so here it is the Wayland windows handed to the mover that
// bring up the banner and the taller pane. Unlike the missing trust in the fixture's test, this
// leaves the tiles enabled.
TEST(WindowModuleTrust, WhereWaylandWindowsCannotBeMovedThePaneSaysSoAndKeepsItsTiles) {
    ManualScheduler scheduler;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens{{laptop()}, 0};
    UnplaceableWaylandWindows wayland;
    WindowModule module(scheduler, WindowMover(accessibility, windows, screens, &wayland));
    EXPECT_EQ(module.focusedSize()->height(), WindowModule::untrustedPaneHeight);

    std::unique_ptr<QWidget> pane(module.focusedView(nullptr));
    auto* view = qobject_cast<WindowFocusedView*>(pane.get());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->banner(), nullptr);
    QStringList notes;
    for (const NotchText* text : view->banner()->findChildren<NotchText*>()) {
        notes.append(text->text());
    }
    // Comparing the whole list also proves that the banner holds this one text and no other.
    EXPECT_EQ(notes, QStringList{message(WindowPlacementFailure::waylandWindow)});
    EXPECT_TRUE(view->banner()->findChildren<OvPill*>().isEmpty()) << "no setting changes it";
    // X11 windows are still placed.
    for (OvComponent* tile : view->tiles()) {
        EXPECT_TRUE(tile->isEnabled());
    }
    render(*view, *module.focusedSize(), u"window-pane-wayland"_s);
}

// No trust callback is passed, so the answer comes from the accessibility the mover was built
// with. Switching it after construction, in both directions, shows that the answer is not cached.
TEST(WindowModuleTrust, WithoutACheckOfItsOwnItAsksTheMoversDesktop) {
    ManualScheduler scheduler;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens{{laptop()}, 0};
    const WindowModule module(scheduler, WindowMover(accessibility, windows, screens));
    accessibility.setTrusted(false);
    EXPECT_EQ(module.focusedSize()->height(), WindowModule::untrustedPaneHeight);
    accessibility.setTrusted(true);
    EXPECT_EQ(module.focusedSize()->height(), WindowModule::trustedPaneHeight);
}

TEST_F(WindowModuleTest, ANarrowPaneWrapsTheTiles) {
    std::unique_ptr<QWidget> pane(module.focusedView(nullptr));
    auto& view = *qobject_cast<WindowFocusedView*>(pane.get());
    render(view, QSizeF(500, 240), u"window-pane-narrow"_s);
    // Three columns put tiles 0 to 2 in the first row, so tile 3 opens the second one under tile
    // 0.
    EXPECT_EQ(view.columns(), 3);
    // The second row lies below the first, clear of it.
    const QRect first = view.tiles()[0]->geometry();
    const QRect fourth = view.tiles()[3]->geometry();
    EXPECT_EQ(fourth.left(), first.left());
    // QRect::bottom() is top + height - 1. With a first tile at top 0 and 84 high, bottom() is 83
    // and the fourth must start at 95 or lower, which leaves at least 11 free pixels between the
    // rows.
    EXPECT_GE(fourth.top(), first.bottom() + 12);
    EXPECT_EQ(fourth.height(), 84);
}

// Switching the module off does not stop place(), which the shortcuts rely on.
TEST_F(WindowModuleTest, PlacingSucceedsEvenWhileSwitchedOff) {
    module.setEnabled(false);
    EXPECT_TRUE(module.place(WindowZone::left));
    // The left half of the available area: 1440 / 2 = 720 wide, starting below the 25 pixel strip
    // and 875 high.
    EXPECT_EQ(windows.frame(7), QRect(0, 25, 720, 875));
    EXPECT_EQ(usage->events(), QList<UsageEvent>{UsageEvent::windowTiled});
    EXPECT_EQ(module.lastFailure(), std::nullopt);
    EXPECT_EQ(module.pendingEvent(), std::nullopt);
}

TEST_F(WindowModuleTest, AFailureIsKeptAndAnnouncedForFourSeconds) {
    // With no window in front and none remembered, the mover has nothing to place.
    windows.setFrontWindow(std::nullopt);
    EXPECT_FALSE(module.place(WindowZone::full));
    EXPECT_EQ(module.lastFailure(), WindowPlacementFailure::noFocusedWindow);
    EXPECT_EQ(module.pendingEvent(), failed);
    EXPECT_TRUE(usage->events().isEmpty());

    std::unique_ptr<QWidget> band(module.eventView(nullptr));
    QStringList shown;
    for (NotchText* text : band->findChildren<NotchText*>()) {
        shown << text->text();
    }
    EXPECT_EQ(shown, QStringList{u"Öndeki uygulamanın taşınabilir bir penceresi yok."_s});
    render(*band, QSizeF(420, 36), u"window-event-failed"_s);

    // The two steps lie on either side of the four seconds: 3.9 is too early, 3.9 + 0.2 = 4.1 is
    // past it. Only the event expires; the failure itself stays until a placement succeeds.
    scheduler.advance(3.9);
    EXPECT_EQ(module.pendingEvent(), failed);
    scheduler.advance(0.2);
    EXPECT_EQ(module.pendingEvent(), std::nullopt);
    EXPECT_EQ(module.lastFailure(), WindowPlacementFailure::noFocusedWindow) << "kept";
}

// The failure and its event have separate lives. A success one second in clears lastFailure() at
// once, while the event waits for its timer, so a band built in between has to cope with having no
// failure to describe and shows an empty text.
TEST_F(WindowModuleTest, ASuccessClearsTheFailureWhileItsBandStillShows) {
    windows.setFrontWindow(std::nullopt);
    module.place(WindowZone::left);
    windows.setFrontWindow(7);
    scheduler.advance(1);
    EXPECT_TRUE(module.place(WindowZone::left));
    EXPECT_EQ(module.lastFailure(), std::nullopt);
    EXPECT_EQ(module.pendingEvent(), failed);
    std::unique_ptr<QWidget> band(module.eventView(nullptr));
    const QList<NotchText*> texts = band->findChildren<NotchText*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first()->text().isEmpty());
}

TEST_F(WindowModuleTest, EachFailureClearsWhateverIsPendingWhenItsTimeIsUp) {
    // Without trust a placement fails even though window 7 is in front.
    accessibility.setTrusted(false);
    QSignalSpy changes(&module, &NotchModule::changed);
    module.place(WindowZone::left);
    scheduler.advance(2);
    const qsizetype before = changes.count();
    module.place(WindowZone::left);
    EXPECT_GT(changes.count(), before) << "a repeated failure is shown anew";
    // The first failure came at 0 and the second at 2, and now it is 4. The timer of the first
    // clears the event although the second would have run until 6: a repeat does not put off the
    // earlier deadline.
    scheduler.advance(2);
    EXPECT_EQ(module.pendingEvent(), std::nullopt) << "four seconds after the first failure";
}

// The pane closes on failure as well, so the click handler must not tie the closing to the result.
// The reason for the failure can still be read from lastFailure() afterwards.
TEST_F(WindowModuleTest, ATilePlacesTheWindowAndClosesThePaneWhateverTheOutcome) {
    int closed = 0;
    module.setOnClose([&] { ++closed; });
    std::unique_ptr<QWidget> pane(module.focusedView(nullptr));
    auto* view = qobject_cast<WindowFocusedView*>(pane.get());
    ASSERT_NE(view, nullptr);
    view->tiles()[1]->click(); // right
    EXPECT_EQ(windows.frame(7), QRect(720, 25, 720, 875));
    EXPECT_EQ(closed, 1);

    windows.setFrontWindow(std::nullopt);
    view->tiles()[5]->click(); // center
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(module.lastFailure(), WindowPlacementFailure::noFocusedWindow);
}

TEST_F(WindowModuleTest, SnapsOnDragIsKeptAndAnnounced) {
    QSignalSpy changes(&module, &NotchModule::changed);
    module.setSnapsOnDrag(true);
    // Setting the same value again must stay silent, so the two calls give one signal.
    module.setSnapsOnDrag(true);
    EXPECT_TRUE(module.snapsOnDrag());
    EXPECT_EQ(changes.count(), 1);
}

// Follows one module through several openings of the notch. The order of the steps matters, since
// each part starts from the window in front and the requests left by the part before.
TEST_F(WindowModuleTest, TheWindowInFrontWhenTheNotchOpensIsTheOneMoved) {
    // 7 is the user's editor, 8 another window of the user's, 99 the notch's own panel.
    windows.setWindow(8, {QRect(300, 300, 400, 300)});
    windows.setWindow(99, {QRect(150, 0, 1140, 360)});
    // Marking 99 as our own is what lets the module tell the notch's panel from a window of the
    // user's when it comes to the front.
    windows.setOwnWindow(99);
    NotchController controller(scheduler, screens);
    module.followNotch(controller);
    int closed = 0;
    module.setOnClose([&] {
        ++closed;
        // The notch lets go of the keyboard before anything moves.
        EXPECT_TRUE(windows.requests().isEmpty());
        // Turning calm makes the module forget the remembered window, and this runs before the
        // move. placeFromPane() therefore has to carry its target past the close, or window 7
        // would be lost here with 99 in front.
        controller.setState(NotchState::calm);
    });

    controller.setState(NotchState::expanded);
    EXPECT_EQ(module.rememberedWindow(), 7U);
    // The pane takes the keyboard: the notch is in front now.
    controller.focus(module.id(), module.focusedSize());
    windows.setFrontWindow(99);
    module.placeFromPane(WindowZone::left);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(windows.requests().size(), 1);
    EXPECT_EQ(windows.requests().first().window, 7U);
    EXPECT_EQ(windows.frame(7), QRect(0, 25, 720, 875));
    EXPECT_EQ(windows.frame(99), QRect(150, 0, 1140, 360)) << "the notch never moves";
    EXPECT_EQ(module.rememberedWindow(), std::nullopt) << "let go once the notch closed";

    // Opened again with the notch still in front (it kept the keyboard): nothing of ours is
    // remembered, and with no window of the user's to fall back on nothing moves.
    controller.setState(NotchState::expanded);
    EXPECT_EQ(module.rememberedWindow(), std::nullopt);
    EXPECT_FALSE(module.place(WindowZone::right));
    EXPECT_EQ(module.lastFailure(), WindowPlacementFailure::noFocusedWindow);
    // The failed placement sent no request, so the count is still the 1 from the pane.
    EXPECT_EQ(windows.requests().size(), 1);
    controller.setState(NotchState::calm);

    // The user works in 8 and opens the notch; a window of ours coming forward while it is open
    // (the pane, the settings window) does not replace it.
    windows.setFrontWindow(8);
    controller.setState(NotchState::expanded);
    windows.setFrontWindow(99);
    // Asking again while 99 is in front must not overwrite or clear the remembered 8.
    module.rememberActiveWindow();
    EXPECT_EQ(module.rememberedWindow(), 8U);
    EXPECT_TRUE(module.place(WindowZone::right)) << "the shortcuts move it too";
    EXPECT_EQ(windows.requests().last().window, 8U);

    // The remembered window closes meanwhile: the window in front, unless that is ours.
    windows.removeWindow(8);
    // Window 8 is gone and 99 is still in front. The fallback refuses our own window, so this
    // fails until 7 comes forward.
    EXPECT_FALSE(module.place(WindowZone::full));
    windows.setFrontWindow(7);
    EXPECT_TRUE(module.place(WindowZone::full));
    EXPECT_EQ(windows.requests().last().window, 7U);
}

TEST_F(WindowModuleTest, WithTheDesktopInFrontWhenTheNotchOpensNothingIsRemembered) {
    NotchController controller(scheduler, screens);
    module.followNotch(controller);
    controller.setState(NotchState::expanded);
    EXPECT_EQ(module.rememberedWindow(), 7U);
    controller.setState(NotchState::calm);
    // Nothing is in front at the second opening, so the 7 of the first one must not come back.
    windows.setFrontWindow(std::nullopt);
    controller.setState(NotchState::expanded);
    EXPECT_EQ(module.rememberedWindow(), std::nullopt) << "not the window of an earlier opening";
}

TEST_F(WindowModuleTest, ThePointerReachingTheCalmNotchRemembersTheUsersWindow) {
    windows.setWindow(99, {QRect(150, 0, 1140, 360)});
    windows.setOwnWindow(99);
    NotchController controller(scheduler, screens);
    module.followNotch(controller);
    // The pointer arrives before the notch opens, while the user's window is still in front.
    // Remembering at this point saves the target when opening itself brings the notch to the
    // front.
    controller.hoverChanged(true);
    EXPECT_EQ(module.rememberedWindow(), 7U);
    // A window manager that hands the notch the keyboard on the click that opens it.
    windows.setFrontWindow(99);
    controller.setState(NotchState::expanded);
    EXPECT_EQ(module.rememberedWindow(), 7U);
    EXPECT_TRUE(module.place(WindowZone::left));
    EXPECT_EQ(windows.requests().last().window, 7U);

    // Calm again, the user moved on to 8 since: the shortcuts move 8, not what the pointer saw.
    controller.setState(NotchState::calm);
    controller.hoverChanged(false);
    windows.setWindow(8, {QRect(300, 300, 400, 300)});
    windows.setFrontWindow(7);
    controller.hoverChanged(true);
    // The pointer came and went without an opening, with 7 in front. What it saw must not outlast
    // the visit, so place() goes by the window in front now, which is 8.
    controller.hoverChanged(false);
    windows.setFrontWindow(8);
    EXPECT_TRUE(module.place(WindowZone::right));
    EXPECT_EQ(windows.requests().last().window, 8U);
}
