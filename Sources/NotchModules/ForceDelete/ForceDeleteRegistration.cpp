/*
 * Builds the force-delete module and, once the host connects, hands it the callback that opens the
 * window.
 */
#include "NotchModules/ForceDelete/ForceDeleteRegistration.h"

#include "NotchModules/ForceDelete/ForceDeleteModule.h"

namespace orvel {

NotchModuleFactory forceDeleteModuleFactory() {
    return [](NotchModuleContext&) -> std::optional<NotchModuleRegistration> {
        // Kept as a raw pointer for the hook; the registration takes ownership on the next line.
        auto* forceDelete = new ForceDeleteModule();
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(forceDelete));
        made.hooks.connect = [forceDelete](const NotchHostCallbacks& callbacks) {
            forceDelete->setOnOpen(callbacks.onOpenForceDelete);
        };
        return made;
    };
}

} // namespace orvel
