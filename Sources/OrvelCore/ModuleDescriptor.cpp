/*
 * Recognises notch module ids and gives module descriptors an equality and a matching hash.
 */
#include "OrvelCore/ModuleDescriptor.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <algorithm>

namespace orvel {

bool isNotchModuleID(QStringView id) {
    return std::ranges::any_of(notchModuleIDs,
                               [id](QLatin1StringView known) { return id == known; });
}

// Texts compare by canonical equivalence, so a composed "é" equals "e" plus a combining accent.
// `qHash` must keep hashing texts through `hashing::text` rather than by their code units, or
// equal descriptors could land in different buckets.
bool operator==(const ModuleDescriptor& lhs, const ModuleDescriptor& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.name, rhs.name) &&
           lhs.isEnabledByDefault == rhs.isEnabledByDefault &&
           hashing::optionalTextEqual(lhs.requirement, rhs.requirement);
}

std::size_t qHash(const ModuleDescriptor& descriptor, std::size_t seed) {
    seed = hashing::text(seed, descriptor.id);
    seed = hashing::text(seed, descriptor.name);
    seed = hashing::plain(seed, descriptor.isEnabledByDefault);
    return hashing::optional(seed, descriptor.requirement, hashing::text);
}

} // namespace orvel
