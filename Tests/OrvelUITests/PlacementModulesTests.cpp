/*
 * Exercises the window, menu bar and force-delete modules through the interfaces the application
 * uses instead of their concrete types. Some tests build a module directly or from its factory on
 * a small host; the last runs all three factories through a coordinator and checks that the
 * application is handed the very same objects. Windows, screens and accessibility are in-process
 * versions, so no real desktop is touched.
 */
#include "OrvelUI/Notch/PlacementModules.h"

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Settings.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The top 25 pixels are reserved, and 25 + 875 gives the full height of 900. Placement has to work
// from the available area, so a result starting at y = 0 would be wrong.
ScreenReport laptop() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = QRect(0, 25, 1440, 875);
    return report;
}

} // namespace

TEST(PlacementModules, TheWindowFaceShortcutsAndSettingsReachTheModule) {
    ManualScheduler scheduler;
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    InProcessScreenList screens({laptop()}, 0);
    windows.setWindow(3, {QRect(10, 10, 300, 200)});
    windows.setFrontWindow(3);
    AppWindowModule module(scheduler, WindowMover(accessibility, windows, screens),
                           [&] { return accessibility.isTrusted(); });
    // Seen as the base type, as the coordinator holds it. The casts below then prove that the
    // other interfaces can be reached from a plain NotchModule.
    NotchModule& asRegistered = module;
    auto* placement = dynamic_cast<WindowPlacement*>(&asRegistered);
    auto* hooks = dynamic_cast<NotchModuleHooks*>(&asRegistered);
    ASSERT_TRUE(placement && hooks);

    module.setEnabled(false);
    EXPECT_TRUE(placement->placeWindow(WindowZone::top)) << "shortcuts work while switched off";
    // The top half of the available area at full width: it starts at y = 25, and half of 875 is
    // 437.5, rounded up to 438.
    EXPECT_EQ(windows.frame(3), QRect(0, 25, 1440, 438));
    windows.setFrontWindow(std::nullopt);
    // With no window in front there is nothing to place, and the caller learns it from the false
    // result.
    EXPECT_FALSE(placement->placeWindow(WindowZone::top));

    Settings settings;
    settings.windowSnapsOnDrag = true;
    hooks->applySettings(settings);
    EXPECT_TRUE(module.snapsOnDrag());
}

TEST(PlacementModules, TheWindowPaneClosesToTheCalmNotch) {
    testsupport::NotchFactoryHost stage({laptop()});
    std::unique_ptr<NotchModule> built = windowModuleFactory()(stage.context);
    auto* module = dynamic_cast<AppWindowModule*>(built.get());
    ASSERT_NE(module, nullptr);
    // Starts from expanded, so that the calm state at the end can only come from closing the pane.
    stage.controller.setState(NotchState::expanded);
    ASSERT_TRUE(module->onClose());
    // onClose() returns a function; the second pair of parentheses calls it.
    module->onClose()();
    EXPECT_EQ(stage.controller.state(), NotchState::calm);
}

TEST(PlacementModules, TheMenuBarFaceDrivesTheSeparator) {
    testsupport::NotchFactoryHost stage({laptop()});
    std::unique_ptr<NotchModule> built = menuBarModuleFactory()(stage.context);
    auto* separator = dynamic_cast<MenuBarSeparator*>(built.get());
    // Both casts start from the same built object, so what is switched through the separator
    // interface can be observed on the module and its controller.
    auto* module = dynamic_cast<MenuBarModule*>(built.get());
    ASSERT_TRUE(separator && module);
    EXPECT_FALSE(separator->isMenuBarSeparatorEnabled());
    EXPECT_FALSE(module->controller().isInstalled());

    separator->setMenuBarSeparatorEnabled(true);
    EXPECT_TRUE(module->isEnabled());
    EXPECT_TRUE(module->controller().isInstalled());
    // Collapsing is accepted although the separator has no place on screen: visibility and
    // placement are kept apart.
    separator->collapseMenuBar();
    EXPECT_EQ(module->controller().visibility(), MenuBarVisibility::collapsed);
    // This desktop has no status area to place it in, and the tile says so.
    EXPECT_FALSE(module->controller().isPlaced());
    EXPECT_EQ(module->toolMeta(), QStringLiteral("Menü çubuğunda yer yok"));

    separator->setMenuBarSeparatorEnabled(false);
    EXPECT_FALSE(module->controller().isInstalled());
    // Switching off also undoes the collapse, so the state does not stay collapsed with no
    // separator installed to expand it again.
    EXPECT_EQ(module->controller().visibility(), MenuBarVisibility::expanded);
}

TEST(PlacementModules, ForceDeleteOpensThroughTheApplicationsCallback) {
    testsupport::NotchFactoryHost stage({laptop()});
    std::unique_ptr<NotchModule> built = forceDeleteModuleFactory()(stage.context);
    auto* hooks = dynamic_cast<NotchModuleHooks*>(built.get());
    ASSERT_NE(hooks, nullptr);
    // Before connecting there is no callback to open the window with, so the module does not claim
    // to open one. The answer changes to true once the callback is there.
    EXPECT_FALSE(built->opensOwnWindow());
    int opened = 0;
    NotchHost::Callbacks callbacks;
    callbacks.onOpenForceDelete = [&] { ++opened; };
    hooks->connect(callbacks);
    EXPECT_TRUE(built->opensOwnWindow());
    built->activateTool(stage.controller);
    EXPECT_EQ(opened, 1);
}

TEST(PlacementModules, TheCoordinatorFindsTheFaces) {
    ManualScheduler scheduler;
    InProcessScreenList screens({laptop()}, 0);
    NotchCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    environment.now = [] { return Date(800000000); };
    environment.screens = &screens;
    environment.sessionEvents = std::make_shared<InProcessSessionEventCenter>();
    // Answers that no variable is set, so the outcome does not depend on the environment the tests
    // run in.
    environment.environmentVariable = [](const char*) { return std::optional<QByteArray>(); };
    environment.runsClock = false;
    auto coordinator = std::make_shared<NotchCoordinator>(
        std::move(environment),
        std::vector<NotchModuleFactory>{windowModuleFactory(), menuBarModuleFactory(),
                                        forceDeleteModuleFactory()});
    const NotchModules faces = notchModules(coordinator);
    // The modules keep the order of their factories, so index 0 is the window module and index 1
    // the menu bar. The cast is needed because an interface's address may differ from that of the
    // module containing it.
    EXPECT_EQ(faces.windowPlacement.get(),
              dynamic_cast<WindowPlacement*>(coordinator->modules()[0].get()));
    EXPECT_EQ(faces.menuBar.get(),
              dynamic_cast<MenuBarSeparator*>(coordinator->modules()[1].get()));
    const QList<std::pair<QString, bool>> states = coordinator->moduleStates();
    // Listed in factory order with the defaults: only the menu bar module starts switched off.
    EXPECT_EQ(states, (QList<std::pair<QString, bool>>{{QStringLiteral("window"), true},
                                                       {QStringLiteral("menubar"), false},
                                                       {QStringLiteral("forcedelete"), true}}));
}
