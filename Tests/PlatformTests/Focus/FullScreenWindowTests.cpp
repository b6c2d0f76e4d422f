/*
 * Drives an X11FullScreenProbe against a fake window manager on a virtual display, so the test
 * sets the active window and its states and the probe reads them back. One probe serves the whole
 * first test, so each expectation after a change shows that the answer follows the current state.
 * The second test gives the probe a display with no server.
 */
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/Focus/X11FullScreenProbe.h"

#include "FakeWindowManager.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

// What only the X11 probe does; what every probe does is in FocusContractTests.cpp.

using namespace orvel;

TEST(X11FullScreenProbe, ReadsTheFullScreenStateOfTheActiveWindow) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::FakeWindowManager manager(display.name());
    ASSERT_TRUE(manager.isConnected());
    X11FullScreenProbe probe(display.name());

    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "no window manager, no active window";

    const xcb_window_t player = manager.createWindow();
    const xcb_window_t editor = manager.createWindow();
    // Full screen comes second here, so looking at the first state alone would not find it.
    manager.setStates(player, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
    manager.setStates(editor, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});

    manager.setActiveWindow(player);
    EXPECT_TRUE(probe.isFrontmostWindowFullScreen());
    manager.setActiveWindow(editor);
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "maximized is not full screen";
    manager.setStates(editor, {"_NET_WM_STATE_FULLSCREEN"});
    EXPECT_TRUE(probe.isFrontmostWindowFullScreen());

    manager.clearActiveWindow();
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
    manager.setActiveWindow(player);
    // player still had the full-screen state when made active, so only its destruction can turn
    // the answer to no.
    manager.destroyWindow(player);
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "an active window that is gone";
}

TEST(X11FullScreenProbe, WithoutAnXServerTheAnswerIsNo) {
    X11FullScreenProbe probe(QByteArrayLiteral(":4095"));
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
    // Asked twice because a failed connection must leave the probe usable for later calls.
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
}
