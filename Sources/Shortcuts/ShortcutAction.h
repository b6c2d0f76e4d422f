/*
 * Defines the actions and two ways to identify them: by position, which the registry uses as the
 * hot-key id, and by raw text, which keys the bindings handed to the shortcut seam. The enum, the
 * `all` array and the `raw` switch list the same actions and have to be changed together, along
 * with `displayName`.
 */
#pragma once

#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <string_view>

namespace orvel {

// The twelve actions a global shortcut can trigger. The order is fixed: an action's position is
// its hot-key id.
enum class ShortcutAction {
    joinNextMeeting,
    togglePanel,
    toggleNotch,
    snoozeCurrentAlert,
    dismissCurrentAlert,
    toggleAwake,
    windowLeftHalf,
    windowRightHalf,
    windowTopHalf,
    windowBottomHalf,
    windowFullScreen,
    windowCenter
};

template <> struct EnumCases<ShortcutAction> {
    // Keeps the enum's declaration order, so an index here equals the enumerator's value:
    // `togglePanel` is 1 and `windowCenter`, the last, is 11.
    static constexpr std::array all{
        ShortcutAction::joinNextMeeting,     ShortcutAction::togglePanel,
        ShortcutAction::toggleNotch,         ShortcutAction::snoozeCurrentAlert,
        ShortcutAction::dismissCurrentAlert, ShortcutAction::toggleAwake,
        ShortcutAction::windowLeftHalf,      ShortcutAction::windowRightHalf,
        ShortcutAction::windowTopHalf,       ShortcutAction::windowBottomHalf,
        ShortcutAction::windowFullScreen,    ShortcutAction::windowCenter};
    // These strings identify an action outside the enum, so renaming one stops bindings keyed by
    // the old text from matching.
    static constexpr std::string_view raw(ShortcutAction value) {
        switch (value) {
        case ShortcutAction::joinNextMeeting:
            return "joinNextMeeting";
        case ShortcutAction::togglePanel:
            return "togglePanel";
        case ShortcutAction::toggleNotch:
            return "toggleNotch";
        case ShortcutAction::snoozeCurrentAlert:
            return "snoozeCurrentAlert";
        case ShortcutAction::dismissCurrentAlert:
            return "dismissCurrentAlert";
        case ShortcutAction::toggleAwake:
            return "toggleAwake";
        case ShortcutAction::windowLeftHalf:
            return "windowLeftHalf";
        case ShortcutAction::windowRightHalf:
            return "windowRightHalf";
        case ShortcutAction::windowTopHalf:
            return "windowTopHalf";
        case ShortcutAction::windowBottomHalf:
            return "windowBottomHalf";
        case ShortcutAction::windowFullScreen:
            return "windowFullScreen";
        case ShortcutAction::windowCenter:
            return "windowCenter";
        }
        // A value outside the enumerators falls back to the first action's text, so the result is
        // never empty.
        return "joinNextMeeting";
    }
};

// The action's Turkish name, looked up in the interface language.
[[nodiscard]] QString displayName(ShortcutAction action);

} // namespace orvel
