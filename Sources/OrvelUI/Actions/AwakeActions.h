#pragma once

#include "OrvelUI/Actions/NamedAction.h"

#include <memory>

namespace orvel {

class AwakeController;
struct NotchModules;

// Keep-awake's action: `toggleAwake` (its global shortcut) starts or ends a session through the
// notch's keep-awake module; its state, where there is a `keepAwake` session to ask, is whether
// one runs.
[[nodiscard]] ActionSource awakeActions(const NotchModules& notch,
                                        std::shared_ptr<AwakeController> keepAwake);

} // namespace orvel
