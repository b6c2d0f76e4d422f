#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

class RunningApplications;

// The keep-awake module over the application's shared controller (none without one): the
// settings' options are written into it on every pass, every option the user picks goes to the
// application, and the hot key toggles it. A session may be bound to one of `applications`, which
// outlives the module.
[[nodiscard]] NotchModuleFactory awakeModuleFactory(RunningApplications& applications);

} // namespace orvel
