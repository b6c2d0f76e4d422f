#pragma once

#include <array>

namespace orvel::Ov {

// Spacing in points (device-independent pixels).
namespace Space {
inline constexpr double xxxs = 2;
inline constexpr double xxs = 4;
inline constexpr double xs = 6;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 20;
inline constexpr double xxl = 26;
inline constexpr double xxxl = 34;
inline constexpr double section = 80;
// The whole scale: the named steps and the in-between values layouts also use.
inline constexpr std::array<double, 20> all{2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 14, 16, 18, 20, 22, 26, 30, 34, 80};
} // namespace Space

// Corner radii in points. `pill` exceeds half the height of any control, so it draws a capsule.
namespace Radius {
inline constexpr double badge = 3;
inline constexpr double chip = 4;
inline constexpr double control = 6;
inline constexpr double icon = 7;
inline constexpr double card = 10;
inline constexpr double window = 12;
inline constexpr double windowLarge = 14;
inline constexpr double pill = 999;
inline constexpr double notchCalm = 11;
inline constexpr double notchBand = 16;
inline constexpr double notchOpen = 22;
} // namespace Radius

} // namespace orvel::Ov
