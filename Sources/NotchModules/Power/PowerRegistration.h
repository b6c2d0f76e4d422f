#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class PowerSources;

// The charger watcher over `sources` (required), publishing into the notch's activities.
[[nodiscard]] NotchActivitySourceFactory
chargerWatcherFactory(std::shared_ptr<PowerSources> sources);

} // namespace orvel
