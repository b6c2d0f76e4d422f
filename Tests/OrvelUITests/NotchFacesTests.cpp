// The notch as the app coordinator reaches it: the coordinator's own faces, and each module hook
// the application calls the one of the module that declared it, empty where no module did.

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

// The top 25 pixels are kept out of the available area, so a placement worked out from the full
// geometry would give a different frame.
ScreenReport laptop() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1440, 900);
    report.availableGeometry = QRect(0, 25, 1440, 875);
    return report;
}

// The clock is fixed, so nothing here depends on the real time. The tests declare the scheduler
// and screens before whatever owns the coordinator, so both are destroyed after it.
std::shared_ptr<NotchCoordinator> coordinatorWith(ManualScheduler& scheduler,
                                                  const InProcessScreenList& screens,
                                                  std::vector<NotchModuleFactory> factories) {
    return std::make_shared<NotchCoordinator>(
        testsupport::notchEnvironment(
            scheduler, [] { return Date(800000000); }, screens),
        factories);
}

TEST(NotchFaces, EachHookIsTheOneOfTheModuleThatDeclaredIt) {
    ManualScheduler scheduler;
    InProcessScreenList screens({laptop()}, 0);
    InProcessAccessibility accessibility;
    InProcessWindowFrames windows;
    // Window 3 starts well away from the top zone and is made the front one, so the frame checked
    // later can only come from a move.
    windows.setWindow(3, {QRect(10, 10, 300, 200)});
    windows.setFrontWindow(3);
    InProcessMenuBarStatusArea statusArea;
    // The trust check captures accessibility by reference, so that object has to outlive the
    // window module.
    auto coordinator =
        coordinatorWith(scheduler, screens,
                        {windowModuleFactory(WindowMover(accessibility, windows, screens),
                                             [&] { return accessibility.isTrusted(); }),
                         menuBarModuleFactory(statusArea, screens), forceDeleteModuleFactory()});
    NotchModules faces = notchModules(coordinator);

    // The casts pick the matching base of the same coordinator, so equal pointers mean the faces
    // are the coordinator itself and not a wrapper or copy.
    EXPECT_EQ(faces.host.get(), static_cast<NotchHost*>(coordinator.get()));
    EXPECT_EQ(faces.debugHooks.get(), static_cast<NotchDebugHooks*>(coordinator.get()));
    EXPECT_EQ(faces.registry.get(), static_cast<NotchModuleSwitches*>(&coordinator->modules()));
    // An assertion, not an expectation, so the test stops here instead of calling an empty hook.
    ASSERT_TRUE(faces.hooks.placeWindow);
    EXPECT_TRUE(faces.hooks.placeWindow(WindowZone::top));
    // The top zone is the upper half of the available area: it starts at y 25, and half of 875 is
    // 437.5, which comes out as 438.
    EXPECT_EQ(windows.frame(3), QRect(0, 25, 1440, 438));

    // The cast is unchecked: it relies on the id "menubar" belonging to the module built by
    // menuBarModuleFactory.
    auto& menuBar =
        static_cast<MenuBarModule&>(*coordinator->registry().module(QStringLiteral("menubar")));
    ASSERT_TRUE(faces.hooks.menuBar);
    EXPECT_FALSE(faces.hooks.menuBar->isSeparatorEnabled());
    // Turning the separator on through the hook has to switch on the registered module itself,
    // which shows that both reach the same state.
    faces.hooks.menuBar->setSeparatorEnabled(true);
    EXPECT_TRUE(menuBar.isEnabled());
    EXPECT_TRUE(faces.hooks.menuBar->isSeparatorEnabled());

    const QList<std::pair<QString, bool>> states = coordinator->modules().moduleStates();
    // The states come in the order of the factories above. The menubar entry is on here after the
    // hook switched it on.
    EXPECT_EQ(states, (QList<std::pair<QString, bool>>{{QStringLiteral("window"), true},
                                                       {QStringLiteral("menubar"), true},
                                                       {QStringLiteral("forcedelete"), true}}));

    // The host keeps the notch, and with it the modules its hooks reach, alive as long as the app
    // coordinator holds it.
    std::weak_ptr<NotchCoordinator> watched = coordinator;
    coordinator.reset();
    EXPECT_FALSE(watched.expired());
    // Clearing the faces drops the remaining owners. Were a shared pointer to the coordinator kept
    // inside the coordinator or its modules, the cycle would keep it alive and the next check
    // would fail.
    faces = NotchModules{};
    EXPECT_TRUE(watched.expired());
}

TEST(NotchFaces, AHookNoModuleDeclaredIsEmpty) {
    ManualScheduler scheduler;
    InProcessScreenList screens({laptop()}, 0);
    // One module is registered, so the hooks are empty because that module declares none of them,
    // not because the registry is empty. The faces are the only thing left holding this
    // coordinator.
    const NotchModules faces =
        notchModules(coordinatorWith(scheduler, screens, {forceDeleteModuleFactory()}));
    EXPECT_FALSE(faces.hooks.toggleAwake);
    EXPECT_FALSE(faces.hooks.placeWindow);
    EXPECT_FALSE(faces.hooks.menuBar);
    EXPECT_FALSE(faces.hooks.openSystemMonitorDashboard);
    // The hooks the notch calls itself stay with the notch.
    EXPECT_FALSE(faces.hooks.connect);
    EXPECT_FALSE(faces.hooks.applySettings);
}

} // namespace
