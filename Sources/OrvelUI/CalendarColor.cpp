#include "OrvelUI/CalendarColor.h"

#include "OrvelDesign/Palette.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {
double component(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return std::clamp(value, 0.0, 1.0);
}
} // namespace

QColor accentColor() {
    // The interface's own accent, not the desktop style's highlight, which in Qt's Fusion style
    // is a blue that belongs to no colour of the palette.
    return OvAccent::defaultAccent().color();
}

QColor calendarColor(const std::optional<QList<double>>& components) {
    if (!components || components->size() < 3) {
        return accentColor();
    }
    const QList<double>& rgba = *components;
    return QColor::fromRgbF(float(component(rgba[0])), float(component(rgba[1])),
                            float(component(rgba[2])),
                            rgba.size() >= 4 ? float(component(rgba[3])) : 1.0f);
}

} // namespace orvel
