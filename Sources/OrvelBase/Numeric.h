#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvel {

// Rounds to the nearest whole number, halves away from zero (2.5 → 3, −2.5 → −3).
inline double roundHalfAwayFromZero(double value) {
    return std::round(value);
}

// Converts a real to a signed 64-bit integer without undefined behaviour: NaN gives 0, values
// beyond the range give its nearest end. The fraction is truncated toward zero.
constexpr std::int64_t saturatingInt64(double value) {
    if (value != value) {
        return 0;
    }
    // 2^63 is exactly representable; everything at or above it saturates.
    constexpr double upper = 9223372036854775808.0;
    if (value >= upper) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -upper) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// The same for 32-bit integers.
constexpr std::int32_t saturatingInt32(double value) {
    if (value != value) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// A real prepared for hashing: 0 and −0 (which compare equal) become one value, and every NaN
// becomes one NaN bit pattern.
inline double hashableReal(double value) {
    if (value == 0) {
        return 0.0;
    }
    if (std::isnan(value)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

// Non-finite or negative values count as 0.
inline double nonNegativeFinite(double value) {
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace orvel
