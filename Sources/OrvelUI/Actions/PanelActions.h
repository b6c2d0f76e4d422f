#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

// The tray item's panel: `togglePanel` (its global shortcut) and `openPanel`
// (ORVEL_DEBUG_PANEL, any value, a second after start). Both need the tray item.
[[nodiscard]] ActionSource panelActions(ActionContext& context);

} // namespace orvel
