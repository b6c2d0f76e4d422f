#pragma once

#include "NotchModules/NotchModuleRegistration.h"
#include "OrvelBase/BackgroundRunner.h"

#include <memory>

namespace orvel {

class ClipboardDesktop;
class ClipboardStore;
class Pasteboard;
class PasteboardReader;

// The clipboard module over `store` (none without one: the module is left out when the store
// could not be opened), `pasteboard` (announces copies, takes the clips put back), `reader`
// (reads each copy on `readLane`, a serial lane of the pool when empty) and `desktop` (who is in
// front, who copied, trust and pasting; none leaves the module out). The store's work runs on
// `storeLane` (a serial lane of its own when empty). After a paste the notch closes; every
// settings pass sets the excluded applications and the history's size limit.
[[nodiscard]] NotchModuleFactory clipboardModuleFactory(std::shared_ptr<ClipboardStore> store,
                                                        std::shared_ptr<Pasteboard> pasteboard,
                                                        std::shared_ptr<PasteboardReader> reader,
                                                        std::shared_ptr<ClipboardDesktop> desktop,
                                                        BackgroundExecutor readLane = {},
                                                        BackgroundExecutor storeLane = {});

} // namespace orvel
