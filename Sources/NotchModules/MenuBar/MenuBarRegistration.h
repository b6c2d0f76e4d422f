#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

class MenuBarStatusArea;
class ScreenList;

// The menu-bar module over `area` and the main screen of `screens` (the desktop's in the
// application; both outlive the notch), behind the application's separator switch and its debug
// hook. None where the status area does not arrange items (Linux trays): there is nothing to
// separate.
[[nodiscard]] NotchModuleFactory menuBarModuleFactory(MenuBarStatusArea& area,
                                                      const ScreenList& screens);

} // namespace orvel
