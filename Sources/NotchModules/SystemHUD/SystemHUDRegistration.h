#pragma once

#include "NotchKit/NotchModuleRegistration.h"
#include "NotchModules/SystemHUD/SystemHUDModule.h"

namespace orvel {

// The system display over `environment`: the sound server's default output, the media keys and
// the backlight.
[[nodiscard]] NotchModuleFactory systemHUDModuleFactory(SystemHUDModule::Environment environment);

} // namespace orvel
