#pragma once

// The system monitor's parts as the application wires them: the battery and system monitor
// notch modules for the notch's module list, and the metrics tray item's factory.

#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Seams/SubsystemContext.h"

#include <functional>
#include <memory>

namespace orvel {

class StatusItem;

// The battery module over a battery source of its own that follows the machine's power
// sources (separate from the metrics store's).
[[nodiscard]] NotchModuleFactory batteryModuleFactory();

// The system monitor module over the shared metrics store (none without one), following the
// notch controller, with the user's alert rules and the store's economy pace from each settings
// pass.
[[nodiscard]] NotchModuleFactory systemMonitorModuleFactory();

// The metrics tray item over the shared metrics store (null without one); its tray item is made
// by `makeStatusItem` (the desktop's tray when empty) under its own id.
[[nodiscard]] SubsystemFactory<SystemStatusItemSeam> systemStatusItemFactory(
    std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem);

} // namespace orvel
