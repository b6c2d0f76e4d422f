/*
 * Builds the system display for the notch: the factory makes the module from its environment and
 * the notch's scheduler and registers it together with what the session requires.
 */
#include "NotchModules/SystemHUD/SystemHUDRegistration.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

namespace orvel {

std::optional<QString> systemHUDRequirement(const DesktopSession& session) {
    if (!session.isWayland()) {
        return std::nullopt;
    }
    return localized(module, QStringLiteral("Parlaklık tuşları için X11 oturumu ister"));
}

NotchModuleFactory systemHUDModuleFactory(SystemHUDModule::Environment environment,
                                          const DesktopSession& session) {
    // Both values are copied into the closure, so the factory works after the caller's session
    // object is gone.
    return [environment,
            session](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(std::make_unique<SystemHUDModule>(environment, context.scheduler),
                            systemHUDRequirement(session));
    };
}

} // namespace orvel
