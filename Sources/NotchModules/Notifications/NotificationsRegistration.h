#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The notifications module: the notices of the host go to it, and so do those the application
// showed on the desktop (into the history only); a chosen button goes to the application.
[[nodiscard]] NotchModuleFactory notificationsModuleFactory();

} // namespace orvel
