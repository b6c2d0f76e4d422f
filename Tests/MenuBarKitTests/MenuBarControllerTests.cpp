/*
 * Tests the menu bar separator, which hides neighbouring items by growing to the width of the main
 * screen. Pure functions for width, hidden item count and placement come first, with plain
 * numbers. The controller tests then drive install, toggle and remove against an in-process status
 * area, which stands in for the system and records what was added and removed. Tests set the
 * area's window and item frames as input, then read the controller's state and the usage events.
 * Visibility outlives the lack of an item, so it can be chosen before install, but remove resets
 * it.
 */
#include "MenuBarKit/MenuBarController.h"
#include "MenuBarKit/MenuBarVisibility.h"

#include "OrvelCore/Usage.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/StandIns/MenuBarStatusArea.h"
#include "TestSupport/LogCapture.h"

#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {

// Records usage events for the tests. Reading returns a copy made under the lock, so a later send
// cannot change a list that a test is already comparing.
class UsageLog final : public UsageReporting {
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

const QRectF mainScreen(0, 0, 1512, 982);

class MenuBarControllerTest : public ::testing::Test {
protected:
    // The reporter is global state. It is set before each test and cleared afterwards, so events
    // from one test cannot reach the log of another.
    void SetUp() override { Usage::setReporter(usage); }
    void TearDown() override { Usage::setReporter(nullptr); }

    std::shared_ptr<UsageLog> usage = std::make_shared<UsageLog>();
    InProcessMenuBarStatusArea area;
    std::optional<QRectF> main = mainScreen;
    // Must stay the last member: it is built from area and calls a closure that reads main, so
    // both have to be constructed before it and destroyed after it. The closure reads main anew on
    // each call, which lets a test change the screen by assignment.
    MenuBarController controller{area, [this] { return main; }};
};

} // namespace

// MARK: the pure functions

TEST(MenuBarSeparatorLength, ExpandedCollapsedAndOddScreens) {
    using menubar::MenuBarSeparator;
    // A NaN width makes ordinary comparisons false, so it needs its own check that the result
    // falls back to 12 and does not become NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(MenuBarSeparator::expandedWidth, 12);
    EXPECT_EQ(MenuBarSeparator::collapsedWidth(1512), 1512);
    // The expanded width is the lower bound: a screen of 8 still gives 12, so collapsing cannot
    // make the separator narrower.
    EXPECT_EQ(MenuBarSeparator::collapsedWidth(8), 12);
    EXPECT_EQ(MenuBarSeparator::collapsedWidth(nan), 12);
    EXPECT_EQ(MenuBarSeparator::width(MenuBarVisibility::collapsed, 1512), 1512);
    EXPECT_EQ(MenuBarSeparator::width(MenuBarVisibility::collapsed, 8), 12);
    EXPECT_EQ(MenuBarSeparator::width(MenuBarVisibility::collapsed, nan), 12);
    EXPECT_EQ(MenuBarSeparator::width(MenuBarVisibility::expanded, 1512), 12);
}

TEST(MenuBarVisibility, TitlesSymbolsAndRawNames) {
    // The title and symbol describe what the next click does, not the current state: while
    // expanded the title is Gizle, which means hide.
    EXPECT_EQ(title(MenuBarVisibility::expanded), QStringLiteral("Gizle"));
    EXPECT_EQ(title(MenuBarVisibility::collapsed), QStringLiteral("Göster"));
    EXPECT_EQ(systemImage(MenuBarVisibility::expanded), QStringLiteral("chevron.right.2"));
    EXPECT_EQ(systemImage(MenuBarVisibility::collapsed), QStringLiteral("chevron.left.2"));
    EXPECT_EQ(rawText(MenuBarVisibility::collapsed), QStringLiteral("collapsed"));
}

TEST(HiddenItemCount, CountsItemsPushedWhollyPastTheEdgeAndNoFarther) {
    const QRectF screen(0, 0, 1512, 982);
    struct Case {
        const char* name;
        QRectF item;
        double shift;
        int expected;
    };
    // An item counts when its right edge is at or left of the screen's left edge and its left edge
    // is no farther out than the shift. With a shift of 1500, an item at -300 ends at -270 and
    // counts; one at -10 ends at 20 and is still visible; one at -1600 lies beyond -1500, so the
    // shift cannot have put it there. Both limits are inclusive. An item of no width, or a shift
    // that is zero, negative or NaN, gives 0.
    const std::vector<Case> cases{
        {"pushed off", {-300, 0, 30, 24}, 1500, 1},
        {"farther than the shift", {-1600, 0, 30, 24}, 1500, 0},
        {"still partly on screen", {-10, 0, 30, 24}, 1500, 0},
        {"touching the edge from the left", {-30, 0, 30, 24}, 1500, 1},
        {"exactly at the shift", {-1500, 0, 30, 24}, 1500, 1},
        {"of no width", {-300, 0, 0, 24}, 1500, 0},
        {"no shift", {-300, 0, 30, 24}, 0, 0},
        {"negative shift", {-300, 0, 30, 24}, -5, 0},
        {"shift not a number", {-300, 0, 30, 24}, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(hiddenItemCount({each.item}, screen, each.shift), each.expected) << each.name;
    }
    EXPECT_EQ(hiddenItemCount({}, screen, 1500), 0);
    EXPECT_EQ(
        hiddenItemCount({{-300, 0, 30, 24}, {-200, 0, 30, 24}, {10, 0, 30, 24}}, screen, 1500), 2);
    // A screen that does not start at 0: the edge is its own left edge.
    EXPECT_EQ(hiddenItemCount({{1400, 0, 30, 24}}, QRectF(1512, 0, 1920, 1080), 500), 1);
}

TEST(IsSeparatorPlaced, OverlapsItsScreenAndIsDrawn) {
    const QRectF screen(0, 0, 1512, 982);
    EXPECT_TRUE(isSeparatorPlaced({900, 0, 12, 24}, screen));
    // The overlap must have real area. This frame reaches from -6 to 6 and counts, while the one
    // at -12 ends exactly at 0 and does not.
    EXPECT_TRUE(isSeparatorPlaced({-6, 0, 12, 24}, screen)) << "partly on screen";
    EXPECT_FALSE(isSeparatorPlaced({900, 0, 12, 0}, screen)) << "no height";
    EXPECT_FALSE(isSeparatorPlaced({1600, 0, 12, 24}, screen)) << "wholly right";
    EXPECT_FALSE(isSeparatorPlaced({-100, 0, 12, 24}, screen)) << "wholly left";
    EXPECT_FALSE(isSeparatorPlaced({1512, 0, 12, 24}, screen)) << "touching the right edge";
    EXPECT_FALSE(isSeparatorPlaced({-12, 0, 12, 24}, screen)) << "touching the left edge";
}

// MARK: the controller

TEST_F(MenuBarControllerTest, InstallingTwiceMakesOneItemAndRemovingNothingDoesNothing) {
    // Removing before installing must not reach the status area, hence the removed count of 0.
    controller.remove();
    EXPECT_EQ(area.removed(), 0);
    EXPECT_FALSE(controller.isInstalled());

    area.setButtonWindow(QRectF(900, 0, 12, 24), mainScreen);
    controller.install();
    controller.install();
    EXPECT_EQ(area.added(), 1);
    EXPECT_TRUE(controller.isInstalled());
    EXPECT_EQ(area.autosaveName(), QStringLiteral("orvel.menubar.separator"));
    ASSERT_NE(area.current(), nullptr);
    EXPECT_EQ(area.current()->systemImage(), QStringLiteral("line.3.vertical"));
    EXPECT_EQ(area.current()->accessibilityDescription(), QStringLiteral("Tepsi ayırıcısı"));
    EXPECT_EQ(controller.length(), 12);
    EXPECT_TRUE(controller.isPlaced());

    controller.remove();
    EXPECT_EQ(area.removed(), 1);
    EXPECT_FALSE(controller.isInstalled());
    // The fallback to the main screen applies only to an installed item. After removal there is no
    // screen, even though main still has a value.
    EXPECT_FALSE(controller.separatorScreen().has_value());
}

TEST_F(MenuBarControllerTest, TogglingSendsOneUsageEventPerChange) {
    // The controller starts expanded, so this is no change and sends no event.
    controller.setVisibility(MenuBarVisibility::expanded);
    EXPECT_TRUE(usage->events().isEmpty());

    controller.install();
    controller.toggle();
    EXPECT_EQ(controller.visibility(), MenuBarVisibility::collapsed);
    EXPECT_EQ(controller.length(), 1512);
    controller.toggle();
    EXPECT_EQ(controller.visibility(), MenuBarVisibility::expanded);
    EXPECT_EQ(controller.length(), 12);
    EXPECT_EQ(usage->events(), (QList<UsageEvent>{UsageEvent::menuBarSeparatorToggled,
                                                  UsageEvent::menuBarSeparatorToggled}));
}

TEST_F(MenuBarControllerTest, TheCollapsedLengthFollowsTheMainScreen) {
    controller.install();
    main = QRectF(0, 0, 8, 8);
    controller.setVisibility(MenuBarVisibility::collapsed);
    EXPECT_EQ(controller.length(), 12) << "a screen narrower than the separator";
    // Going back to expanded makes the next call a real change of state, so the length is worked
    // out again from the new value of main.
    controller.setVisibility(MenuBarVisibility::expanded);
    main = std::nullopt;
    controller.setVisibility(MenuBarVisibility::collapsed);
    EXPECT_EQ(controller.length(), MenuBarController::fallbackScreenWidth);
}

TEST(MenuBarControllerOverScreens, TheCollapsedLengthIsTheListsMainScreenAsItIsNow) {
    InProcessMenuBarStatusArea area;
    // The last argument is the index of the main screen. Index 1 picks the screen of width 1440,
    // so code that took the first entry would give 1920 and fail.
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 0),
         InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(1920, 0, 1440, 900), 0)},
        1);
    MenuBarController controller(area, screens);
    controller.install();
    controller.setVisibility(MenuBarVisibility::collapsed);
    EXPECT_EQ(controller.length(), 1440) << "the main screen, not the first";
    controller.setVisibility(MenuBarVisibility::expanded);
    // With no screens left there is no main screen either, and the controller uses its fixed
    // fallback width.
    screens.setScreens({}, std::nullopt);
    controller.setVisibility(MenuBarVisibility::collapsed);
    EXPECT_EQ(controller.length(), MenuBarController::fallbackScreenWidth);
}

TEST_F(MenuBarControllerTest, AStateChosenBeforeInstallingAppliesAtOnce) {
    // Visibility belongs to the controller and not to the item. The change is stored and reported
    // at once, and install later creates the separator at the collapsed length.
    controller.setVisibility(MenuBarVisibility::collapsed);
    EXPECT_EQ(usage->events().size(), 1) << "the state and the event, without an item";
    EXPECT_EQ(area.added(), 0);
    controller.install();
    EXPECT_EQ(controller.length(), 1512);
}

TEST_F(MenuBarControllerTest, RemovingWhileCollapsedEndsExpandedWithoutAnEvent) {
    controller.install();
    controller.toggle();
    // Created after the toggle, so it counts only signals caused by remove. The check below asks
    // for at least one, leaving open how many signals a removal sends.
    QSignalSpy changes(&controller, &MenuBarController::changed);
    controller.remove();
    EXPECT_EQ(controller.visibility(), MenuBarVisibility::expanded);
    // The one event comes from the toggle. Expanding as part of a removal is not a user action and
    // must not be reported as one.
    EXPECT_EQ(usage->events().size(), 1);
    EXPECT_GE(changes.count(), 1);
}

TEST_F(MenuBarControllerTest, AClickOnTheSeparatorToggles) {
    area.setButtonWindow(QRectF(900, 0, 12, 24), mainScreen);
    controller.install();
    area.current()->click();
    EXPECT_EQ(controller.visibility(), MenuBarVisibility::collapsed);
}

TEST_F(MenuBarControllerTest, HiddenItemsAreCountedOnlyWhileCollapsed) {
    area.setButtonWindow(QRectF(900, 0, 12, 24), mainScreen);
    // The right edges are at -270, -170 and 10, so only the third item reaches into the screen.
    // The list type is spelled out because the setter also accepts nullopt.
    area.setItemFrames(QList<QRectF>{{-300, 0, 30, 24}, {-200, 0, 30, 24}, {-20, 0, 30, 24}});
    controller.install();
    EXPECT_EQ(controller.hiddenCount(), 0) << "expanded, though items lie off screen";
    controller.toggle();
    // Grown by 1500: two items wholly pushed off, one still partly on screen.
    EXPECT_EQ(controller.hiddenCount(), 2);

    testsupport::LogCapture log;
    // No list at all differs from an empty list. The controller is still collapsed and needs the
    // frames, so it returns 0 and logs once that the window list could not be obtained.
    area.setItemFrames(std::nullopt);
    EXPECT_EQ(controller.hiddenCount(), 0);
    EXPECT_EQ(log.count(QStringLiteral("pencere listesi alınamadı; gizli öğe sayılamıyor")), 1);
}

TEST_F(MenuBarControllerTest, TheSeparatorScreenIsTheWindowsOrElseTheMainScreen) {
    const QRectF second(1512, 0, 1920, 1080);
    area.setButtonWindow(QRectF(2000, 0, 12, 24), second);
    controller.install();
    EXPECT_EQ(controller.separatorScreen(), second);
    EXPECT_TRUE(controller.isPlaced());
    controller.remove();

    // The window is known but its screen is not, so the main screen is used. A window at 2000 lies
    // beyond its width of 1512, which makes isPlaced false.
    area.setButtonWindow(QRectF(2000, 0, 12, 24), std::nullopt);
    controller.install();
    EXPECT_EQ(controller.separatorScreen(), mainScreen);
    EXPECT_FALSE(controller.isPlaced()) << "its window lies off the main screen";
}

TEST_F(MenuBarControllerTest, DiagnosticsReportTheState) {
    EXPECT_EQ(controller.diagnostics(), QStringLiteral("[menubar] ayırıcı KURULU DEĞİL\n"));

    // The half in 900.5 shows that the report keeps one decimal place; whole numbers are written
    // with .0.
    area.setButtonWindow(QRectF(900.5, 0, 12, 24), mainScreen);
    area.setItemFrames(QList<QRectF>{{-300, 0, 30, 24}});
    controller.install();
    controller.toggle();
    EXPECT_EQ(controller.diagnostics(),
              QStringLiteral("[menubar] durum=collapsed length=1512.0\n"
                             "[menubar] pencere=(900.5, 0.0, 12.0, 24.0)\n"
                             "[menubar] ekran=(0.0, 0.0, 1512.0, 982.0)\n"
                             "[menubar] yerleşti=true gizliSayım=1\n"));
}

TEST(UnavailableMenuBarStatusArea, ItemsExistButAreNeverPlaced) {
    UnavailableMenuBarStatusArea area;
    // This area gives the item no window, so the report says yok, meaning none. The screen line
    // still shows the main screen, because that fallback does not depend on a window.
    MenuBarController controller(area, [] { return std::optional<QRectF>(mainScreen); });
    controller.install();
    EXPECT_TRUE(controller.isInstalled());
    EXPECT_FALSE(controller.isPlaced());
    EXPECT_EQ(controller.diagnostics(), QStringLiteral("[menubar] durum=expanded length=12.0\n"
                                                       "[menubar] pencere=yok\n"
                                                       "[menubar] ekran=(0.0, 0.0, 1512.0, 982.0)\n"
                                                       "[menubar] yerleşti=false gizliSayım=0\n"));
}
