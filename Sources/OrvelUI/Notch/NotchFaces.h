#pragma once

// The notch as the app coordinator reaches it, all backed by one coordinator: the host is the
// coordinator itself, the module switches its modules, the meeting controls its own, and every
// other face the hook of the first module that declared it (a default where none did).

#include "SubsystemSeams/NotchSeams.h"

#include <memory>

namespace orvel {

class NotchCoordinator;

[[nodiscard]] NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator);

} // namespace orvel
