#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The battery module over a battery source of its own that follows the machine's power
// sources (separate from the metrics store's).
[[nodiscard]] NotchModuleFactory batteryModuleFactory();

} // namespace orvel
