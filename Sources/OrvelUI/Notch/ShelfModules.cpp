/*
 * Builds the file shelf module together with the desktop services it works through, which are
 * gathered afresh on each call of the closure.
 */
#include "OrvelUI/Notch/ShelfModules.h"

#include "Platform/Workspace/FreedesktopFileRevealer.h"
#include "Platform/Workspace/XdgWorkspace.h"

namespace orvel {

NotchModuleFactory shelfModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        ShelfModule::Services services;
        services.workspace = XdgWorkspace::shared();
        // Needs `services.workspace` set first: the revealer is built on that same workspace.
        services.revealer = std::make_shared<FreedesktopFileRevealer>(services.workspace);
        return std::make_unique<AppShelfModule>(context.scheduler, context.now,
                                                std::move(services));
    };
}

} // namespace orvel
