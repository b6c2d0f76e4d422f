#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The keep-awake module over the application's shared controller (none without one): the
// settings' options are written into it on every pass, every option the user picks goes to the
// application, and the hot key toggles it.
[[nodiscard]] NotchModuleFactory awakeModuleFactory();

} // namespace orvel
