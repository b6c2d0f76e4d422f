// The faces the app coordinator reaches: each the hook of the module that declared it, and the
// face's default where no module did.

#include "NotchCoordinatorEnvironment.h"
#include "NotchModules/ForceDelete/ForceDeleteRegistration.h"
#include "NotchModules/MenuBar/MenuBarModule.h"
#include "NotchModules/MenuBar/MenuBarRegistration.h"
#include "NotchModules/Window/WindowRegistration.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Notch/NotchFaces.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/StandIns/MenuBarStatusArea.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

ScreenReport laptop() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = QRect(0, 25, 1440, 875);
    return report;
}

std::shared_ptr<NotchCoordinator> coordinatorWith(ManualScheduler& scheduler,
                                                  const InProcessScreenList& screens,
                                                  std::vector<NotchModuleFactory> factories) {
    return std::make_shared<NotchCoordinator>(
        testsupport::notchEnvironment(
            scheduler, [] { return Date(800000000); }, screens),
        factories);
}

TEST(NotchFaces, EachFaceIsTheHookOfTheModuleThatDeclaredIt) {
    ManualScheduler scheduler;
    InProcessScreenList screens({laptop()}, 0);
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    windows.setWindow(3, {QRect(10, 10, 300, 200)});
    windows.setFrontWindow(3);
    InProcessMenuBarStatusArea statusArea;
    auto coordinator =
        coordinatorWith(scheduler, screens,
                        {windowModuleFactory(WindowMover(accessibility, windows, screens),
                                             [&] { return accessibility.isTrusted(); }),
                         menuBarModuleFactory(statusArea, screens), forceDeleteModuleFactory()});
    NotchModules faces = notchModules(coordinator);

    EXPECT_EQ(faces.registry.get(), static_cast<NotchModuleSwitches*>(&coordinator->modules()));
    ASSERT_NE(faces.windowPlacement, nullptr);
    EXPECT_TRUE(faces.windowPlacement->placeWindow(WindowZone::top));
    EXPECT_EQ(windows.frame(3), QRect(0, 25, 1440, 438));

    auto& menuBar =
        static_cast<MenuBarModule&>(*coordinator->registry().module(QStringLiteral("menubar")));
    ASSERT_NE(faces.menuBar, nullptr);
    EXPECT_FALSE(faces.menuBar->isMenuBarSeparatorEnabled());
    faces.menuBar->setMenuBarSeparatorEnabled(true);
    EXPECT_TRUE(menuBar.isEnabled());
    EXPECT_TRUE(faces.menuBar->isMenuBarSeparatorEnabled());

    const QList<std::pair<QString, bool>> states = coordinator->modules().moduleStates();
    EXPECT_EQ(states, (QList<std::pair<QString, bool>>{{QStringLiteral("window"), true},
                                                       {QStringLiteral("menubar"), true},
                                                       {QStringLiteral("forcedelete"), true}}));

    // The faces keep the notch alive as long as the app coordinator holds them.
    std::weak_ptr<NotchCoordinator> watched = coordinator;
    coordinator.reset();
    EXPECT_FALSE(watched.expired());
    faces = NotchModules{};
    EXPECT_TRUE(watched.expired());
}

TEST(NotchFaces, AFaceNoModuleDeclaredIsItsDefault) {
    ManualScheduler scheduler;
    InProcessScreenList screens({laptop()}, 0);
    const NotchModules faces =
        notchModules(coordinatorWith(scheduler, screens, {forceDeleteModuleFactory()}));
    EXPECT_NE(dynamic_cast<NoAwakeToggle*>(faces.awake.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoWindowPlacement*>(faces.windowPlacement.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoMenuBarSeparator*>(faces.menuBar.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoSystemMonitorDashboard*>(faces.systemMonitor.get()), nullptr);
}

} // namespace
