#pragma once

#include "Platform/Backlight/Backlight.h"

#include <QString>

namespace orvel {

// The levels the kernel shows under /sys/class (or a fixture tree of the same shape), read anew
// on every call from the preferred device of each kind.
class SysfsBacklight final : public Backlight {
public:
    explicit SysfsBacklight(QString classRoot = QStringLiteral("/sys/class"));

    [[nodiscard]] std::optional<double> level(BacklightKind kind) override;

private:
    QString m_classRoot;
};

} // namespace orvel
