#pragma once

#include "NotchKit/NotchModuleRegistration.h"
#include "WindowKit/WindowPlacement.h"

#include <functional>

namespace orvel {

// The window module over `mover` (asking `isTrusted`, or the mover's desktop when empty), behind
// the window shortcuts; it remembers the user's window each time the notch opens, its pane
// closes to the calm notch, and the settings' snap-on-drag is written into it on every pass.
[[nodiscard]] NotchModuleFactory windowModuleFactory(WindowMover mover,
                                                     std::function<bool()> isTrusted = {});

} // namespace orvel
