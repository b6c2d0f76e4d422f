/*
 * Builds modules through their registration factories and checks that the returned hooks and
 * callbacks reach the module behind them. The factory host supplies the controller and screens,
 * and a factory may also return no registration at all. The registration owns its module, so
 * references taken from it are good only while it lives.
 */
#include "NotchModules/ForceDelete/ForceDeleteRegistration.h"
#include "NotchModules/MenuBar/MenuBarModule.h"
#include "NotchModules/MenuBar/MenuBarRegistration.h"
#include "NotchModules/Window/WindowModule.h"
#include "NotchModules/Window/WindowRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include "OrvelCore/Settings.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/StandIns/MenuBarStatusArea.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

namespace {

// The top 25 pixels are kept out of the available area, which leaves 875 to divide between zones.
ScreenReport laptop() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = QRect(0, 25, 1440, 875);
    return report;
}

} // namespace

TEST(WindowRegistration, TheShortcutsAndSettingsReachTheModule) {
    NotchFactoryHost stage;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens({laptop()}, 0);
    windows.setWindow(3, {QRect(10, 10, 300, 200)});
    windows.setFrontWindow(3);
    std::optional<NotchModuleRegistration> made = stage.build(windowModuleFactory(
        WindowMover(accessibility, windows, screens), [&] { return accessibility.isTrusted(); }));
    ASSERT_TRUE(made);
    // The cast is unchecked and relies on the factory building a WindowModule. The reference
    // points into the registration, which has to stay in scope.
    auto& module = static_cast<WindowModule&>(*made->module);
    ASSERT_TRUE(made->hooks.placeWindow && made->hooks.applySettings);

    module.setEnabled(false);
    EXPECT_TRUE(made->hooks.placeWindow(WindowZone::top)) << "shortcuts work while switched off";
    // The top half of 875 is 437.5 and comes out as 438, at the full width of 1440.
    EXPECT_EQ(windows.frame(3), QRect(0, 25, 1440, 438));
    windows.setFrontWindow(std::nullopt);
    // The hook passes on the result of the placement, so a caller can tell that nothing was moved.
    EXPECT_FALSE(made->hooks.placeWindow(WindowZone::top));

    Settings settings;
    settings.windowSnapsOnDrag = true;
    made->hooks.applySettings(settings);
    EXPECT_TRUE(module.snapsOnDrag());
}

TEST(WindowRegistration, ThePaneClosesToTheCalmNotch) {
    NotchFactoryHost stage;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    std::optional<NotchModuleRegistration> made =
        stage.build(windowModuleFactory(WindowMover(accessibility, windows, stage.screens)));
    ASSERT_TRUE(made);
    auto* module = static_cast<WindowModule*>(made->module.get());
    // Expanding first makes the calm state at the end a real change brought about by the callback.
    stage.controller.setState(NotchState::expanded);
    ASSERT_TRUE(module->onClose());
    // The first pair of brackets fetches the callback that the registration installed, the second
    // runs it.
    module->onClose()();
    EXPECT_EQ(stage.controller.state(), NotchState::calm);
}

TEST(MenuBarRegistration, NoModuleWhereTheTrayCannotPlaceASeparator) {
    // A Linux tray shows an application's icon but never places it among the others' or hides
    // them: a separator there would be a switch and a tile that do nothing.
    NotchFactoryHost stage;
    UnavailableMenuBarStatusArea tray;
    EXPECT_FALSE(stage.build(menuBarModuleFactory(tray, stage.screens)));
}

TEST(MenuBarRegistration, TheHooksDriveTheSeparator) {
    NotchFactoryHost stage;
    // A status area that arranges items, without a button window yet.
    InProcessMenuBarStatusArea area;
    std::optional<NotchModuleRegistration> made =
        stage.build(menuBarModuleFactory(area, stage.screens));
    ASSERT_TRUE(made && made->hooks.menuBar);
    const NotchMenuBarHooks& separator = *made->hooks.menuBar;
    auto* module = static_cast<MenuBarModule*>(made->module.get());
    // Both start off: the separator is installed by enabling it, not by building the module.
    EXPECT_FALSE(separator.isSeparatorEnabled());
    EXPECT_FALSE(module->controller().isInstalled());

    separator.setSeparatorEnabled(true);
    EXPECT_TRUE(module->isEnabled());
    EXPECT_TRUE(module->controller().isInstalled());
    // Collapsing takes effect even though the separator has no place in the bar, so visibility and
    // placement have to be read separately.
    separator.collapse();
    EXPECT_EQ(module->controller().visibility(), MenuBarVisibility::collapsed);
    // Not placed in the bar (yet), and the tile says so.
    EXPECT_FALSE(module->controller().isPlaced());
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Tepside yer yok"));

    separator.setSeparatorEnabled(false);
    EXPECT_FALSE(module->controller().isInstalled());
    // Switching off while collapsed also returns to expanded, so the collapsed state does not
    // outlive the separator.
    EXPECT_EQ(module->controller().visibility(), MenuBarVisibility::expanded);
}

// Whether the module opens its own window depends on the callback: the answer is false after
// building and turns true once connect() has handed the callback over.
TEST(ForceDeleteRegistration, OpensThroughTheApplicationsCallback) {
    NotchFactoryHost stage;
    std::optional<NotchModuleRegistration> made = stage.build(forceDeleteModuleFactory());
    ASSERT_TRUE(made && made->hooks.connect);
    const std::unique_ptr<NotchModule>& built = made->module;
    EXPECT_FALSE(built->opensOwnWindow());
    int opened = 0;
    NotchHostCallbacks callbacks;
    callbacks.onOpenForceDelete = [&] { ++opened; };
    made->hooks.connect(callbacks);
    EXPECT_TRUE(built->opensOwnWindow());
    // Activating the tool now runs the application's callback, exactly once.
    built->activateTool(stage.controller);
    EXPECT_EQ(opened, 1);
}
