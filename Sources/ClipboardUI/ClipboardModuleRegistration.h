#pragma once

#include "NotchModules/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class ClipboardStore;
class Pasteboard;

// The clipboard module over `store` (none without one: the module is left out when the store
// could not be opened) and `pasteboard` (the desktop's clipboard when null). After a paste the
// notch closes; every settings pass sets the excluded applications and the history's size limit.
[[nodiscard]] NotchModuleFactory
clipboardModuleFactory(std::shared_ptr<ClipboardStore> store,
                       std::shared_ptr<Pasteboard> pasteboard = {});

} // namespace orvel
