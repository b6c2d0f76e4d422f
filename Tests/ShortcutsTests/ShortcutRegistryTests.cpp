/*
 * Tests how ShortcutRegistry ties key combinations to actions and hands presses to the callback
 * given to start(). Most tests use an in-process center, where press() plays the keyboard and
 * takeElsewhere() or refuseWith() makes a registration fail; the last one types on a virtual X11
 * display. Registering and starting may come in either order, but a press reaches the callback
 * only when both are in place.
 */
#include "Shortcuts/ShortcutRegistry.h"

#include "Platform/HotKeys/InProcessHotKeyCenter.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/HotKeys/X11HotKeyCenter.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

using namespace orvel;
using Error = ShortcutRegistry::RegistrationError;

namespace {

class ShortcutRegistryTest : public ::testing::Test {
protected:
    InProcessHotKeyCenter center;
    // Built on center, so it has to be declared after it; members are destroyed in reverse order,
    // and the registry goes first.
    ShortcutRegistry registry{center};
    std::vector<ShortcutAction> triggered;

    void startRecording() {
        registry.start([this](ShortcutAction action) { triggered.push_back(action); });
    }
};

} // namespace

TEST_F(ShortcutRegistryTest, APressCallsBackWithTheActionOfItsPosition) {
    startRecording();
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::joinNextMeeting));
    ASSERT_TRUE(registry.registerShortcut({0, 0x1000}, ShortcutAction::windowCenter));
    const auto registrations = center.registrations();
    ASSERT_EQ(registrations.size(), 2);
    // The second part of the id is the action's position among all actions, not the order of
    // registration: 0 and 11, not 0 and 1.
    EXPECT_EQ(registrations.at(0).id, (HotKeyID{ShortcutRegistry::signature, 0}));
    EXPECT_EQ(registrations.at(1).id, (HotKeyID{ShortcutRegistry::signature, 11}));
    // Pressed in the opposite order of registration, so the expected list shows that each press
    // finds its action by id.
    center.press(0, 0x1000);
    center.press(38, 0x300);
    center.press(38, 0x100); // not registered
    EXPECT_EQ(triggered,
              (std::vector{ShortcutAction::windowCenter, ShortcutAction::joinNextMeeting}));
    EXPECT_EQ(registry.registeredActions(),
              (std::set{ShortcutAction::joinNextMeeting, ShortcutAction::windowCenter}));
}

TEST_F(ShortcutRegistryTest, AMaskWithoutAModifierIsRefusedAndLeavesTheEarlierOne) {
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::togglePanel));
    // 0x400 is not zero, yet it counts as no modifier, so a plain test for zero would let it
    // through.
    for (const std::uint32_t mask : {0U, 0x400U}) {
        EXPECT_EQ(registry.registerShortcut({9, mask}, ShortcutAction::togglePanel),
                  std::unexpected(Error::missingModifier()));
    }
    // The refusal comes before the earlier registration is touched, so key 38 still works for this
    // action.
    EXPECT_EQ(registry.registeredActions(), std::set{ShortcutAction::togglePanel});
    EXPECT_EQ(center.registrations().at(0).keyCode, 38U);
    EXPECT_TRUE(registry.registerShortcut({0, 0x200}, ShortcutAction::toggleNotch)); // Shift+A
}

TEST_F(ShortcutRegistryTest, ANewCombinationReplacesTheOldAndAFailedOneLeavesNone) {
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::togglePanel));
    ASSERT_TRUE(registry.registerShortcut({9, 0x300}, ShortcutAction::togglePanel));
    ASSERT_EQ(center.registrations().size(), 1);
    EXPECT_EQ(center.registrations().at(0).keyCode, 9U);

    center.takeElsewhere(40, 0x300);
    // Has to exist before the failing call, whose log line is counted below.
    testsupport::LogCapture log;
    EXPECT_EQ(registry.registerShortcut({40, 0x300}, ShortcutAction::togglePanel),
              std::unexpected(Error::alreadyTaken()));
    // Unlike a missing modifier, a combination taken elsewhere costs the action its old shortcut:
    // key 9 is already given up when the center refuses key 40.
    EXPECT_TRUE(registry.registeredActions().empty());
    EXPECT_TRUE(center.registrations().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("kısayol kaydedilemedi: 10")), 1);

    // A status with no error of its own is passed on unchanged inside systemError.
    center.refuseWith(-50);
    EXPECT_EQ(registry.registerShortcut({38, 0x300}, ShortcutAction::togglePanel),
              std::unexpected(Error::systemError(-50)));
}

TEST_F(ShortcutRegistryTest, PressesBeforeStartAfterUnregisterAllAndAfterStopReachNobody) {
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::toggleAwake));
    center.press(38, 0x300); // the first registration installed the handler, but no callback yet
    EXPECT_TRUE(triggered.empty());
    // The shortcut was registered earlier and is not registered again; start() alone makes it
    // reach the callback.
    startRecording();
    center.press(38, 0x300);
    registry.unregisterAll();
    center.press(38, 0x300);
    // Of the three presses just the middle one counts: the first had no callback, the last no
    // registration.
    EXPECT_EQ(triggered, std::vector{ShortcutAction::toggleAwake});

    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::toggleAwake));
    registry.stop();
    EXPECT_FALSE(center.hasHandler());
    EXPECT_TRUE(center.registrations().isEmpty());
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::toggleAwake));
    center.press(38, 0x300); // registered again, but stop dropped the callback
    EXPECT_EQ(triggered.size(), 1U);
}

TEST(ShortcutRegistryOnX11, ATypedCombinationTriggersItsActionOnce) {
    // Declared first so that it is destroyed last, after the center and keyboards that connect to
    // it by name.
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    X11HotKeyCenter center(display.name());
    ShortcutRegistry registry(center);
    std::vector<ShortcutAction> triggered;
    registry.start([&](ShortcutAction action) { triggered.push_back(action); });
    ASSERT_TRUE(registry.registerShortcut({38, 0x300}, ShortcutAction::joinNextMeeting));
    // 0x1800 is 0x1000 + 0x800, the Ctrl+Alt typed below with "k"; 0x300 above is Shift+Super with
    // "j".
    ASSERT_TRUE(registry.registerShortcut({40, 0x1800}, ShortcutAction::dismissCurrentAlert));

    testsupport::XTestKeyboard keyboard(display.name());
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, 'j');
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'k');
    // X11 delivers key events asynchronously, so the test waits for both. The exact comparison
    // after it also fails on an extra trigger that has arrived by then.
    ASSERT_TRUE(testsupport::waitUntil([&] { return triggered.size() >= 2; }));
    EXPECT_EQ(triggered,
              (std::vector{ShortcutAction::joinNextMeeting, ShortcutAction::dismissCurrentAlert}));

    // Another client holding a combination makes it taken.
    testsupport::XTestKeyboard other(display.name());
    // Grabs Super+T over a separate connection. Key code 17 with 0x100 is the same combination, so
    // the X server refuses the registry's own grab.
    other.grab(other.keyCode('t'), keycodes::x11Super);
    EXPECT_EQ(registry.registerShortcut({17, 0x100}, ShortcutAction::toggleAwake),
              std::unexpected(Error::alreadyTaken()));
}
