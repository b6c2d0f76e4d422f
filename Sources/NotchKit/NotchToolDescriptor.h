#pragma once

#include "OrvelCore/Enumeration.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>

namespace orvel {

struct OvAccent;

// The colour pair a tool tile draws its icon with.
enum class NotchToolTint { accent, cobalt, moss, amber, neutral };

template <> struct EnumCases<NotchToolTint> {
    static constexpr std::array all{NotchToolTint::accent, NotchToolTint::cobalt,
                                    NotchToolTint::moss, NotchToolTint::amber,
                                    NotchToolTint::neutral};
};

// The symbol's colour; only `accent` depends on the accent.
[[nodiscard]] QColor foreground(NotchToolTint tint, const OvAccent& accent);
// The rounded square behind the symbol.
[[nodiscard]] QColor background(NotchToolTint tint, const OvAccent& accent);

// How a module presents itself as a tile in the Tools tab; `title` is also the label beside the
// back button while the module's pane is focused.
struct NotchToolDescriptor {
    QString title;
    QString systemImage;
    NotchToolTint tint = NotchToolTint::neutral;
    // Position among the tiles, ascending.
    int order = 0;

    friend bool operator==(const NotchToolDescriptor&, const NotchToolDescriptor&) = default;
};

[[nodiscard]] std::size_t qHash(const NotchToolDescriptor& descriptor, std::size_t seed = 0);

} // namespace orvel
