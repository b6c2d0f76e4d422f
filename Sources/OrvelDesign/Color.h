#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace orvel {

// A gamma-encoded sRGB triple. Nothing clamps the channels: blends and conversions say how they
// treat values outside 0…1.
struct OvRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    // "#rrggbb" or "rrggbb" (one leading "#" at most), six hexadecimal digits; anything else
    // gives no value.
    [[nodiscard]] static std::optional<OvRGB> fromHex(const QString& text);

    // "#rrggbb", lower-case. Channels above 1 give more than two digits for that channel;
    // negative or not-a-number channels are written as 00, an infinite one as ff.
    [[nodiscard]] QString hex() const;
    // The platform colour with these channels in sRGB, opacity 1.
    [[nodiscard]] QColor color() const;

    friend bool operator==(const OvRGB&, const OvRGB&) = default;
};

struct OvOklab {
    double lightness = 0;
    double a = 0;
    double b = 0;

    friend bool operator==(const OvOklab&, const OvOklab&) = default;
};

[[nodiscard]] std::size_t qHash(const OvRGB& value, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const OvOklab& value, std::size_t seed = 0);

// The inverse matrices in use (Lab → LMS roots, LMS → linear sRGB), row by row.
[[nodiscard]] const std::array<std::array<double, 3>, 3>& oklabInverseLabMatrix();
[[nodiscard]] const std::array<std::array<double, 3>, 3>& oklabInverseLmsMatrix();

[[nodiscard]] OvOklab rgbToOklab(const OvRGB& rgb);
// Always within 0…1: out-of-gamut colours are clipped channel by channel.
[[nodiscard]] OvRGB oklabToRGB(const OvOklab& lab);
// `fraction` is the share of `first`. At the ends (and for a fraction that is not a number) the
// matching input comes back unchanged, without a trip through Oklab.
[[nodiscard]] OvRGB oklabMix(const OvRGB& first, const OvRGB& second, double fraction);

} // namespace orvel
