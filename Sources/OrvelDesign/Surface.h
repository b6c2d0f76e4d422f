#pragma once

#include "OrvelCore/Enumeration.h"

#include <QColor>

#include <array>

namespace orvel {

// The surface a view stands on. Views ask it for a semantic role instead of picking ramp steps.
enum class OvSurfaceKind { dark, light };

template <> struct EnumCases<OvSurfaceKind> {
    static constexpr std::array all{OvSurfaceKind::dark, OvSurfaceKind::light};
};

// Opacity applied to a status colour for a tinted fill.
[[nodiscard]] double statusFillOpacity(OvSurfaceKind surface);

// The roles of a surface. Palette colours are shared; white and black variants are built on
// each read.
namespace OvRole {
[[nodiscard]] QColor background(OvSurfaceKind surface);
[[nodiscard]] QColor textStrong(OvSurfaceKind surface);
[[nodiscard]] QColor textBody(OvSurfaceKind surface);
[[nodiscard]] QColor textMuted(OvSurfaceKind surface);
[[nodiscard]] QColor textSubtle(OvSurfaceKind surface);
[[nodiscard]] QColor fillQuiet(OvSurfaceKind surface);
[[nodiscard]] QColor fillSecondary(OvSurfaceKind surface);
[[nodiscard]] QColor fillHover(OvSurfaceKind surface);
[[nodiscard]] QColor fillSecondaryHover(OvSurfaceKind surface);
[[nodiscard]] QColor hairline(OvSurfaceKind surface);
[[nodiscard]] QColor border(OvSurfaceKind surface);
[[nodiscard]] QColor borderHover(OvSurfaceKind surface);
[[nodiscard]] QColor success(OvSurfaceKind surface);
[[nodiscard]] QColor warning(OvSurfaceKind surface);
[[nodiscard]] QColor danger(OvSurfaceKind surface);
[[nodiscard]] QColor info(OvSurfaceKind surface);
// `color` at 0.16 on light and 0.26 on dark surfaces; an opacity it already has is multiplied.
[[nodiscard]] QColor statusFill(OvSurfaceKind surface, const QColor& color);
} // namespace OvRole

// `color` with its opacity multiplied by `opacity`.
[[nodiscard]] QColor ovWithOpacity(const QColor& color, double opacity);

} // namespace orvel
