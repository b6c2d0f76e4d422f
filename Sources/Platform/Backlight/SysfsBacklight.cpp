/*
 * Passes each request to readBacklightLevel() with the class root given at construction.
 */
#include "Platform/Backlight/SysfsBacklight.h"

namespace orvel {

SysfsBacklight::SysfsBacklight(QString classRoot)
    : m_classRoot(std::move(classRoot)) {}

std::optional<double> SysfsBacklight::level(BacklightKind kind) {
    return readBacklightLevel(kind, m_classRoot);
}

} // namespace orvel
