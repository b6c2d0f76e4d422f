#pragma once

#include "NotchKit/NotchModuleRegistration.h"
#include "NotchModules/NowPlaying/NowPlayingModule.h"

namespace orvel {

// The now-playing module over `services` on the notch's scheduler and clock, switched off until
// the user switches it on.
[[nodiscard]] NotchModuleFactory nowPlayingModuleFactory(NowPlayingServices services);

} // namespace orvel
