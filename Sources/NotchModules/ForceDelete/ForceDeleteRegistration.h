#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The force-delete tile, opening the window through the application's callback.
[[nodiscard]] NotchModuleFactory forceDeleteModuleFactory();

} // namespace orvel
