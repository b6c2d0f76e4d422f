#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class PowerSources;

// The battery module over a battery source of its own that follows `powerSources` (the
// machine's in the application; separate from the metrics store's source).
[[nodiscard]] NotchModuleFactory batteryModuleFactory(std::shared_ptr<PowerSources> powerSources);

} // namespace orvel
