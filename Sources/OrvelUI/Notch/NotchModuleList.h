#pragma once

#include "ClipboardKit/ClipboardStoreLane.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Seams/SubsystemContext.h"

#include <functional>
#include <memory>

#include <vector>

namespace orvel {

// The notch's modules in registration order: one registration (its module's factory) a line. The
// order is the order of the settings window's list, of applying the user's overrides and of every
// tie the registry breaks (which event wins, which glyph stands first), so a new module goes to its
// place in the list below rather than to its end. The clipboard module is listed only with a way
// to open its store.
[[nodiscard]] std::vector<NotchModuleFactory>
standardNotchModules(ClipboardStoreOpening openClipboardStore = {});

// The running application's notch: a coordinator over the standard modules on the context's
// scheduler, clock and shared objects, behind every notch face it backs. The clipboard history's
// store is opened on the clipboard module's own lane, not while the notch is built: a store that
// cannot be opened is logged, and the module says so.
[[nodiscard]] std::unique_ptr<NotchModules> makeNotch(SubsystemContext& context,
                                                      std::function<void()> openSettings);

} // namespace orvel
