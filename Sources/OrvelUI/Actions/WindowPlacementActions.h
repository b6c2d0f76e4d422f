#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

struct NotchModules;

// The window placements, each its global shortcut's: `windowLeftHalf`, `windowRightHalf`,
// `windowTopHalf`, `windowBottomHalf`, `windowFullScreen` and `windowCenter` move the window in
// front into that zone of its screen through the notch's window module. A placement that failed
// at once (nothing to move, or a window the desktop does not let us move) is the caller's error;
// the window pane tells the user why.
[[nodiscard]] ActionSource windowPlacementActions(const NotchModules& notch);

} // namespace orvel
