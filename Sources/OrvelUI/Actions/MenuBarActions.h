#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

struct NotchModules;

// The menu-bar separator's action: `menuBar` (true/false) switches the separator on, collapsed
// when true, and writes its diagnostics two seconds later (ORVEL_DEBUG_MENUBAR, "collapsed"
// for true and any other value for false, a second after start with a tray item).
[[nodiscard]] ActionSource menuBarActions(ActionContext& context, const NotchModules& notch);

} // namespace orvel
