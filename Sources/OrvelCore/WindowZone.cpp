/*
 * Maps a window zone to what is shown for it: title sends a Turkish source text and the name of
 * one shared text table through localized, while systemImage gives a fixed symbol name that is not
 * translated. Neither function keeps a result, so each call to title asks localized afresh.
 */
#include "OrvelCore/WindowZone.h"

#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
const char* const windowZoneTexts = "WindowKit";
}

QString title(WindowZone zone) {
    switch (zone) {
    case WindowZone::left:
        return localized(windowZoneTexts, QStringLiteral("Sol yarı"));
    case WindowZone::right:
        return localized(windowZoneTexts, QStringLiteral("Sağ yarı"));
    case WindowZone::top:
        return localized(windowZoneTexts, QStringLiteral("Üst yarı"));
    case WindowZone::bottom:
        return localized(windowZoneTexts, QStringLiteral("Alt yarı"));
    case WindowZone::full:
        return localized(windowZoneTexts, QStringLiteral("Tam ekran"));
    case WindowZone::center:
        return localized(windowZoneTexts, QStringLiteral("Ortala"));
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a newly added zone has no text.
    return {};
}

QString systemImage(WindowZone zone) {
    switch (zone) {
    case WindowZone::left:
        return QStringLiteral("rectangle.lefthalf.filled");
    case WindowZone::right:
        return QStringLiteral("rectangle.righthalf.filled");
    case WindowZone::top:
        return QStringLiteral("rectangle.tophalf.filled");
    case WindowZone::bottom:
        return QStringLiteral("rectangle.bottomhalf.filled");
    case WindowZone::full:
        return QStringLiteral("rectangle.fill");
    case WindowZone::center:
        return QStringLiteral("rectangle.center.inset.filled");
    }
    return {};
}

} // namespace orvel
