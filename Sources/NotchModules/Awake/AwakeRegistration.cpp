/*
 * Makes the keep-awake module for a notch host and ties the host's hooks to it, or yields nothing
 * when the context has no controller.
 */
#include "NotchModules/Awake/AwakeRegistration.h"

#include "NotchModules/Awake/AwakeNotchModule.h"
#include "OrvelCore/Settings.h"

namespace orvel {

NotchModuleFactory awakeModuleFactory(RunningApplications& applications) {
    return [&applications](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        if (!context.keepAwake) {
            return std::nullopt;
        }
        // The raw pointer stays for the hooks, while the registration takes ownership just below;
        // the hooks may run only while that module lives.
        auto* module =
            new AwakeNotchModule(context.keepAwake, context.scheduler, context.now, applications);
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(module));
        made.hooks.connect = [module](const NotchHostCallbacks& callbacks) {
            module->setOnOptionsChanged(callbacks.onAwakeOptionsChanged);
        };
        // Goes through setDefaultOptions(), which reports nothing, so stored settings are not
        // echoed back as a user's change.
        made.hooks.applySettings = [module](const Settings& effective) {
            module->setDefaultOptions(effective.awakeOptions);
        };
        made.hooks.toggleAwake = [module] { module->toggle(); };
        return made;
    };
}

} // namespace orvel
