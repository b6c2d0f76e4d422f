#pragma once

#include "OrvelBase/Numeric.h"
#include "OrvelCore/Text.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvel::hashing {

// Feeds one value after another into a running hash, in declaration order of the fields.
inline std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t text(std::size_t seed, const QString& value) {
    return combine(seed, orvel::text::canonicalHash(value));
}

inline std::size_t real(std::size_t seed, double value) {
    return combine(seed, ::qHash(hashableReal(value)));
}

// The value's own qHash is found where the template is used (argument-dependent lookup), so that
// a type whose header comes after this one (QUuid) still hashes.
template <typename T> std::size_t plain(std::size_t seed, const T& value) {
    using ::qHash;
    return combine(seed, qHash(value));
}

// An optional feeds a presence marker first.
template <typename T, typename Feed>
std::size_t optional(std::size_t seed, const std::optional<T>& value, Feed feed) {
    seed = combine(seed, value.has_value() ? 1U : 0U);
    return value ? feed(seed, *value) : seed;
}

inline bool optionalTextEqual(const std::optional<QString>& lhs,
                              const std::optional<QString>& rhs) {
    if (lhs.has_value() != rhs.has_value()) {
        return false;
    }
    return !lhs || orvel::text::canonicallyEqual(*lhs, *rhs);
}

} // namespace orvel::hashing
