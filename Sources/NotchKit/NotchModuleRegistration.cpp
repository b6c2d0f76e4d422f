/*
 * Bundles a module with a descriptor filled from the module itself.
 */
#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

NotchModuleRegistration registration(std::unique_ptr<NotchModule> module,
                                     std::optional<QString> requirement) {
    NotchModuleRegistration made;
    // Needs a non-null module, and has to come before the move below empties the pointer.
    made.descriptor = {module->id(), module->displayName(), module->isEnabled(),
                       std::move(requirement)};
    made.module = std::move(module);
    return made;
}

} // namespace orvel
