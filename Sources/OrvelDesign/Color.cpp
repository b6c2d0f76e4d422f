/*
 * Reads and writes hexadecimal colours and converts between gamma-encoded sRGB and Oklab. Going to
 * Oklab, channels are linearised, multiplied into LMS, reduced to cube roots and multiplied into
 * Lab; coming back runs the same steps in reverse and clips at the end. Mixing goes through both
 * directions, so a blend is taken in Oklab and not on the encoded channels. The matrices are
 * compile-time constants and the functions hold no changing state.
 */
#include "OrvelDesign/Color.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvel {

namespace {

// Takes ASCII digits only and answers -1 for the rest, so full-width or other Unicode digits are
// refused.
int hexDigit(QChar character) {
    const char16_t unit = character.unicode();
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

// The ordinary unsigned parse: one optional leading sign, then hexadecimal digits only. A minus
// sign is admitted only for the value zero, since the result is unsigned.
std::optional<std::uint32_t> parseUnsignedHex(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (QChar character : text) {
        const int digit = hexDigit(character);
        if (digit < 0) {
            return std::nullopt;
        }
        // The limit is tested after each digit, so value is at most 0xffffffff before this step
        // and the 64-bit product cannot wrap, however long the text is.
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Negative infinity is caught by the first test and positive infinity by the second, because
// converting an infinite double to an integer is undefined. Halves round away from zero: 0.5 gives
// 127.5, then 128, written as 80. A channel of 2 gives 510, written as 1fe.
long long formattedChannel(double channel) {
    if (std::isnan(channel) || channel <= 0) {
        return 0;
    }
    if (std::isinf(channel)) {
        return 255;
    }
    return static_cast<long long>(std::round(channel * 255));
}

// The sRGB decoding curve: a straight line near black, a power above it. An encoded 0.5 becomes
// about 0.214. Negative channels take the straight branch, so pow is not given a negative base.
double linearised(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The not-a-number test is needed because both comparisons are false for such a value, which would
// otherwise pass through unchanged.
double clampedUnit(double value) {
    if (std::isnan(value) || value < 0) {
        return 0;
    }
    return value > 1 ? 1 : value;
}

// The inverse of linearised for values within 0…1. The first clamp does the gamut clipping; the
// second keeps rounding in the formula from leaving the range.
double encoded(double linear) {
    const double clamped = clampedUnit(linear);
    const double value =
        clamped <= 0.0031308 ? 12.92 * clamped : 1.055 * std::pow(clamped, 1.0 / 2.4) - 0.055;
    return clampedUnit(value);
}

} // namespace

std::optional<OvRGB> OvRGB::fromHex(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(u'#')) {
        digits = digits.mid(1);
    }
    // Six user-perceived characters; a combining mark then fails the digit parse below.
    if (text::graphemeCount(digits.toString()) != 6) {
        return std::nullopt;
    }
    const auto parsed = parseUnsignedHex(digits);
    if (!parsed) {
        return std::nullopt;
    }
    // Red sits in the top byte: f0b9a4 splits into 240, 185 and 164, giving about 0.941, 0.725 and
    // 0.643.
    const std::uint32_t value = *parsed;
    return OvRGB{static_cast<double>((value >> 16) & 0xff) / 255,
                 static_cast<double>((value >> 8) & 0xff) / 255,
                 static_cast<double>(value & 0xff) / 255};
}

QString OvRGB::hex() const {
    return QStringLiteral("#%1%2%3")
        .arg(formattedChannel(red), 2, 16, QLatin1Char('0'))
        .arg(formattedChannel(green), 2, 16, QLatin1Char('0'))
        .arg(formattedChannel(blue), 2, 16, QLatin1Char('0'));
}

QColor OvRGB::color() const {
    QColor result;
    result.setRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    return result;
}

std::size_t qHash(const OvRGB& value, std::size_t seed) {
    seed = hashing::real(seed, value.red);
    seed = hashing::real(seed, value.green);
    return hashing::real(seed, value.blue);
}

std::size_t qHash(const OvOklab& value, std::size_t seed) {
    seed = hashing::real(seed, value.lightness);
    seed = hashing::real(seed, value.a);
    return hashing::real(seed, value.b);
}

// Björn Ottosson's Oklab. The forward matrices are the ten-decimal coefficients of its first
// publication. The inverse matrices are computed from them in double precision rather than
// taken from the published inverse, whose ten decimals are only an approximation of the
// inverse (a round trip would drift by up to 3e-8); the computed ones agree with the published
// inverse to seven decimals and make sRGB → Oklab → sRGB exact to about 1e-15.
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

constexpr Matrix linearToLms{{{0.4122214708, 0.5363325363, 0.0514459929},
                              {0.2119034982, 0.6806995451, 0.1073969566},
                              {0.0883024619, 0.2817188376, 0.6299787005}}};
constexpr Matrix rootsToLab{{{0.2104542553, 0.7936177850, -0.0040720468},
                             {1.9779984951, -2.4285922050, 0.4505937099},
                             {0.0259040371, 0.7827717662, -0.8086757660}}};

// Cofactors divided by the determinant. c00, c01 and c02 belong to the first row of m and serve
// twice, for the determinant and as the first column of the result. There is no test for a
// singular matrix; the uses below are constexpr, so a zero determinant would stop the build.
constexpr Matrix inverted(const Matrix& m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return Matrix{{{c00 / determinant, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / determinant,
                    (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / determinant},
                   {c01 / determinant, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / determinant,
                    (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / determinant},
                   {c02 / determinant, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / determinant,
                    (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / determinant}}};
}

constexpr Matrix labToRoots = inverted(rootsToLab);
constexpr Matrix lmsToLinear = inverted(linearToLms);

constexpr std::array<double, 3> applied(const Matrix& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

} // namespace

const std::array<std::array<double, 3>, 3>& oklabInverseLabMatrix() {
    return labToRoots;
}
const std::array<std::array<double, 3>, 3>& oklabInverseLmsMatrix() {
    return lmsToLinear;
}

// cbrt accepts negative input, which channels below 0 can produce, where pow with a fractional
// exponent would give not-a-number. White gives three LMS values of about 1, hence a lightness of
// about 1 with a and b near 0.
OvOklab rgbToOklab(const OvRGB& rgb) {
    const auto lms =
        applied(linearToLms, {linearised(rgb.red), linearised(rgb.green), linearised(rgb.blue)});
    const auto lab = applied(rootsToLab, {std::cbrt(lms[0]), std::cbrt(lms[1]), std::cbrt(lms[2])});
    return OvOklab{lab[0], lab[1], lab[2]};
}

OvRGB oklabToRGB(const OvOklab& lab) {
    // The two matrices must be applied in this order with the cubing between them, since cubing
    // undoes the cube root and keeps its sign.
    const auto roots = applied(labToRoots, {lab.lightness, lab.a, lab.b});
    const auto linear =
        applied(lmsToLinear, {roots[0] * roots[0] * roots[0], roots[1] * roots[1] * roots[1],
                              roots[2] * roots[2] * roots[2]});
    return OvRGB{encoded(linear[0]), encoded(linear[1]), encoded(linear[2])};
}

OvRGB oklabMix(const OvRGB& first, const OvRGB& second, double fraction) {
    if (std::isnan(fraction) || fraction < 0) {
        return second;
    }
    if (fraction >= 1) {
        return first;
    }
    if (fraction == 0) {
        return second;
    }
    // Only fractions strictly between 0 and 1 arrive here. Half white and half black has a
    // lightness of about 0.5, whose cube is 0.125 linear and about 0.389 encoded: #636363, darker
    // than the #808080 that averaging encoded channels would give.
    const OvOklab a = rgbToOklab(first);
    const OvOklab b = rgbToOklab(second);
    const double rest = 1.0 - fraction;
    return oklabToRGB(OvOklab{fraction * a.lightness + rest * b.lightness,
                              fraction * a.a + rest * b.a, fraction * a.b + rest * b.b});
}

} // namespace orvel
