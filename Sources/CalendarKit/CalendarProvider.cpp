#include "CalendarKit/CalendarProvider.h"

#include "OrvelCore/Hashing.h"

namespace orvel {

bool operator==(const CalendarProviderError& lhs, const CalendarProviderError& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    return lhs.kind != CalendarProviderError::Kind::provider ||
           text::canonicallyEqual(lhs.message, rhs.message);
}

std::size_t qHash(const CalendarProviderError& error, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<qint64>(error.kind));
    if (error.kind == CalendarProviderError::Kind::provider) {
        seed = hashing::text(seed, error.message);
    }
    return seed;
}

bool operator==(const CalendarWriteError& lhs, const CalendarWriteError& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    return lhs.kind != CalendarWriteError::Kind::provider ||
           text::canonicallyEqual(lhs.message, rhs.message);
}

std::size_t qHash(const CalendarWriteError& error, std::size_t seed) {
    // The case's position (0 to 4), then the text for `provider`.
    seed = hashing::plain(seed, static_cast<qint64>(error.kind));
    if (error.kind == CalendarWriteError::Kind::provider) {
        seed = hashing::text(seed, error.message);
    }
    return seed;
}

} // namespace orvel
