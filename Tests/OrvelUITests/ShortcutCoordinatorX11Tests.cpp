#include "OrvelUI/ShortcutCoordinator.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/HotKeys/X11HotKeyCenter.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::waitUntil;

// A binding on a key only another layout has ("ş" of the Turkish one) is refused while the US
// layout is in use and works as soon as the user switches to Turkish; switching back refuses it
// again, with its reason in the shortcuts tab, and the next switch brings it back. The binding on
// a key both layouts have works throughout.
TEST(ShortcutCoordinatorOnX11, ABindingOnAKeyOfAnotherLayoutWorksWhileThatLayoutIsInUse) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    auto center = std::make_unique<X11HotKeyCenter>(display.name());
    ASSERT_TRUE(center->isConnected());
    ShortcutCoordinator coordinator(std::move(center));
    std::vector<ShortcutAction> performed;
    coordinator.start([&](ShortcutAction action) { performed.push_back(action); });

    constexpr std::uint32_t scedilla = 0x1ba;
    constexpr std::uint32_t controlAlt = keycodes::controlModifier | keycodes::optionModifier;
    coordinator.apply({{u"togglePanel"_s, {keycodes::keySymKeyCodeFlag | scedilla, controlAlt}},
                       {u"joinNextMeeting"_s, {*keycodes::keyCode('j'), controlAlt}}});
    ASSERT_EQ(coordinator.failures().keys(), QList{ShortcutAction::togglePanel});

    const struct {
        const char* layout;
        bool turkishKeyWorks;
    } steps[] = {{"tr", true}, {"us", false}, {"tr", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.layout);
        ASSERT_EQ(
            QProcess::execute(u"setxkbmap"_s, {u"-display"_s, QString::fromLatin1(display.name()),
                                               QString::fromLatin1(step.layout)}),
            0);
        ASSERT_TRUE(waitUntil([&] {
            return coordinator.failures().contains(ShortcutAction::togglePanel) !=
                   step.turkishKeyWorks;
        }));
        EXPECT_EQ(coordinator.failures().size(), step.turkishKeyWorks ? 0 : 1);
        performed.clear();
        testsupport::XTestKeyboard keyboard{display.name()};
        std::vector<ShortcutAction> expected;
        if (step.turkishKeyWorks) {
            keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, scedilla);
            expected.push_back(ShortcutAction::togglePanel);
        }
        keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'j');
        expected.push_back(ShortcutAction::joinNextMeeting);
        ASSERT_TRUE(waitUntil([&] { return performed.size() >= expected.size(); }));
        EXPECT_EQ(performed, expected);
    }
}
