#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

class SettingsStore;
struct NotchModules;

// The notch's actions:
// - `toggleNotch` (its global shortcut): the stored switch, not the one a Focus filter masks;
//   its state is whether the notch is on.
// - `fileShelf` (paths): files onto the shelf (ORVEL_DEBUG_SHELF, ":"-separated paths).
// - `systemDemo`: the monitor's fixed demo figures (ORVEL_DEBUG_SYSTEM, exactly "demo").
// - `notch`: a sample meeting in the "hint" or "live" band, a tab by its name, or a focused
//   module ("focus:<module>") (ORVEL_DEBUG_NOTCH, the same words); its state is what the notch
//   shows now.
// - `notchModule.<id>` for each module: its switch, stored as the settings window stores it (a
//   missing value toggles); its state is whether the module is on.
// The notch's debug hooks wait for the notch to start.
[[nodiscard]] ActionSource notchActions(SettingsStore& settings, const NotchModules& notch);

} // namespace orvel
