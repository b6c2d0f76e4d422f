#pragma once

#include "NotchModules/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class PowerSources;

// The charger watcher over `sources` (the machine's when null), publishing into the notch's
// activities.
[[nodiscard]] NotchActivitySourceFactory
chargerWatcherFactory(std::shared_ptr<PowerSources> sources = nullptr);

} // namespace orvel
