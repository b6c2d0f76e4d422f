#pragma once

#include "DictationKit/DictationEngine.h"
#include "NotchModules/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class Pasteboard;

// The dictation module over the desktop's services; `services` replaces any of them (a null or
// empty field keeps the desktop's), `pasteboard` the desktop's clipboard. Each settings pass sets
// the recognition language when the settings name one (the interface language otherwise).
[[nodiscard]] NotchModuleFactory
dictationModuleFactory(DictationEngine::Services services = {},
                       std::shared_ptr<Pasteboard> pasteboard = {});

} // namespace orvel
