#pragma once

// The screenshot notch module as the application wires it: the desktop's clipboard and screens,
// the capture folder from the settings, and every saved file on the file shelf.

#include "NotchModules/CaptureModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"

#include <memory>

namespace orvel {

// The module with the faces the notch coordinator looks for: each settings pass sets the capture
// folder (the module's default one when the settings name none).
class AppCaptureModule final : public CaptureModule, public NotchModuleHooks {
public:
    using CaptureModule::CaptureModule;

    void connect(const NotchHost::Callbacks&) override {}
    void applySettings(const Settings& effective) override;
};

// The screenshot module over the desktop's clipboard (or `pasteboard`) and screens (or
// `screenCapture`); every file it saves goes to the shelf.
[[nodiscard]] NotchModuleFactory
captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard = {},
                     std::shared_ptr<ScreenCaptureService> screenCapture = {});

} // namespace orvel
