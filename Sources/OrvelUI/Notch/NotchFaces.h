#pragma once

// The notch as the app coordinator reaches it, all backed by one coordinator: the host and the
// debug hooks are the coordinator itself, the module switches its modules, and each module hook
// the application calls the one of the first module that declared it (empty where none did).

#include "SubsystemSeams/NotchSeams.h"

#include <memory>

namespace orvel {

class NotchCoordinator;

[[nodiscard]] NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator);

} // namespace orvel
