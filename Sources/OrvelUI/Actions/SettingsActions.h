#pragma once

#include "OrvelUI/Actions/NamedAction.h"

#include <functional>

namespace orvel {

// The settings window's action: `openSettings`, unavailable when `openSettings` is empty.
[[nodiscard]] ActionSource settingsActions(std::function<void()> openSettings);

} // namespace orvel
