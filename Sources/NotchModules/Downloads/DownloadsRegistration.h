#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <QString>

#include <optional>

namespace orvel {

// The downloads watcher over `directory` (the desktop's download folder when none): every new
// entry is published as an activity and a partial one that goes away is withdrawn.
[[nodiscard]] NotchActivitySourceFactory
downloadsWatcherFactory(std::optional<QString> directory = std::nullopt);

} // namespace orvel
