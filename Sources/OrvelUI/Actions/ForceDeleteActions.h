#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

class ForceDeleteSeam;

// Force delete's action: `forceDelete` (paths, may be none) opens its window with those items
// (ORVEL_DEBUG_FORCEDELETE, ":"-separated paths or "1" for none, a second after start with a
// tray item).
[[nodiscard]] ActionSource forceDeleteActions(ForceDeleteSeam& forceDelete);

} // namespace orvel
