#pragma once

#include "NotchModules/NotchModuleRegistration.h"

namespace orvel {

// The shelf over the desktop's workspace, its file manager and its icon theme: it takes the files
// dropped on the notch, and its "send to force delete" goes to the application.
[[nodiscard]] NotchModuleFactory shelfModuleFactory();

} // namespace orvel
