/*
 * Looks up, compares, hashes and normalizes containers of text keys so that two Unicode spellings
 * of the same text count as one key. QHash itself tells such spellings apart, so lookups add a
 * slower walk, while canonicalKeys and canonicalMembers rebuild the container.
 */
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
    // Reached when the exact spelling is missing, for example when a decomposed "é" is looked up
    // in a map that holds the composed one.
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
        // Entries are added up because QHash has no fixed order and a sum does not depend on it.
        // The key's hash seeds its date's, which ties each date to its key.
        sum += hashing::real(text::canonicalHash(it.key()), it.value().secondsSinceReference);
    }
    return hashing::combine(seed, sum);
}

QHash<QString, Date> canonicalKeys(const QHash<QString, Date>& map) {
    QHash<QString, Date> result;
    result.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString key = text::canonical(it.key());
        const auto existing = result.constFind(key);
        if (existing == result.cend() || it.value() > existing.value()) {
            result.insert(key, it.value());
        }
    }
    return result;
}

QSet<QString> canonicalMembers(const QSet<QString>& set) {
    QSet<QString> result;
    result.reserve(set.size());
    for (const QString& member : set) {
        result.insert(text::canonical(member));
    }
    return result;
}

} // namespace orvel::detail
