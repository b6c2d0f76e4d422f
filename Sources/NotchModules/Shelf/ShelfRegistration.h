#pragma once

#include "NotchKit/NotchModuleRegistration.h"
#include "NotchModules/Shelf/ShelfModule.h"

namespace orvel {

// The shelf over `services` (the desktop's workspace, its file manager and where dropped paths
// lead): it takes the files dropped on the notch, and its "send to force delete" goes to the
// application.
[[nodiscard]] NotchModuleFactory shelfModuleFactory(ShelfModule::Services services);

} // namespace orvel
