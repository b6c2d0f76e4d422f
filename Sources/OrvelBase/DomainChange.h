#pragma once

// Shared by the domain implementations: applying one change to the values of a domain.

#include "OrvelBase/Logging.h"
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace orvel::userdefaults {

// Sets `updates` and removes `removals` in `values`. Returns the keys that changed, or nothing
// (with `values` untouched and a warning logged) when one of the updates is of a kind a domain
// cannot hold.
[[nodiscard]] std::optional<QStringList>
applyChange(QVariantMap& values, const QVariantMap& updates, const QStringList& removals);

// `values` with every entry of a kind a domain cannot hold left out (each logged).
[[nodiscard]] QVariantMap normalizedDomain(const QVariantMap& values);

} // namespace orvel::userdefaults
