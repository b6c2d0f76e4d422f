#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The system display over the sound server's default output, the X11 media keys and the
// kernel's backlight.
[[nodiscard]] NotchModuleFactory systemHUDModuleFactory();

} // namespace orvel
