/*
 * Checks how key syms map to media keys, and how a source reports them from a virtual X display. A
 * second X client types the keys and the source's callback collects them in a vector, which the
 * test waits on and compares. Starting, stopping and failing to start are covered too.
 */
#include "Platform/HotKeys/MediaKeys.h"
#include "Platform/HotKeys/X11MediaKeySource.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;
using testsupport::waitUntil;

namespace {
constexpr std::uint32_t raiseVolume = 0x1008FF13;
constexpr std::uint32_t brightnessDown = 0x1008FF03;
} // namespace

TEST(MediaKeySyms, TheXF86KeysMapToTheirMediaKeysAndNothingElseDoes) {
    EXPECT_EQ(mediaKeyForKeySym(raiseVolume), MediaKey::volumeUp);
    EXPECT_EQ(mediaKeyForKeySym(0x1008FF12), MediaKey::mute);
    EXPECT_EQ(mediaKeyForKeySym(brightnessDown), MediaKey::brightnessDown);
    EXPECT_EQ(mediaKeyForKeySym(0x1008FF04), MediaKey::keyboardBacklightToggle);
    EXPECT_EQ(mediaKeyForKeySym('j'), std::nullopt);
    // An XF86 key too, but one with no media key of its own.
    EXPECT_EQ(mediaKeyForKeySym(0x1008FF14), std::nullopt) << "XF86AudioPlay";
}

TEST(X11MediaKeys, RawPressesArriveEvenWhileAnotherClientGrabsTheKey) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard keyboard(display.name());
    // The server's layout must have both keys, or the typing below would press nothing meaningful.
    ASSERT_NE(keyboard.keyCode(raiseVolume), XCB_NO_SYMBOL);
    ASSERT_NE(keyboard.keyCode(brightnessDown), XCB_NO_SYMBOL);

    X11MediaKeySource source(display.name());
    std::vector<MediaKey> presses;
    ASSERT_TRUE(source.start([&](MediaKey key) { presses.push_back(key); }));
    EXPECT_TRUE(source.isListening());

    // The desktop holds the volume key, as a desktop's own volume handling does.
    keyboard.grab(keyboard.keyCode(raiseVolume), 0);
    // Typed first, so a press wrongly reported for "j" would stand at the front of the list.
    keyboard.type({}, 'j');
    keyboard.type({}, raiseVolume);
    keyboard.type({}, brightnessDown);
    // Brightness is typed last. Were releases reported as well, the volume key would appear twice
    // before it and the comparison would fail.
    ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
    EXPECT_EQ(presses, (std::vector<MediaKey>{MediaKey::volumeUp, MediaKey::brightnessDown}))
        << "one press each, releases and other keys ignored";

    source.stop();
    keyboard.type({}, raiseVolume);
    // Gives a press that was still reported after the stop a chance to be delivered before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.size(), 2u);
}

TEST(X11MediaKeys, WithoutADisplayTheKeysAreUnavailable) {
    X11MediaKeySource source(":no-such-display");
    const auto started = source.start([](MediaKey) {});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), MediaKeyFailure::unavailable);
    EXPECT_FALSE(source.isListening());
}
