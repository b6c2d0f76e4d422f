#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The system monitor module over the shared metrics store (none without one), following the
// notch controller, with the user's alert rules and the store's economy pace from each settings
// pass; every alert also stays in the notifications' history, and the tray item opens its
// dashboard.
[[nodiscard]] NotchModuleFactory systemMonitorModuleFactory();

} // namespace orvel
