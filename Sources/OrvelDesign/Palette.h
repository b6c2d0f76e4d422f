#pragma once

#include "OrvelDesign/Color.h"

#include <QColor>

#include <cstddef>

namespace orvel {

// The one palette of the interface. Every colour is written once as a hexadecimal literal; each
// step exists as the raw triple (for blending) and as the platform colour (for drawing), both
// produced on first use and shared afterwards. Within a ramp a higher step is darker.
#define ORVEL_PALETTE_STEP(step)                                                                   \
    const OvRGB& raw##step();                                                                      \
    const QColor& c##step();

namespace Ov {
namespace Ink {
ORVEL_PALETTE_STEP(900)
ORVEL_PALETTE_STEP(800)
ORVEL_PALETTE_STEP(700)
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(500)
ORVEL_PALETTE_STEP(400)
ORVEL_PALETTE_STEP(300)
ORVEL_PALETTE_STEP(200)
ORVEL_PALETTE_STEP(100)
ORVEL_PALETTE_STEP(050)
} // namespace Ink
namespace Paper {
ORVEL_PALETTE_STEP(000)
ORVEL_PALETTE_STEP(100)
ORVEL_PALETTE_STEP(200)
ORVEL_PALETTE_STEP(300)
} // namespace Paper
namespace Vermilion {
ORVEL_PALETTE_STEP(700)
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(500)
ORVEL_PALETTE_STEP(400)
ORVEL_PALETTE_STEP(300)
ORVEL_PALETTE_STEP(100)
} // namespace Vermilion
namespace Moss {
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(100)
} // namespace Moss
namespace Amber {
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(100)
} // namespace Amber
namespace Crimson {
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(100)
} // namespace Crimson
namespace Cobalt {
ORVEL_PALETTE_STEP(600)
ORVEL_PALETTE_STEP(100)
} // namespace Cobalt
} // namespace Ov

#undef ORVEL_PALETTE_STEP

// Light status colours for dark surfaces, named by hue.
namespace OvOn {
const OvRGB& rawGreen();
const QColor& green();
const OvRGB& rawAmber();
const QColor& amber();
const OvRGB& rawCobalt();
const QColor& cobalt();
const OvRGB& rawCrimson();
const QColor& crimson();
} // namespace OvOn

// The accent colour with its darker, lighter and translucent variants, derived in Oklab on each
// read (they are not stored).
struct OvAccent {
    OvRGB base;

    OvAccent() = default;
    explicit OvAccent(const OvRGB& base)
        : base(base) {}

    static constexpr double dimOpacity = 0.22;

    [[nodiscard]] QColor color() const;
    // 82 % accent, 18 % Ov.Ink.raw900.
    [[nodiscard]] OvRGB strongRGB() const;
    // 46 % accent, 54 % Ov.Paper.raw100.
    [[nodiscard]] OvRGB softRGB() const;
    [[nodiscard]] QColor strong() const;
    [[nodiscard]] QColor soft() const;
    [[nodiscard]] QColor dim() const;

    // Vermilion 500.
    [[nodiscard]] static const OvAccent& defaultAccent();

    friend bool operator==(const OvAccent&, const OvAccent&) = default;
};

[[nodiscard]] std::size_t qHash(const OvAccent& value, std::size_t seed = 0);

} // namespace orvel
