/*
 * Gives the tabs their localized labels, derives the bar's height and the corner flare from a
 * screen measurement, and hashes presentations and geometries field by field.
 */
#include "NotchKit/NotchTypes.h"

#include "NotchKit/NotchMeasurement.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <algorithm>

namespace orvel {

QString title(NotchTab tab) {
    switch (tab) {
    case NotchTab::meeting:
        return localized("NotchKit", QStringLiteral("Toplantı"));
    case NotchTab::today:
        return localized("NotchKit", QStringLiteral("Bugün"));
    case NotchTab::tools:
        return localized("NotchKit", QStringLiteral("Araçlar"));
    }
    return {};
}

std::size_t qHash(const NotchPresentation& presentation, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<int>(presentation.state));
    seed = hashing::plain(seed, static_cast<int>(presentation.tab));
    seed = hashing::optional(seed, presentation.focusedModuleID, hashing::text);
    return hashing::plain(seed, presentation.hasCalmContent);
}

// Without a housing notchHeight is 0 and the menu bar decides: 0 and 24 give 24, while 32 and 24
// give 32.
double NotchGeometry::barHeight() const {
    return std::max(notchHeight, menuBarHeight);
}

// Scales with the housing's height, so it is 0 without one.
double NotchGeometry::cornerRadius() const {
    return notchHeight * NotchMeasurement::cornerRadiusRatio;
}

std::size_t qHash(const NotchGeometry& geometry, std::size_t seed) {
    seed = hashing::real(seed, geometry.notchHeight);
    seed = hashing::real(seed, geometry.notchWidth);
    seed = hashing::real(seed, geometry.menuBarHeight);
    seed = hashing::real(seed, geometry.notchCenterX);
    seed = hashing::plain(seed, geometry.hasNotch);
    // A frame with a negative size hashes as the area it spans: x 100 with width -40 goes in as x
    // 60 with width 40.
    const QRectF frame = geometry.screenFrame.normalized();
    for (const double value : {frame.x(), frame.y(), frame.width(), frame.height()}) {
        seed = hashing::real(seed, value);
    }
    return seed;
}

} // namespace orvel
