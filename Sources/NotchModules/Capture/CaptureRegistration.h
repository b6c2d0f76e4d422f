#pragma once

#include "NotchModules/NotchModuleRegistration.h"

#include <memory>

namespace orvel {

class Pasteboard;
class ScreenCaptureService;

// The screenshot module over the desktop's clipboard (or `pasteboard`) and screens (or
// `screenCapture`); every file it saves goes to the shelf, and each settings pass sets the
// capture folder (the module's default one when the settings name none).
[[nodiscard]] NotchModuleFactory
captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard = {},
                     std::shared_ptr<ScreenCaptureService> screenCapture = {});

} // namespace orvel
