/*
 * Drives OverlayController through show and hide on real Qt windows and checks the panels, views,
 * key handling and reported actions that result. Time is virtual: arming and the focus checks move
 * on only when a test advances the scheduler, while window activation belongs to the platform and
 * has to be waited for. Actions arrive through the handler given to show(), which an ActionLog
 * usually records. Hidden or replaced panels stay alive until flushDeletions() runs, so tests can
 * still inspect them, and must fetch the current view again after each show. Tests that need
 * another screen list or a scripted focus probe build their own controller instead of using the
 * fixture's.
 */
#include "OrvelDesign/Components/Controls.h"
#include "OverlayKit/OverlayController.h"
#include "OverlayKit/OverlayFocusProbe.h"

#include "OverlayKit/OverlayPanel.h"
#include "OverlayKit/OverlayView.h"
#include "OverlayKit/OverlayViewParts.h"
#include "OverlayTestSupport.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/Screens/QtScreenList.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "TestSupport/TestSupport.h"

using namespace orvel;
using namespace orvel::overlaytest;

namespace {

// Moment at which a view with the default delay of 1.2 is armed. Progress runs in 24 steps, here
// 0.05 each, and completes one step after the delay, so at 1.25; the arming test shows the same
// with 2.4 and 2.5. The extra millionth puts the clock past the last step, so rounding cannot
// leave it waiting.
constexpr double armedAfter = 1.25 + 1e-6;

// Builds the same meeting for every test, so that only the links differ: none, one to join
// directly, or several to choose from. The time passed in is derived from meetingStart and not
// from the wall clock, which keeps the content identical from run to run.
OverlayContent contentWith(const QList<DetectedLink>& links) {
    OverlayContent content(meeting(QStringLiteral("Ürün incelemesi"), twelveAttendees(),
                                   QStringLiteral("Gündem\n- Demo")),
                           links, meetingStart - 125, std::nullopt);
    content.offersCameraSettings = true;
    return content;
}

// Runs the deletions the controller left to the event loop.
void flushDeletions() {
    // A null receiver means the pending deletions of all objects. The tests run no event loop of
    // their own that would carry them out, so without this call a hidden panel would outlive its
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test a fresh controller on the real screens with a virtual clock and a log to answer
// into.
class OverlayControllerTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so panels that a hide or a second show left for
    // deletion go while the controller, the clock and the log still exist.
    ~OverlayControllerTest() override { flushDeletions(); }

    // View on the first panel, the one that is given the keyboard. Call it only while the overlay
    // is visible, because constFirst() needs a non-empty list, and do not keep the result across a
    // show or hide without a QPointer.
    OverlayView* keyView() const { return controller.viewOf(controller.panels().constFirst()); }

    VirtualClock clock;
    ActionLog log;
    // The application's own screens: the panels are checked against Qt's.
    QtScreenList screens;
    // Declared last because it is built from the clock and the screens above; it is therefore also
    // destroyed first, before anything it refers to and before the log its handler writes to.
    OverlayController controller{clock.scheduler, clock.now(), screens};
};

} // namespace

TEST_F(OverlayControllerTest, StartsHiddenWithTheDocumentedOptions) {
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(controller.keyMonitor().isWatching());
    EXPECT_EQ(controller.scrimOpacity(), 0.94);
    EXPECT_EQ(controller.armingDelay(), 1.2);
    EXPECT_FALSE(controller.primaryScreenOnly());
    // Hiding an overlay that was never shown must be harmless and leave the state as it was.
    controller.hide();
    EXPECT_FALSE(controller.isVisible());
}

TEST_F(OverlayControllerTest, ShowCoversEachScreenWithAFramelessFullScreenWindowAboveOthers) {
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_TRUE(controller.isVisible());
    // The loop below pairs panels and screens by index, so the counts must match before any panel
    // is read.
    ASSERT_EQ(controller.panels().size(), screens.size());
    for (qsizetype index = 0; index < screens.size(); ++index) {
        const OverlayPanel* panel = controller.panels().at(index);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->isWindow());
        EXPECT_EQ(panel->targetScreen(), screens.at(index));
        EXPECT_EQ(panel->geometry(), screens.at(index)->geometry());
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(panel->windowState().testFlag(Qt::WindowFullScreen));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
        const OverlayView* view = controller.viewOf(panel);
        ASSERT_NE(view, nullptr);
        // The view has to fill its panel completely; a gap would leave part of the screen without
        // the scrim.
        EXPECT_EQ(view->geometry(), panel->rect());
        EXPECT_EQ(view->scrimOpacity(), 0.94);
    }
    EXPECT_TRUE(controller.keyMonitor().isWatching());
    // Activation is asynchronous: the window system reports the focus some time after show()
    // returns, so a direct comparison here could fail although the first panel is about to get it.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return QGuiApplication::focusWindow() == controller.panels().first()->windowHandle();
        },
        2000));
}

TEST_F(OverlayControllerTest, HideStopsTheKeysAndReleasesPanelsAndViews) {
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    // QPointers turn null when their object is destroyed, which lets the test tell a panel that is
    // merely hidden from one that is gone.
    QPointer<OverlayPanel> panel = controller.panels().constFirst();
    QPointer<OverlayView> view = keyView();
    // Arms the buttons first. A disabled button ignores click() anyway, so without this step the
    // silence checked after hide() would prove nothing.
    clock.scheduler.advance(armedAfter);

    controller.hide();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(controller.keyMonitor().isWatching());
    // hide() must not delete at once, since it can be called from inside an event of the very
    // panel it closes.
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(view->isActive());
    // Nothing of the old view still waits on the clock.
    EXPECT_EQ(clock.scheduler.pendingCount(), 0U);
    view->primaryButtons().constFirst()->click();
    // A key sent to an unrelated window shows that the application-wide key watching has ended,
    // not just that the panel no longer gets keys.
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(log.actions.isEmpty());

    flushDeletions();
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(view.isNull());
}

// Uses a delay other than the default to show that the steps scale with it, and that a new show
// does not inherit the progress of the one before.
TEST_F(OverlayControllerTest, ArmsEachShowAfterItsDelayOnTheScheduler) {
    controller.setArmingDelay(2.4);
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    OverlayView* view = keyView();
    EXPECT_EQ(view->armingDelay(), 2.4);
    EXPECT_FALSE(view->isArmed());
    EXPECT_FALSE(view->primaryButtons().constFirst()->isEnabled());

    clock.scheduler.advance(2.4 + 1e-6);
    EXPECT_FALSE(view->isArmed());
    // A delay of 2.4 divided into 24 steps gives 0.1 each. When the delay itself has passed, 23
    // steps are counted; the next 0.1 brings the 24th and arms the view.
    EXPECT_DOUBLE_EQ(view->armProgress(), 23.0 / 24);
    clock.scheduler.advance(0.1);
    EXPECT_TRUE(view->isArmed());
    EXPECT_TRUE(view->primaryButtons().constFirst()->isEnabled());

    // A second show starts from the beginning.
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    EXPECT_FALSE(keyView()->isArmed());
    EXPECT_EQ(keyView()->armProgress(), 0);
}

// Escape dismisses in every state, since leaving is harmless. Return, keypad Enter and space join
// only when the view is armed and there is exactly one link; with none there is nothing to join,
// and with two the key cannot say which is meant.
TEST_F(OverlayControllerTest, KeysAnswerOnceAndReturnOrSpaceJoinOnlyWhenArmedWithOneLink) {
    struct Case {
        const char* name;
        QList<DetectedLink> links;
        int key;
        bool armed;
        // Empty when the key must produce no action at all.
        std::optional<OverlayAction> expected;
    };
    const QList<DetectedLink> one{zoomLink()};
    const QList<DetectedLink> two{zoomLink(), meetLink()};
    const QList<Case> cases{
        {"escape before arming", one, Qt::Key_Escape, false, OverlayAction::dismiss()},
        {"escape armed", one, Qt::Key_Escape, true, OverlayAction::dismiss()},
        {"escape without links", {}, Qt::Key_Escape, true, OverlayAction::dismiss()},
        {"escape with a choice", two, Qt::Key_Escape, true, OverlayAction::dismiss()},
        {"return armed", one, Qt::Key_Return, true, OverlayAction::join(zoomLink())},
        {"keypad enter armed", one, Qt::Key_Enter, true, OverlayAction::join(zoomLink())},
        {"space armed", one, Qt::Key_Space, true, OverlayAction::join(zoomLink())},
        {"return before arming", one, Qt::Key_Return, false, std::nullopt},
        {"space before arming", one, Qt::Key_Space, false, std::nullopt},
        {"return with a choice", two, Qt::Key_Return, true, std::nullopt},
        {"space with a choice", two, Qt::Key_Space, true, std::nullopt},
        {"return without links", {}, Qt::Key_Return, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // A log for each case keeps one case's answers out of the next. The hide() at the end of
        // the loop body stops the handler's use before this log goes out of scope.
        ActionLog answers;
        controller.show(contentWith(c.links), OverlayReadiness::unknown(), answers.handler());
        if (c.armed) {
            clock.scheduler.advance(armedAfter);
        }
        QTest::keyClick(keyView(), static_cast<Qt::Key>(c.key));
        if (c.expected) {
            // Comparing the whole list also catches a key that answers twice.
            EXPECT_EQ(answers.actions, QList<OverlayAction>{*c.expected}) << c.name;
        } else {
            EXPECT_TRUE(answers.actions.isEmpty()) << c.name;
        }
        controller.hide();
    }
}

// The keys are read for the whole application: Return joins although another window's line edit
// receives it, while letters still reach that edit.
TEST_F(OverlayControllerTest, KeysReadWhereverTheyArriveAndOtherKeysPassOn) {
    QLineEdit other;
    other.show();
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    clock.scheduler.advance(armedAfter);

    QTest::keyClicks(&other, QStringLiteral("not"));
    QTest::keyClick(&other, Qt::Key_Return);
    EXPECT_EQ(other.text(), QStringLiteral("not"));
    EXPECT_EQ(log.actions, QList<OverlayAction>{OverlayAction::join(zoomLink())});

    controller.hide();
    // With the overlay gone, space is ordinary text again: the edit goes from "not" to "not " and
    // the log keeps its single entry.
    QTest::keyClick(&other, Qt::Key_Space);
    EXPECT_EQ(other.text(), QStringLiteral("not "));
    EXPECT_EQ(log.actions.size(), 1);
}

TEST_F(OverlayControllerTest, EachButtonAnswersOncePerPressAndOnlyOnceArmed) {
    // The third value, false, belongs to the camera, whose row at index 2 can then be clicked to
    // fix it.
    controller.show(contentWith({zoomLink()}), OverlayReadiness{true, true, false}, log.handler());
    OverlayView* view = keyView();
    ASSERT_EQ(view->primaryButtons().size(), 1);
    ASSERT_EQ(view->secondaryButtons().size(), 3);

    // Before arming only the camera row answers.
    for (OverlayButton* button : view->primaryButtons() + view->secondaryButtons()) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    OverlayReadinessRow* camera = view->readinessRows().at(2);
    QTest::mouseClick(camera, Qt::LeftButton);
    // Five widgets were clicked, four buttons and the camera row, yet only one action arrives.
    // Fixing the camera carries no risk of an accidental join or snooze, so it need not wait for
    // arming.
    EXPECT_EQ(log.actions, QList<OverlayAction>{OverlayAction::fixCamera()});

    clock.scheduler.advance(armedAfter);
    // Drops the camera answer from the unarmed round, so that the list below holds only what the
    // armed clicks produce, in click order.
    log.actions.clear();
    for (OverlayButton* button : view->primaryButtons() + view->secondaryButtons()) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(log.actions,
              (QList<OverlayAction>{OverlayAction::join(zoomLink()), OverlayAction::snooze(120),
                                    OverlayAction::snooze(300), OverlayAction::skipToday(),
                                    OverlayAction::fixCamera()}));
}

TEST_F(OverlayControllerTest, ChoosingOffersOneJoinButtonPerLink) {
    const QList<DetectedLink> links{zoomLink(), meetLink(), teamsLink()};
    // A delay of 0 arms the view during show(), so the buttons can be clicked without advancing
    // the clock.
    controller.setArmingDelay(0);
    controller.show(contentWith(links), OverlayReadiness::unknown(), log.handler());
    const QList<OverlayButton*> buttons = keyView()->primaryButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons.at(0)->title(), QStringLiteral("Zoom'a katıl"));
    EXPECT_EQ(buttons.at(1)->title(), QStringLiteral("Meet'e katıl"));
    EXPECT_EQ(buttons.at(2)->title(), QStringLiteral("Teams'e katıl"));
    for (OverlayButton* button : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(log.actions, (QList<OverlayAction>{OverlayAction::join(zoomLink()),
                                                 OverlayAction::join(meetLink()),
                                                 OverlayAction::join(teamsLink())}));
}

// The handler closes the overlay while Qt is still delivering the key or click to it. This works
// because hide() leaves deletion to the event loop; deleting the view at once would pull it away
// beneath its own event handler.
TEST_F(OverlayControllerTest, HandlerMayHideTheOverlayFromAKeyOrAButton) {
    int answers = 0;
    const auto hidingHandler = [&](const OverlayAction&) {
        ++answers;
        controller.hide();
    };
    controller.setArmingDelay(0);
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), hidingHandler);
    QTest::keyClick(keyView(), Qt::Key_Escape);
    EXPECT_FALSE(controller.isVisible());
    // Deletes the first overlay outside any event, before the second one is shown, so the button
    // part starts without leftovers.
    flushDeletions();

    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), hidingHandler);
    QTest::mouseClick(keyView()->primaryButtons().constFirst(), Qt::LeftButton);
    EXPECT_FALSE(controller.isVisible());
    flushDeletions();
    EXPECT_EQ(answers, 2);
}

TEST_F(OverlayControllerTest, ShowingAgainReplacesTheOverlay) {
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    // The old panel is kept alive by the deferred deletion, so its address cannot be reused and
    // the later comparison with the new panel is meaningful.
    QPointer<OverlayPanel> oldPanel = controller.panels().constFirst();
    QPointer<OverlayView> oldView = keyView();

    ActionLog second;
    controller.show(contentWith({meetLink()}), OverlayReadiness::unknown(), second.handler());
    EXPECT_FALSE(oldPanel->isVisible());
    EXPECT_FALSE(oldView->isActive());
    EXPECT_EQ(controller.panels().size(), QGuiApplication::screens().size());
    EXPECT_NE(controller.panels().constFirst(), oldPanel.data());

    clock.scheduler.advance(armedAfter);
    // Return goes to the new handler with the new link. An entry in the first log would mean that
    // the old view or its handler was still connected.
    QTest::keyClick(keyView(), Qt::Key_Return);
    EXPECT_TRUE(log.actions.isEmpty());
    EXPECT_EQ(second.actions, QList<OverlayAction>{OverlayAction::join(meetLink())});
}

// A newer readiness reaches every screen's view while the overlay shows, and nothing once it is
// gone (the next show brings its own).
TEST_F(OverlayControllerTest, ANewerReadinessReachesEveryViewShown) {
    const OverlayReadiness reading{std::nullopt, std::nullopt, true, true};
    const OverlayReadiness read{false, true, true};
    // Called while nothing is shown, when there is no view to receive it; the show that follows
    // brings its own value.
    controller.setReadiness(read);
    controller.show(contentWith({zoomLink()}), reading, log.handler());
    ASSERT_TRUE(controller.isVisible());
    controller.setReadiness(read);
    for (const OverlayPanel* panel : controller.panels()) {
        EXPECT_EQ(controller.viewOf(panel)->readiness(), read);
    }
    QPointer<OverlayView> view = keyView();
    controller.hide();
    // The hidden view still exists until deletions are flushed, so it can be asked whether this
    // late update reached it. It must keep the value it had when it was hidden.
    controller.setReadiness(reading);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->readiness(), read);
}

// Both options are changed while an overlay is up. The visible view keeps 0.94 and stays unarmed,
// and the next show picks up 0.5 and a delay of 0, which arms it at once.
TEST_F(OverlayControllerTest, OptionsTakeEffectAtTheNextShow) {
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    controller.setScrimOpacity(0.5);
    controller.setArmingDelay(0);
    EXPECT_EQ(keyView()->scrimOpacity(), 0.94);
    EXPECT_FALSE(keyView()->isArmed());

    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    EXPECT_EQ(keyView()->scrimOpacity(), 0.5);
    EXPECT_TRUE(keyView()->isArmed());
}

TEST_F(OverlayControllerTest, PrimaryScreenOnlyCoversTheMainScreen) {
    controller.setPrimaryScreenOnly(true);
    controller.show(contentWith({}), OverlayReadiness::unknown(), log.handler());
    ASSERT_EQ(controller.panels().size(), 1);
    EXPECT_EQ(controller.panels().constFirst()->targetScreen(), QGuiApplication::primaryScreen());
}

// Needs its own controller because the fixture's uses the real screens. With no screen there is no
// panel to answer from, so keys must not be taken from other windows and nothing may be scheduled.
TEST(OverlayControllerWithoutScreens, ShowsNothingAndReadsNoKeys) {
    VirtualClock clock;
    ActionLog log;
    const InProcessScreenList none;
    OverlayController controller(clock.scheduler, clock.now(), none);
    // Covers both ways of picking screens: the full list is empty, and there is no primary screen
    // either.
    for (const bool primaryOnly : {false, true}) {
        controller.setPrimaryScreenOnly(primaryOnly);
        controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
        EXPECT_FALSE(controller.isVisible());
        EXPECT_FALSE(controller.keyMonitor().isWatching());
        QLineEdit other;
        other.show();
        QTest::keyClick(&other, Qt::Key_Escape);
        QTest::keyClick(&other, Qt::Key_Space);
        // Escape types nothing and space types one blank, so this text shows that the space was
        // passed on and not swallowed.
        EXPECT_EQ(other.text(), QStringLiteral(" "));
        EXPECT_TRUE(log.actions.isEmpty());
        EXPECT_EQ(clock.scheduler.pendingCount(), 0U);
    }
}

namespace {

// Lives outside the capture object because a Qt message handler is a plain function and cannot
// carry state.
QStringList overlayLogLines;

void recordOverlayLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // The category is a C string; wrapping it in a QByteArray compares the characters instead of
    // the pointers. Messages of other categories are dropped while this handler is installed.
    if (QByteArray(context.category) == "com.qelvoran.Orvel.overlay") {
        overlayLogLines.append(message);
    }
}

// Records the overlay's log lines while it lives.
struct OverlayLogCapture {
    // Clears the lines of an earlier capture first, then keeps the handler it replaces so that the
    // destructor can put it back even when an assertion leaves the test early.
    OverlayLogCapture() {
        overlayLogLines.clear();
        previous = qInstallMessageHandler(recordOverlayLog);
    }
    ~OverlayLogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

} // namespace

TEST_F(OverlayControllerTest, LogsHowManyScreensItCovers) {
    OverlayLogCapture capture;
    controller.show(contentWith({}), OverlayReadiness::unknown(), log.handler());
    // Expects exactly one line for the whole overlay, not one for each screen.
    EXPECT_EQ(
        overlayLogLines,
        QStringList{
            QStringLiteral("overlay gösterildi: %1 ekran").arg(QGuiApplication::screens().size())});
}

// Runs with two screens in the "OverlayKitTests.TwoScreens" registration (an offscreen
// platform configured with two screens); skipped where the platform has one.
TEST_F(OverlayControllerTest, TwoScreensGetAPanelEachAndOnlyTheFirstTakesTheKeyboard) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        GTEST_SKIP() << "one screen only; see OverlayKitTests.TwoScreens";
    }
    OverlayLogCapture capture;
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    ASSERT_EQ(controller.panels().size(), screens.size());
    EXPECT_EQ(overlayLogLines,
              QStringList{QStringLiteral("overlay gösterildi: %1 ekran").arg(screens.size())});
    for (qsizetype index = 0; index < screens.size(); ++index) {
        const OverlayPanel* panel = controller.panels().at(index);
        EXPECT_EQ(panel->screen(), screens.at(index));
        EXPECT_EQ(panel->geometry(), screens.at(index)->geometry());
        EXPECT_EQ(controller.viewOf(panel)->size(), screens.at(index)->geometry().size());
    }
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return QGuiApplication::focusWindow() == controller.panels().first()->windowHandle();
        },
        2000));

    // One key press answers once, whichever window receives it; each screen's buttons answer
    // for themselves.
    clock.scheduler.advance(armedAfter);
    // Sent to the second panel, which does not have the focus. If each panel read keys for itself
    // as well, Escape would be logged twice.
    QTest::keyClick(controller.viewOf(controller.panels().at(1)), Qt::Key_Escape);
    QTest::mouseClick(controller.viewOf(controller.panels().at(1))->secondaryButtons().at(1),
                      Qt::LeftButton);
    EXPECT_EQ(log.actions,
              (QList<OverlayAction>{OverlayAction::dismiss(), OverlayAction::snooze(300)}));

    controller.setPrimaryScreenOnly(true);
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), log.handler());
    ASSERT_EQ(controller.panels().size(), 1);
    EXPECT_EQ(controller.panels().constFirst()->screen(), QGuiApplication::primaryScreen());
}

namespace {

// Where the keyboard is, as the test says: the window that has it (none: the user's window).
struct FocusState {
    bool readsKeysWithoutFocus = true;
    const QWidget* keyboardIn = nullptr;
    // Every panel that appears takes the keyboard, as some window managers hand it over.
    bool everyPanelTakesIt = false;
    // Escape is read whichever window has the keyboard (an X server, not XWayland).
    bool readsEscapeAnywhere = false;
};

// Answers the controller's focus questions from FocusState, which makes window manager behaviour
// that a test machine may not have repeatable.
class FakeFocusProbe final : public OverlayFocusProbe {
public:
    explicit FakeFocusProbe(std::shared_ptr<FocusState> state)
        : m_state(std::move(state)) {}
    bool readsKeysWithoutFocus() const override { return m_state->readsKeysWithoutFocus; }
    bool readsEscapeAnywhere() const override { return m_state->readsEscapeAnywhere; }
    bool keyboardIsIn(const QList<const QWidget*>& windows) const override {
        // With everyPanelTakesIt unset, the answer is yes only if keyboardIn is one of the given
        // windows; the default nullptr matches none of them.
        return m_state->everyPanelTakesIt || windows.contains(m_state->keyboardIn);
    }

private:
    std::shared_ptr<FocusState> m_state;
};

// True only if every panel's view both holds the flag and displays the footnote, so one differing
// screen is enough to fail. An overlay without panels counts as no promise, since the loop alone
// would otherwise report true.
bool promisesKeptFocus(const OverlayController& controller) {
    bool all = !controller.panels().isEmpty();
    for (const OverlayPanel* panel : controller.panels()) {
        const OverlayView* view = controller.viewOf(panel);
        all = all && view->keepsKeyboardFocus() && view->footnoteBlock()->isVisibleTo(view);
    }
    return all;
}

} // namespace

// The footnote says the focus was not taken only once that was checked, and only where it holds.
TEST(OverlayControllerFocus, TheFootnoteSaysTheFocusWasNotTakenOnlyOnceChecked) {
    const struct {
        const char* what;
        // The initialisers below give the first three fields; readsEscapeAnywhere keeps its
        // default of false.
        FocusState state;
        bool promised;
    } cases[] = {
        {"the window manager leaves the keyboard where it was", {true, nullptr, false}, true},
        {"the window manager hands every new window the keyboard", {true, nullptr, true}, false},
        {"the keys are read only with the focus", {false, nullptr, false}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        VirtualClock clock;
        QtScreenList screens;
        auto state = std::make_shared<FocusState>(each.state);
        OverlayController controller(clock.scheduler, clock.now(), screens,
                                     std::make_unique<FakeFocusProbe>(state));
        // An empty handler is enough here, because no key or button is used.
        controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), {});
        ASSERT_FALSE(controller.panels().isEmpty());
        EXPECT_FALSE(promisesKeptFocus(controller)) << "promised before it was checked";
        // Steps just past the check's due time, so the result is in before the next line reads it.
        clock.scheduler.advance(OverlayController::focusCheckDelay + 1e-6);
        EXPECT_EQ(promisesKeptFocus(controller), each.promised);
        controller.hide();
        flushDeletions();
    }
}

// A window manager that hands the keyboard over later takes the promise back; the user's own
// click does not, and a hidden overlay checks nothing.
TEST(OverlayControllerFocus, AKeyboardTakenLaterWithdrawsThePromiseAndAClickDoesNot) {
    VirtualClock clock;
    QtScreenList screens;
    auto state = std::make_shared<FocusState>();
    OverlayController controller(clock.scheduler, clock.now(), screens,
                                 std::make_unique<FakeFocusProbe>(state));
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), {});
    clock.scheduler.advance(OverlayController::focusCheckDelay + 1e-6);
    ASSERT_TRUE(promisesKeptFocus(controller));

    // The user clicks the takeover: it has the keyboard because they gave it.
    OverlayPanel* panel = controller.panels().constFirst();
    // Stands for the click. The controller has to learn that the user asked for the keyboard
    // before the probe reports it there, or the change would look like a hand-over by the window
    // manager.
    panel->takeKeyboard();
    state->keyboardIn = panel;
    QCoreApplication::processEvents();
    EXPECT_TRUE(promisesKeptFocus(controller));

    // Shown again, nobody clicked: the window manager's late hand-over counts.
    controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), {});
    clock.scheduler.advance(OverlayController::focusCheckDelay + 1e-6);
    ASSERT_TRUE(promisesKeptFocus(controller));
    state->keyboardIn = controller.panels().constFirst();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Changing the probe's state notifies nobody. Moving the real activation to another window and
    // back produces the focus changes on which the controller asks the probe again.
    controller.panels().constFirst()->activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !promisesKeptFocus(controller); }, 2000));

    controller.hide();
    flushDeletions();
    // One more focus change after the panels are deleted: whatever listens for it must cope with
    // having no overlay to check.
    elsewhere.activateWindow();
    QCoreApplication::processEvents();
}

// A click asks the desktop for the keyboard. In a Wayland session, where it is still refused, no
// key can reach the takeover and its "esc" hint goes from every screen's view; on an X server
// the grab still brings Escape, and the hint stays. Given, the hint stays everywhere.
TEST(OverlayControllerFocus, AfterAClickTheKeyHintStaysWhereverEscapeStillWorks) {
    const struct {
        const char* name;
        // The expected hint is readsEscapeAnywhere or given: only the case where both are false, a
        // refused keyboard on Wayland, loses it.
        bool readsEscapeAnywhere;
        bool given;
        bool hinted;
    } cases[] = {
        {"Wayland session, keyboard given", false, true, true},
        {"Wayland session, keyboard refused", false, false, false},
        {"X server, keyboard given", true, true, true},
        {"X server, keyboard refused", true, false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        VirtualClock clock;
        QtScreenList screens;
        auto state = std::make_shared<FocusState>();
        state->readsEscapeAnywhere = each.readsEscapeAnywhere;
        OverlayController controller(clock.scheduler, clock.now(), screens,
                                     std::make_unique<FakeFocusProbe>(state));
        controller.show(contentWith({zoomLink()}), OverlayReadiness::unknown(), {});
        ASSERT_FALSE(controller.panels().isEmpty());
        OverlayPanel* panel = controller.panels().constFirst();
        const OverlayView* view = controller.viewOf(panel);
        EXPECT_TRUE(view->showsKeyHints());
        EXPECT_TRUE(view->escapeKeyCap()->isVisibleTo(view));
        panel->takeKeyboard();
        // For a refusal the keyboard stays in the user's window, which the probe expresses as
        // nullptr.
        state->keyboardIn = each.given ? panel : nullptr;
        // Not judged before the desktop has had its time.
        EXPECT_TRUE(view->showsKeyHints());
        clock.scheduler.advance(OverlayController::focusCheckDelay + 1e-6);
        // Only the first panel was clicked, but every view must agree, because the hint describes
        // the whole overlay and not a single window.
        for (const OverlayPanel* eachPanel : controller.panels()) {
            const OverlayView* eachView = controller.viewOf(eachPanel);
            EXPECT_EQ(eachView->showsKeyHints(), each.hinted);
            EXPECT_EQ(eachView->escapeKeyCap()->isVisibleTo(eachView), each.hinted);
        }
        controller.hide();
        flushDeletions();
    }
}
