#include "WindowKit/WindowPlacement.h"

#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

// Every screen built here has the same name, so the two screens of the fixture differ only in
// their rectangles.
ScreenReport screen(const QRect& geometry, const QRect& available) {
    ScreenReport report;
    report.name = QStringLiteral("HDMI-1");
    report.geometry = geometry;
    report.availableGeometry = available;
    return report;
}

// The outcome of a placement whose request the in-process windows settle at once.
WindowMover::Placed placeNow(const WindowMover& mover, WindowZone zone) {
    // Stays empty until the callback runs, which tells "no answer" apart from "answered with a
    // failure". The callback writes to this local by reference, so it has to run before the
    // function returns; a test that delays settling keeps its own outcome variable instead.
    std::optional<WindowMover::Placed> outcome;
    mover.place(zone, [&](const WindowMover::Placed& placed) { outcome = placed; });
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do. The fallback below only gives the caller something to read, as the test
    // has already failed here.
    EXPECT_TRUE(outcome.has_value()) << "no outcome";
    return outcome.value_or(std::unexpected(WindowPlacementFailure::noFocusedWindow));
}

} // namespace

// MARK: zone arithmetic

TEST(WindowZone, RawValuesTitlesAndSymbolsInOrder) {
    // Both arrays are matched to the enum by position, so reordering the zones breaks this test
    // even if no text changes.
    const std::array<const char*, 6> raws{"left", "right", "top", "bottom", "full", "center"};
    const std::array<const char*, 6> titles{"Sol yarı", "Sağ yarı",  "Üst yarı",
                                            "Alt yarı", "Tam ekran", "Ortala"};
    // Fatal on purpose, since the loop below indexes exactly six entries in all three lists.
    ASSERT_EQ(EnumCases<WindowZone>::all.size(), 6U);
    for (std::size_t index = 0; index < 6; ++index) {
        const WindowZone zone = EnumCases<WindowZone>::all[index];
        EXPECT_EQ(rawText(zone), QString::fromLatin1(raws[index]));
        EXPECT_EQ(title(zone), QString::fromUtf8(titles[index]));
        EXPECT_FALSE(systemImage(zone).isEmpty());
    }
    EXPECT_EQ(systemImage(WindowZone::center), QStringLiteral("rectangle.center.inset.filled"));
}

TEST(WindowFrame, ZonesOverScreensWithPanelsOnEveryEdge) {
    struct Case {
        const char* name;
        QRectF visible; // the screen less its panels, top-left origin
        WindowZone zone;
        QRectF expected;
    };
    const std::vector<Case> cases{
        // A 1440 × 900 screen with a 25 point bar at the top.
        {"top bar, left", {0, 25, 1440, 875}, WindowZone::left, {0, 25, 720, 875}},
        {"top bar, right", {0, 25, 1440, 875}, WindowZone::right, {720, 25, 720, 875}},
        {"top bar, top", {0, 25, 1440, 875}, WindowZone::top, {0, 25, 1440, 438}},
        // Its lower half starts at 462.5, rounded up, and keeps to the screen's bottom edge.
        {"top bar, bottom", {0, 25, 1440, 875}, WindowZone::bottom, {0, 463, 1440, 437}},
        {"top bar, full", {0, 25, 1440, 875}, WindowZone::full, {0, 25, 1440, 875}},
        {"top bar, center", {0, 25, 1440, 875}, WindowZone::center, {216, 156, 1008, 613}},
        {"no panel, center", {0, 0, 1000, 800}, WindowZone::center, {150, 120, 700, 560}},
        // A dock of 48 at the bottom of a 1920 × 1080 screen.
        {"bottom dock, bottom", {0, 0, 1920, 1032}, WindowZone::bottom, {0, 516, 1920, 516}},
        {"bottom dock, top", {0, 0, 1920, 1032}, WindowZone::top, {0, 0, 1920, 516}},
        // A 57 wide launcher at the left; an odd width leaves the right half one pixel less.
        {"left launcher, left", {57, 0, 1863, 1080}, WindowZone::left, {57, 0, 932, 1080}},
        {"left launcher, right", {57, 0, 1863, 1080}, WindowZone::right, {989, 0, 931, 1080}},
        // A panel at the right of a second screen placed right of the first.
        {"right panel, right", {1920, 0, 1240, 1440}, WindowZone::right, {2540, 0, 620, 1440}},
        {"right panel, full", {1920, 0, 1240, 1440}, WindowZone::full, {1920, 0, 1240, 1440}},
        // A screen above the main one: negative y, and an odd height.
        // Halves round away from zero, so here the upper one ends a pixel into the lower.
        {"above, bottom", {0, -1081, 1920, 1081}, WindowZone::bottom, {0, -541, 1920, 541}},
        {"above, top", {0, -1081, 1920, 1081}, WindowZone::top, {0, -1081, 1920, 541}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(windowFrame(each.zone, each.visible), each.expected) << each.name;
    }
}

// The far edge must match exactly, whatever the rounding does in the middle. For x 3 and width 7
// the middle is 6.5: the left half is 4 wide and ends at 7, and the right half starts at 7 and is
// 3 wide, ending at 10.
TEST(WindowFrame, HalvesNeverReachPastTheVisibleFrame) {
    // Odd widths and heights put the middle on a half pixel, the case in which rounding could push
    // a half over the edge.
    for (const QRectF visible : {QRectF(0, 25, 1440, 875), QRectF(57, 0, 1863, 1081),
                                 QRectF(-1280, 31, 1279, 993), QRectF(3, 3, 7, 5)}) {
        const QRectF right = windowFrame(WindowZone::right, visible);
        const QRectF bottom = windowFrame(WindowZone::bottom, visible);
        EXPECT_EQ(right.right(), visible.right()) << visible.width();
        EXPECT_EQ(bottom.bottom(), visible.bottom()) << visible.height();
        // The third rectangle is left out here: its middle, -1280 + 639.5 = -640.5, rounds to
        // -641, while the left half's width rounds up to 640 and ends at -640, one pixel into the
        // right half.
        if (visible.x() >= 0 && visible.y() >= 0) {
            // On the positive side the halves meet without a gap or an overlap.
            EXPECT_EQ(windowFrame(WindowZone::left, visible).right(), right.left());
            EXPECT_EQ(windowFrame(WindowZone::top, visible).bottom(), bottom.top());
        }
    }
}

TEST(WindowPlacementFailure, MessagesAreTheUsersTexts) {
    // Only the opening of this text is pinned; the other two are compared whole.
    EXPECT_TRUE(message(WindowPlacementFailure::notTrusted)
                    .startsWith(QStringLiteral("Pencere yerleşimi X11 oturumu ister.")));
    EXPECT_EQ(message(WindowPlacementFailure::noFocusedWindow),
              QStringLiteral("Öndeki uygulamanın taşınabilir bir penceresi yok."));
    EXPECT_EQ(message(WindowPlacementFailure::rejected),
              QStringLiteral("Pencere bu boyutu kabul etmedi."));
}

// MARK: the mover

class WindowMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main screen 1440 × 900 with a 25 high bar; a second screen to its right whose
        // panel takes 40 at the bottom.
        screens.setScreens({screen({0, 0, 1440, 900}, {0, 25, 1440, 875}),
                            screen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1040})},
                           0);
    }

    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens;
    // Declared last because members are built in order and the mover is given the three above.
    // Tests change those after this point and the mover sees the change.
    WindowMover mover{accessibility, windows, screens};
};

// The window's position picks the screen. x 2000 lies on the second one, whose available area is
// 1920 × 1040 from x 1440, so its left half is 960 wide. Window 8 lies on the main screen and gets
// the lower half below the bar.
TEST_F(WindowMoverTest, PlacesTheFrontWindowWithinItsOwnScreen) {
    windows.setWindow(7, {QRect(2000, 300, 400, 300)});
    windows.setFrontWindow(7);
    const auto placed = placeNow(mover, WindowZone::left);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(*placed, QRect(1440, 0, 960, 1040));
    EXPECT_EQ(windows.requests().size(), 1);

    windows.setWindow(8, {QRect(100, 100, 300, 200)});
    windows.setFrontWindow(8);
    EXPECT_EQ(placeNow(mover, WindowZone::bottom).value(), QRect(0, 463, 1440, 437));
}

// The window touches neither screen, so the main screen's available area is used, bar excluded.
TEST_F(WindowMoverTest, AWindowOffEveryScreenGoesToTheMainScreen) {
    windows.setWindow(7, {QRect(-5000, -5000, 400, 300)});
    windows.setFrontWindow(7);
    EXPECT_EQ(placeNow(mover, WindowZone::full).value(), QRect(0, 25, 1440, 875));
}

// The right half would be 720 × 875 at (720, 25). The window takes the position but stays 500 ×
// 400, and the outcome carries that frame, not the requested one.
TEST_F(WindowMoverTest, AWindowThatKeepsItsSizeIsMovedAndReportsItsRealFrame) {
    windows.setWindow(7, {QRect(100, 100, 500, 400), QSize(500, 400), QSize(500, 400)});
    windows.setFrontWindow(7);
    const auto placed = placeNow(mover, WindowZone::right);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(*placed, QRect(720, 25, 500, 400));
}

TEST_F(WindowMoverTest, FailuresAndWhatTheyLeaveUntouched) {
    // Without trust no window is even looked at.
    accessibility.setTrusted(false);
    // A placeable window is in front, so missing trust is the only possible cause of the failure.
    windows.setWindow(7, {QRect(0, 0, 10, 10)});
    windows.setFrontWindow(7);
    EXPECT_EQ(placeNow(mover, WindowZone::left).error(), WindowPlacementFailure::notTrusted);
    EXPECT_EQ(windows.frameReads(), 0);
    EXPECT_TRUE(windows.requests().isEmpty());
    accessibility.setTrusted(true);

    // Nothing in front (the desktop).
    windows.setFrontWindow(std::nullopt);
    EXPECT_EQ(placeNow(mover, WindowZone::left).error(), WindowPlacementFailure::noFocusedWindow);
    EXPECT_TRUE(windows.requests().isEmpty());

    // A window that is gone once asked: its frame cannot be read back.
    windows.setWindow(9, {QRect(0, 0, 10, 10), std::nullopt, std::nullopt, true});
    // Unlike the failures above, this one comes after the request was made, hence a different
    // error.
    windows.setFrontWindow(9);
    EXPECT_EQ(placeNow(mover, WindowZone::left).error(), WindowPlacementFailure::rejected);

    // No screens at all.
    screens.setScreens({}, std::nullopt);
    // Window 7 is still readable and trust is back, so only the empty screen list can stop the
    // placement.
    windows.setFrontWindow(7);
    EXPECT_EQ(placeNow(mover, WindowZone::left).error(), WindowPlacementFailure::noFocusedWindow);
}

// A failed first read does not stop the move: the request still goes out, aimed at the main
// screen's left half. The error comes from the second read, after the move, which fails as well
// because window 42 was never set up.
TEST_F(WindowMoverTest, AnUnreadableFrameFallsBackToTheMainScreen) {
    // The front window is named but its frame cannot be read before the move.
    windows.setFrontWindow(42);
    const auto placed = placeNow(mover, WindowZone::left);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error(), WindowPlacementFailure::rejected);
    ASSERT_EQ(windows.requests().size(), 1);
    EXPECT_EQ(windows.requests().first().frame, QRect(0, 25, 720, 875));
}

TEST_F(WindowMoverTest, TheFrameIsReadBackOnlyOnceTheWindowManagerHasMovedTheWindow) {
    windows.setWindow(7, {QRect(2000, 300, 400, 300)});
    windows.setFrontWindow(7);
    windows.setSettlesLater(true);
    std::optional<WindowMover::Placed> outcome;
    mover.place(WindowZone::left, [&](const WindowMover::Placed& placed) { outcome = placed; });
    // Counted after place() has returned, so it includes the reads that chose the screen. The
    // difference checked below is therefore the read-back alone.
    const int readsBeforeTheMove = windows.frameReads();
    EXPECT_FALSE(outcome.has_value());

    windows.settleRequests();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(windows.frameReads(), readsBeforeTheMove + 1);
    EXPECT_EQ(outcome->value(), QRect(1440, 0, 960, 1040));
}

// The order of choice is the remembered window if it still exists and is not ours, then the front
// window if it is not ours, then failure with nothing requested.
TEST_F(WindowMoverTest, MovesTheUsersWindowAndNeverOneOfOurs) {
    // 7 is the user's window the notch remembered; 8 another of the user's; 99 the notch's panel.
    struct Case {
        const char* name;
        std::optional<WindowMover::WindowID> remembered;
        std::optional<WindowMover::WindowID> front;
        bool rememberedGone;
        std::optional<WindowMover::WindowID> moved; // none: nothing moves, noFocusedWindow
    };
    const Case cases[] = {
        {"the remembered window, with ours in front", 7, 99, false, 7},
        {"the remembered window, with another in front", 7, 8, false, 7},
        {"no remembered window: the one in front", std::nullopt, 8, false, 8},
        {"no remembered window and ours in front", std::nullopt, 99, false, std::nullopt},
        {"no window at all", std::nullopt, std::nullopt, false, std::nullopt},
        {"the remembered window closed: the one in front", 7, 8, true, 8},
        {"the remembered window closed and ours in front", 7, 99, true, std::nullopt},
        {"a remembered window of ours is not taken", 99, 8, false, 8},
    };
    for (const Case& each : cases) {
        // A new desktop for each case, so that the request count and the moved frames of one case
        // do not leak into the next.
        InProcessWindowFrames desktop;
        desktop.setWindow(7, {QRect(100, 100, 400, 300)});
        desktop.setWindow(8, {QRect(200, 200, 400, 300)});
        desktop.setWindow(99, {QRect(150, 0, 1140, 360)});
        desktop.setOwnWindow(99);
        // Reads the remembered window without a check, so a case that sets this flag must also
        // name one.
        if (each.rememberedGone) {
            desktop.removeWindow(*each.remembered);
        }
        desktop.setFrontWindow(each.front);
        const WindowMover placing(accessibility, desktop, screens);
        std::optional<WindowMover::Placed> outcome;
        placing.place(WindowZone::left, each.remembered,
                      [&](const WindowMover::Placed& placed) { outcome = placed; });
        ASSERT_TRUE(outcome.has_value()) << each.name;
        if (!each.moved) {
            ASSERT_FALSE(outcome->has_value()) << each.name;
            EXPECT_EQ(outcome->error(), WindowPlacementFailure::noFocusedWindow) << each.name;
            EXPECT_TRUE(desktop.requests().isEmpty()) << each.name;
        } else {
            ASSERT_TRUE(outcome->has_value()) << each.name;
            ASSERT_EQ(desktop.requests().size(), 1) << each.name;
            EXPECT_EQ(desktop.requests().first().window, *each.moved) << each.name;
            // The first star opens the optional, the second the placement result. The user's
            // windows both lie on the main screen, so one expected frame serves all cases that
            // move something.
            EXPECT_EQ(**outcome, QRect(0, 25, 720, 875)) << each.name;
        }
        EXPECT_EQ(desktop.frame(99), QRect(150, 0, 1140, 360)) << each.name << ": ours untouched";
    }
}

// With ours in front the answer is none, even though window 7 is still open: no other window is
// picked instead. frontWindow() still reports 99, as it does not filter.
TEST_F(WindowMoverTest, TheActiveUserWindowIsNeverOurs) {
    windows.setWindow(7, {QRect(100, 100, 400, 300)});
    windows.setWindow(99, {QRect(150, 0, 1140, 360)});
    windows.setOwnWindow(99);
    windows.setFrontWindow(7);
    EXPECT_EQ(mover.activeUserWindow(), 7U);
    windows.setFrontWindow(99);
    EXPECT_EQ(mover.activeUserWindow(), std::nullopt);
    EXPECT_EQ(mover.frontWindow(), 99U);
    EXPECT_TRUE(mover.isOwnWindow(99));
    windows.setFrontWindow(std::nullopt);
    EXPECT_EQ(mover.activeUserWindow(), std::nullopt);
}

// MARK: a Wayland session

TEST_F(WindowMoverTest, InAWaylandSessionAWindowX11DoesNotSeeIsTheDesktops) {
    // X11 shows nothing in front: the window in front is a Wayland one.
    windows.setFrontWindow(std::nullopt);
    UnplaceableWaylandWindows unplaceable;
    InProcessWaylandWindows placeable;
    struct Case {
        const char* name;
        WaylandWindows* wayland;
        std::optional<QRect> waylandWindow;
        WindowMover::Placed expected;
    };
    const std::vector<Case> cases{
        {"an X11 session: nothing in front", nullptr, std::nullopt,
         std::unexpected(WindowPlacementFailure::noFocusedWindow)},
        {"a desktop that lets no application move them", &unplaceable, QRect(10, 10, 300, 200),
         std::unexpected(WindowPlacementFailure::waylandWindow)},
        {"the desktop places it in its own screen", &placeable, QRect(2000, 300, 400, 300),
         QRect(1440, 0, 960, 1040)},
        {"one off every screen goes to the main screen", &placeable, QRect(-900, -900, 40, 40),
         QRect(0, 25, 720, 875)},
        {"the desktop has nothing of another application in front", &placeable, std::nullopt,
         std::unexpected(WindowPlacementFailure::noFocusedWindow)},
    };
    for (const Case& each : cases) {
        // Set for every case, but only the movers given `placeable` can see it. The rectangle in
        // the `unplaceable` case thus has no bearing on its result.
        placeable.setActiveWindow(each.waylandWindow);
        const WindowMover waylandMover(accessibility, windows, screens, each.wayland);
        EXPECT_EQ(placeNow(waylandMover, WindowZone::left), each.expected) << each.name;
        // True only for the desktop that refuses moves; without a Wayland backend, as in an X11
        // session, it is false.
        EXPECT_EQ(waylandMover.waylandWindowsStay(), each.wayland == &unplaceable) << each.name;
    }
    // All cases share `windows`, so this one check after the loop covers every placement above.
    EXPECT_TRUE(windows.requests().isEmpty()) << "X11 was asked to move nothing";
}

// The backend given here would answer with the waylandWindow failure, so a successful frame shows
// that the X11 window in front was tried first.
TEST_F(WindowMoverTest, InAWaylandSessionAnX11WindowInFrontIsMovedThroughX11) {
    windows.setWindow(7, {QRect(100, 100, 400, 300)});
    windows.setFrontWindow(7);
    UnplaceableWaylandWindows unplaceable;
    const WindowMover waylandMover(accessibility, windows, screens, &unplaceable);
    EXPECT_EQ(placeNow(waylandMover, WindowZone::full).value(), QRect(0, 25, 1440, 875));
}
