#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The now-playing module on the notch's scheduler and clock, switched off until the user
// switches it on.
[[nodiscard]] NotchModuleFactory nowPlayingModuleFactory();

} // namespace orvel
