#include "NotchModules/SystemHUD/SystemHUDRegistration.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

namespace orvel {

NotchModuleFactory systemHUDModuleFactory(SystemHUDModule::Environment environment) {
    return [environment](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(
            std::make_unique<SystemHUDModule>(environment, context.scheduler),
            localized(module, QStringLiteral("Parlaklık tuşları için X11 oturumu ister")));
    };
}

} // namespace orvel
