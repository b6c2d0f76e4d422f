#pragma once

// Internal to OrvelCore: maps keyed by meeting ids, whose keys compare by canonical equivalence
// like every text of the shared model (sets of texts: OrvelCore/TextSets.h). The fast path is the
// plain hash lookup; only a miss walks the (small) map.

#include "OrvelBase/Date.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvel::detail {

[[nodiscard]] std::optional<Date> dateMapValue(const QHash<QString, Date>& map, const QString& key);
[[nodiscard]] bool dateMapsEqual(const QHash<QString, Date>& lhs, const QHash<QString, Date>& rhs);
[[nodiscard]] std::size_t dateMapHash(std::size_t seed, const QHash<QString, Date>& map);

// Keys in canonical form, for many lookups with canonical keys (text::canonical) in one pass.
// Where two keys are canonically equal, the later date is kept.
[[nodiscard]] QHash<QString, Date> canonicalKeys(const QHash<QString, Date>& map);
[[nodiscard]] QSet<QString> canonicalMembers(const QSet<QString>& set);

} // namespace orvel::detail
