#pragma once

#include "NotchKit/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class DesktopScreenshots;
class Pasteboard;
class ScreenCaptureService;
class ScreenList;

// The screenshot module over the desktop's clipboard, pixels and screens (`screens` outlives every
// module made); every file it saves goes to the shelf, and each settings pass sets the capture
// folder (the module's default one when the settings name none). With `desktopScreenshots` the
// pictures come from the desktop's screenshot service instead of `screenCapture` (a session whose
// screen only the desktop can read).
[[nodiscard]] NotchModuleFactory
captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard,
                     std::shared_ptr<ScreenCaptureService> screenCapture, const ScreenList& screens,
                     std::shared_ptr<DesktopScreenshots> desktopScreenshots = nullptr);

} // namespace orvel
