#pragma once

#include <QColor>
#include <QList>

#include <optional>

namespace orvel {

// The colour of a calendar from its stored components (red, green, blue and optionally opacity,
// each meant from 0 to 1): three or more give that sRGB colour (opacity from the fourth, 1 with
// exactly three; later ones ignored); none, or fewer than three, give the interface's accent
// colour. Components outside 0…1 are clamped, since a colour cannot carry them.
[[nodiscard]] QColor calendarColor(const std::optional<QList<double>>& components);

// The interface's accent colour, a colour of the design palette.
[[nodiscard]] QColor accentColor();

} // namespace orvel
