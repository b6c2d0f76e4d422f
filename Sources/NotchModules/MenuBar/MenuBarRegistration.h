#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The menu-bar module over the desktop's status area, behind the application's separator switch
// and its debug hook.
[[nodiscard]] NotchModuleFactory menuBarModuleFactory();

} // namespace orvel
