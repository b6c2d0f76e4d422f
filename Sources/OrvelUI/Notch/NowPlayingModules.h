#pragma once

// The now-playing notch module as the application wires it: over the desktop's media players
// on the session bus and the sound server's default output.

#include "OrvelUI/Notch/NotchCoordinator.h"

namespace orvel {

// The now-playing module on the notch's scheduler and clock, switched off until the user
// switches it on.
[[nodiscard]] NotchModuleFactory nowPlayingModuleFactory();

} // namespace orvel
