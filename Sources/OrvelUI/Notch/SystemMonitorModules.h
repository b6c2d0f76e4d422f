#pragma once

// The metrics tray item as the application wires it (the system monitor's notch module has its
// registration beside the module).

#include "OrvelUI/Seams/SubsystemContext.h"

#include <functional>
#include <memory>

namespace orvel {

class StatusItem;

// The metrics tray item over the shared metrics store (null without one); its tray item is made
// by `makeStatusItem` (the desktop's tray when empty) under its own id.
[[nodiscard]] SubsystemFactory<SystemStatusItemSeam> systemStatusItemFactory(
    std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem);

} // namespace orvel
