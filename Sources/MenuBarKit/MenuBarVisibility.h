#pragma once

#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <string_view>

namespace orvel {

// Whether the separator hides the menu-bar items to its left: `expanded` shows them, the first
// state; `collapsed` pushes them off the screen.
enum class MenuBarVisibility { expanded, collapsed };

template <> struct EnumCases<MenuBarVisibility> {
    static constexpr std::array all{MenuBarVisibility::expanded, MenuBarVisibility::collapsed};
    static constexpr std::string_view raw(MenuBarVisibility value) {
        return value == MenuBarVisibility::collapsed ? "collapsed" : "expanded";
    }
};

// The action that leaves the state, in the language of the moment: "Gizle" while expanded.
[[nodiscard]] QString title(MenuBarVisibility visibility);
[[nodiscard]] QString systemImage(MenuBarVisibility visibility);

namespace menubar {

// The separator's length in points. (In a namespace of its own: the notch's face that reaches
// the menu-bar module has this name in the application.)
struct MenuBarSeparator final {
    static constexpr double expandedWidth = 12;
    // The screen's width, and never less than the expanded length (also for a width that is not
    // a number).
    [[nodiscard]] static double collapsedWidth(double screenWidth);
    // The screen's width while collapsed on a screen at least 12 points wide; 12 otherwise.
    [[nodiscard]] static double width(MenuBarVisibility visibility, double screenWidth);
};

} // namespace menubar

// Whether the separator's window is drawn on its screen: a height above zero and an overlap
// with the screen's horizontal extent (touching an edge is no overlap).
[[nodiscard]] bool isSeparatorPlaced(const QRectF& windowFrame, const QRectF& screenFrame);

// The items the grown separator pushed wholly past the screen's left edge, and no farther than
// it grew by `separatorShift`. Only horizontal positions are compared, so frames measured from
// the top and from the bottom of the screen agree.
[[nodiscard]] int hiddenItemCount(const QList<QRectF>& itemFrames, const QRectF& screenFrame,
                                  double separatorShift);

} // namespace orvel
