/*
 * Defines the palette's colour functions from hexadecimal literals and derives the accent's
 * variants by blending or fading its base. Each literal yields two functions: the raw one parses
 * it on the first call, and the colour one converts the raw result on its own first call. Later
 * calls return references to those same objects, so callers may hold on to them. The accent
 * variants are computed anew at each call from the base.
 */
#include "OrvelDesign/Palette.h"

namespace orvel {

namespace {

OvRGB parsedLiteral(const char* literal) {
    // Every literal is a valid colour; a typo would show as black rather than crash.
    return OvRGB::fromHex(QString::fromLatin1(literal)).value_or(OvRGB{});
}

} // namespace

// Function-local statics give the thread-safe one-time production the palette asks for. The
// colour form reads the raw form, so either may be read first.
#define ORVEL_PALETTE_DEFINE(rawName, colorName, literal)                                          \
    const OvRGB& rawName() {                                                                       \
        static const OvRGB value = parsedLiteral(literal);                                         \
        return value;                                                                              \
    }                                                                                              \
    const QColor& colorName() {                                                                    \
        static const QColor value = rawName().color();                                             \
        return value;                                                                              \
    }
// The step is pasted into the names as text and is not read as a number: 900 gives raw900 and
// c900, and 050 keeps its leading zero.
#define ORVEL_PALETTE_STEP(step, literal) ORVEL_PALETTE_DEFINE(raw##step, c##step, literal)

namespace Ov {
namespace Ink {
// The steps here and in the header are separate lists that must agree. A step declared there but
// not defined here fails at link time once something uses it.
ORVEL_PALETTE_STEP(900, "#16140f")
ORVEL_PALETTE_STEP(800, "#26231c")
ORVEL_PALETTE_STEP(700, "#3a3630")
ORVEL_PALETTE_STEP(600, "#544e45")
ORVEL_PALETTE_STEP(500, "#6b655b")
ORVEL_PALETTE_STEP(400, "#8f887d")
ORVEL_PALETTE_STEP(300, "#aca69b")
ORVEL_PALETTE_STEP(200, "#d3ccbf")
ORVEL_PALETTE_STEP(100, "#e4ded2")
ORVEL_PALETTE_STEP(050, "#efeae0")
} // namespace Ink
namespace Paper {
ORVEL_PALETTE_STEP(000, "#ffffff")
ORVEL_PALETTE_STEP(100, "#faf8f3")
ORVEL_PALETTE_STEP(200, "#f4f1e9")
ORVEL_PALETTE_STEP(300, "#ebe6db")
} // namespace Paper
namespace Vermilion {
ORVEL_PALETTE_STEP(700, "#8f2a10")
ORVEL_PALETTE_STEP(600, "#b23617")
ORVEL_PALETTE_STEP(500, "#d2461c")
ORVEL_PALETTE_STEP(400, "#e8846a")
ORVEL_PALETTE_STEP(300, "#f0b9a4")
ORVEL_PALETTE_STEP(100, "#f8e4db")
} // namespace Vermilion
namespace Moss {
ORVEL_PALETTE_STEP(600, "#2f6b4f")
ORVEL_PALETTE_STEP(100, "#dfeae1")
} // namespace Moss
namespace Amber {
ORVEL_PALETTE_STEP(600, "#a97a12")
ORVEL_PALETTE_STEP(100, "#f4e9cf")
} // namespace Amber
namespace Crimson {
ORVEL_PALETTE_STEP(600, "#a81e2a")
ORVEL_PALETTE_STEP(100, "#f6dedf")
} // namespace Crimson
namespace Cobalt {
ORVEL_PALETTE_STEP(600, "#2c53a8")
ORVEL_PALETTE_STEP(100, "#dee4f4")
} // namespace Cobalt
} // namespace Ov

namespace OvOn {
// These names carry no step number, so both function names are spelled out in full.
ORVEL_PALETTE_DEFINE(rawGreen, green, "#8fd0ac")
ORVEL_PALETTE_DEFINE(rawAmber, amber, "#e3bd63")
ORVEL_PALETTE_DEFINE(rawCobalt, cobalt, "#8fa8e0")
ORVEL_PALETTE_DEFINE(rawCrimson, crimson, "#f6b3b8")
} // namespace OvOn

#undef ORVEL_PALETTE_STEP
#undef ORVEL_PALETTE_DEFINE

QColor OvAccent::color() const {
    return base.color();
}

OvRGB OvAccent::strongRGB() const {
    // The last argument is the share of the first colour: 0.82 keeps mostly the accent and leaves
    // 0.18 for the ink.
    return oklabMix(base, Ov::Ink::raw900(), 0.82);
}

OvRGB OvAccent::softRGB() const {
    // Here the accent has the smaller share, 0.46 against 0.54 of paper.
    return oklabMix(base, Ov::Paper::raw100(), 0.46);
}

QColor OvAccent::strong() const {
    return strongRGB().color();
}

QColor OvAccent::soft() const {
    return softRGB().color();
}

QColor OvAccent::dim() const {
    QColor result = base.color();
    // Unlike strong and soft, this keeps the base's red, green and blue and changes only the
    // alpha, about 56 of 255, so the result depends on what it is painted over.
    result.setAlphaF(static_cast<float>(dimOpacity));
    return result;
}

const OvAccent& OvAccent::defaultAccent() {
    // Calling raw500() builds that colour on demand, so this works even during static
    // initialization.
    static const OvAccent value{Ov::Vermilion::raw500()};
    return value;
}

std::size_t qHash(const OvAccent& value, std::size_t seed) {
    // Equality compares the base alone, so the hash needs nothing else.
    return qHash(value.base, seed);
}

} // namespace orvel
