/*
 * Builds the screenshot module with its clipboard and screen service, and sets its folder on each
 * settings pass.
 */
#include "OrvelUI/Notch/CaptureModules.h"

#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/QtPasteboard.h"

namespace orvel {

void AppCaptureModule::applySettings(const Settings& effective) {
    // An unset path and an empty one both select the default folder, so clearing the setting
    // undoes an earlier choice.
    setDirectory(effective.captureDirectoryPath && !effective.captureDirectoryPath->isEmpty()
                     ? effective.captureDirectoryPath
                     : defaultDirectory());
}

NotchModuleFactory captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard,
                                        std::shared_ptr<ScreenCaptureService> screenCapture) {
    return [pasteboard,
            screenCapture](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        CaptureModule::Services services;
        services.pasteboard = pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
        services.screenCapture = screenCapture;
        auto module =
            std::make_unique<AppCaptureModule>(std::move(services), context.scheduler, context.now);
        // The shelf callback is copied into the lambda, which therefore does not refer to the
        // context after the factory returns.
        module->setOnCaptured([addToShelf = context.addToShelf](const QUrl& file) {
            if (addToShelf) {
                addToShelf({file});
            }
        });
        return module;
    };
}

} // namespace orvel
