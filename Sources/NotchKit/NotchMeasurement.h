#pragma once

#include "NotchKit/NotchTypes.h"

#include <QSizeF>

#include <optional>

namespace orvel {

class ScreenList;
struct ScreenDescription;

// The arithmetic of the notch host: which screen hosts it, what that screen measures, and how
// large the black surface is in each presentation. Main thread only (screens are read there).
namespace NotchMeasurement {

// The calm pill's width on a screen without a housing.
inline constexpr double fallbackPillWidth = 190;
// The menu bar's height when the screen shows none.
inline constexpr double fallbackMenuBarHeight = 30;
// The housing width the band widths are designed for; a wider housing widens the bands.
inline constexpr double designNotchWidth = 145;
// The upper corners' flare as a fraction of the housing's height.
inline constexpr double cornerRadiusRatio = 0.25;

inline constexpr double calmContentWidth = 148;
inline constexpr double hintBandWidth = 500;
inline constexpr double liveBandWidth = 470;
inline constexpr double minimumBandHeight = 46;
inline constexpr double horizontalMargin = 80;
inline constexpr double maximumExpandedWidth = 1060;
inline constexpr double minimumExpandedWidth = 320;
inline constexpr double tallestExpandedHeight = 320;
// What the expanded notch grown by its band row keeps clear above the screen's bottom edge.
inline constexpr double screenClearance = 40;

// The screen that hosts the notch: with `preferNotched` the first screen with a housing; else (or
// when none has one) the first screen under the pointer; else the main screen, if any.
[[nodiscard]] std::optional<ScreenDescription> hostScreen(bool preferNotched,
                                                          const ScreenList& screens);
[[nodiscard]] NotchGeometry measure(const ScreenDescription& screen);

// The expanded width on a screen `screenWidth` wide: 80 less than the screen, at most 1060 and at
// least 320.
[[nodiscard]] double expandedWidth(double screenWidth);

// How much of a band row `requested` points high the expanded notch takes on a screen
// `screenHeight` high: all of it while the tallest expanded notch with the row stays
// `screenClearance` above the screen's bottom edge, else what fits (never less than 0).
[[nodiscard]] double bandRowAllowance(double requested, double screenHeight);

} // namespace NotchMeasurement

// The size of the black surface for `presentation` on `geometry`; `focusedSize` is the size the
// focused module asked for (ignored unless a module is focused). `bandRowHeight` grows the
// expanded notch on its tabs (not on a module's pane): the band row's allowance.
[[nodiscard]] QSizeF notchSize(const NotchPresentation& presentation, const NotchGeometry& geometry,
                               std::optional<QSizeF> focusedSize, double bandRowHeight = 0);
[[nodiscard]] QSizeF expandedNotchSize(NotchTab tab, double screenWidth);
// The radius of the lower corners; only the state counts.
[[nodiscard]] double notchBottomRadius(const NotchPresentation& presentation);

} // namespace orvel
