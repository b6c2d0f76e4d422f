/*
 * Builds the window, menu-bar and force-delete modules through closures that capture nothing, and
 * passes the snap-on-drag setting on to the window module.
 */
#include "OrvelUI/Notch/PlacementModules.h"

#include "OrvelCore/Settings.h"

namespace orvel {

void AppWindowModule::applySettings(const Settings& effective) {
    setSnapsOnDrag(effective.windowSnapsOnDrag);
}

NotchModuleFactory windowModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        auto module = std::make_unique<AppWindowModule>(context.scheduler);
        // The controller outlives every module of the coordinator.
        NotchController* controller = &context.controller;
        // Captures a copy of the pointer, not `context`: the callback is kept by the module and
        // runs later, when a reference to the context could dangle.
        module->setOnClose([controller] { controller->setState(NotchState::calm); });
        return module;
    };
}

NotchModuleFactory menuBarModuleFactory() {
    return [](NotchModuleContext&) -> std::unique_ptr<NotchModule> {
        return std::make_unique<AppMenuBarModule>();
    };
}

NotchModuleFactory forceDeleteModuleFactory() {
    return [](NotchModuleContext&) -> std::unique_ptr<NotchModule> {
        return std::make_unique<AppForceDeleteModule>();
    };
}

} // namespace orvel
