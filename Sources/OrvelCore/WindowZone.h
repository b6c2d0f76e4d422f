#pragma once

#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <string_view>

namespace orvel {

// The six places of a screen the window in front can be put: the halves, the whole visible area
// and a centred window. The global shortcuts and the window tiles name them alike.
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

// The zone's name in the language of the moment.
[[nodiscard]] QString title(WindowZone zone);
// The symbol its tile shows.
[[nodiscard]] QString systemImage(WindowZone zone);

} // namespace orvel
