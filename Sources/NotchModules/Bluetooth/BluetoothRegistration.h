#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The Bluetooth module over its own view of BlueZ on the system bus.
[[nodiscard]] NotchModuleFactory bluetoothModuleFactory();

} // namespace orvel
