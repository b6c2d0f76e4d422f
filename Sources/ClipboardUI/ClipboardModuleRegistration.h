#pragma once

#include "ClipboardKit/ClipboardStoreLane.h"
#include "NotchKit/NotchModuleRegistration.h"
#include "OrvelBase/BackgroundRunner.h"

#include <memory>

namespace orvel {

class ClipboardDesktop;
class Pasteboard;
class PasteboardReader;

// The clipboard module over the store `openStore` opens on `storeLane` (a serial lane of its own
// when empty; none leaves the module out; one that cannot be opened leaves the module saying so),
// `pasteboard` (announces copies, takes the clips put back), `reader` (reads each copy on
// `readLane`, a serial lane of the pool when empty) and `desktop` (who is in front, who copied,
// trust and pasting; none leaves the module out). After a paste the notch closes; every settings
// pass sets the excluded applications and the history's size limit.
[[nodiscard]] NotchModuleFactory clipboardModuleFactory(ClipboardStoreOpening openStore,
                                                        std::shared_ptr<Pasteboard> pasteboard,
                                                        std::shared_ptr<PasteboardReader> reader,
                                                        std::shared_ptr<ClipboardDesktop> desktop,
                                                        BackgroundExecutor readLane = {},
                                                        BackgroundExecutor storeLane = {});

} // namespace orvel
