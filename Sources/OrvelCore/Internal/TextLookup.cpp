#include "OrvelCore/Internal/TextLookup.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

namespace orvel::detail {

std::optional<Date> dateMapValue(const QHash<QString, Date>& map, const QString& key) {
    if (map.isEmpty()) {
        return std::nullopt;
    }
    if (const auto found = map.constFind(key); found != map.cend()) {
        return found.value();
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (text::canonicallyEqual(it.key(), key)) {
            return it.value();
        }
    }
    return std::nullopt;
}

bool dateMapsEqual(const QHash<QString, Date>& lhs, const QHash<QString, Date>& rhs) {
    if (lhs.size() != rhs.size()) {
        return false;
    }
    for (auto it = lhs.cbegin(); it != lhs.cend(); ++it) {
        const auto other = dateMapValue(rhs, it.key());
        if (!other || !(*other == it.value())) {
            return false;
        }
    }
    return true;
}

std::size_t dateMapHash(std::size_t seed, const QHash<QString, Date>& map) {
    std::size_t sum = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        sum += hashing::real(text::canonicalHash(it.key()), it.value().secondsSinceReference);
    }
    return hashing::combine(seed, sum);
}

} // namespace orvel::detail
