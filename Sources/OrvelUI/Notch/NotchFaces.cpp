/*
 * Hands one coordinator out under several interfaces that share its ownership, and copies out the
 * hooks its modules declared.
 */
#include "OrvelUI/Notch/NotchFaces.h"

#include "OrvelUI/Notch/NotchCoordinator.h"

namespace orvel {

namespace {

// The hook of the first module that declared it; empty when none did.
template <typename Hook>
Hook firstDeclared(const NotchModuleRoster& modules, Hook NotchModuleHooks::*hook) {
    const Hook* declared = modules.firstHook(hook);
    return declared != nullptr ? *declared : Hook{};
}

} // namespace

NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator) {
    NotchModules notch;
    const NotchModuleRoster& modules = coordinator->modules();
    notch.hooks.toggleAwake = firstDeclared(modules, &NotchModuleHooks::toggleAwake);
    notch.hooks.placeWindow = firstDeclared(modules, &NotchModuleHooks::placeWindow);
    notch.hooks.openSystemMonitorDashboard =
        firstDeclared(modules, &NotchModuleHooks::openSystemMonitorDashboard);
    notch.hooks.menuBar = firstDeclared(modules, &NotchModuleHooks::menuBar);
    // The aliasing constructor makes a pointer that targets the module roster but counts as an
    // owner of the coordinator, so the roster stays alive while this pointer is held.
    notch.registry = std::shared_ptr<NotchModuleSwitches>(coordinator, &coordinator->modules());
    notch.debugHooks = coordinator;
    // Moved last, because the lines above still need the coordinator.
    notch.host = std::move(coordinator);
    return notch;
}

} // namespace orvel
