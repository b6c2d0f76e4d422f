/*
 * Compares, hashes and searches sets of texts so that members with equal NFC forms count as one;
 * comparison and search try Qt's exact match first and normalise only when it fails.
 */
#include "OrvelCore/TextSets.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

namespace orvel::text {

namespace {
QSet<QString> canonicalForms(const QSet<QString>& set) {
    QSet<QString> forms;
    forms.reserve(set.size());
    for (const QString& member : set) {
        forms.insert(canonical(member));
    }
    return forms;
}
} // namespace

bool setsCanonicallyEqual(const QSet<QString>& lhs, const QSet<QString>& rhs) {
    if (lhs == rhs) {
        return true;
    }
    return canonicalForms(lhs) == canonicalForms(rhs);
}

std::size_t canonicalSetHash(const QSet<QString>& set, std::size_t seed) {
    // Hashing the normalised set makes two spellings of "é" count once, in the size as well as in
    // the sum.
    const QSet<QString> forms = canonicalForms(set);
    std::size_t sum = 0;
    for (const QString& member : forms) {
        // Addition gives the same total in whatever order the set yields its members, and unsigned
        // overflow simply wraps.
        sum += canonicalHash(member);
    }
    seed = hashing::plain(seed, static_cast<qint64>(forms.size()));
    return hashing::combine(seed, sum);
}

bool setCanonicallyContains(const QSet<QString>& set, const QString& member) {
    if (set.contains(member)) {
        return true;
    }
    for (const QString& candidate : set) {
        if (canonicallyEqual(candidate, member)) {
            return true;
        }
    }
    return false;
}

} // namespace orvel::text
