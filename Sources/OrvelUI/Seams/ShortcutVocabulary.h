#pragma once

// Seam: the window zones belong to the window placement of the desktop services (module
// WindowKit), which is not built yet; the vocabulary moves there when it arrives. The global
// shortcut actions are the Shortcuts module's.

#include "OrvelCore/Enumeration.h"
#include "Shortcuts/ShortcutAction.h"

#include <QString>

#include <array>
#include <string_view>

namespace orvel {

// Where the window in front can be placed.
enum class WindowZone { left, right, top, bottom, full, center };

template <> struct EnumCases<WindowZone> {
    static constexpr std::array all{WindowZone::left,   WindowZone::right, WindowZone::top,
                                    WindowZone::bottom, WindowZone::full,  WindowZone::center};
    static constexpr std::string_view raw(WindowZone value) {
        switch (value) {
        case WindowZone::left:
            return "left";
        case WindowZone::right:
            return "right";
        case WindowZone::top:
            return "top";
        case WindowZone::bottom:
            return "bottom";
        case WindowZone::full:
            return "full";
        case WindowZone::center:
            return "center";
        }
        return "left";
    }
};

} // namespace orvel
