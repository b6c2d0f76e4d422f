/*
 * Builds the keep-awake module on the context's shared controller and passes it the settings'
 * options as its defaults.
 */
#include "OrvelUI/Notch/AwakeModules.h"

#include "OrvelCore/Settings.h"

namespace orvel {

void AppAwakeNotchModule::applySettings(const Settings& effective) {
    setDefaultOptions(effective.awakeOptions);
}

NotchModuleFactory awakeModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        // The module works through this controller, so without one the factory returns null.
        if (!context.keepAwake) {
            return nullptr;
        }
        return std::make_unique<AppAwakeNotchModule>(context.keepAwake, context.scheduler,
                                                     context.now);
    };
}

} // namespace orvel
