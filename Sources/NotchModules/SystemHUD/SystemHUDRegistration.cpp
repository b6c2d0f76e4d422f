#include "NotchModules/SystemHUD/SystemHUDRegistration.h"

#include "NotchModules/SystemHUD/SystemHUDModule.h"
#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory systemHUDModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(
            std::make_unique<SystemHUDModule>(SystemHUDModule::Environment{}, context.scheduler),
            localized(module, QStringLiteral("Parlaklık tuşları için X11 oturumu ister")));
    };
}

} // namespace orvel
