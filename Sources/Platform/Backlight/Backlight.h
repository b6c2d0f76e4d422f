#pragma once

#include "Platform/Backlight/BacklightLevels.h"

#include <optional>

namespace orvel {

// The level of the screen's backlight and of the keyboard's illumination. A read may touch the
// kernel's files (slow on some machines' firmware), so it is made off the interface thread, from
// any other thread.
class Backlight {
public:
    virtual ~Backlight() = default;

    // From 0 to 1; none when the machine has no usable device of that kind.
    [[nodiscard]] virtual std::optional<double> level(BacklightKind kind) = 0;
};

} // namespace orvel
