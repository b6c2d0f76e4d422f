#pragma once

#include <QSet>
#include <QString>

#include <cstddef>

namespace orvel::text {

// Sets of texts whose members compare by canonical equivalence, as every text of the shared
// model does: an "é" written precomposed and one written with a combining accent are one member.
[[nodiscard]] bool setsCanonicallyEqual(const QSet<QString>& lhs, const QSet<QString>& rhs);
// Independent of the order in which the set was filled; consistent with setsCanonicallyEqual.
[[nodiscard]] std::size_t canonicalSetHash(const QSet<QString>& set, std::size_t seed = 0);
[[nodiscard]] bool setCanonicallyContains(const QSet<QString>& set, const QString& member);

} // namespace orvel::text
