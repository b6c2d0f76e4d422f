/*
 * Makes a factory that builds a capture module on each call, sends the files it saves to the shelf
 * and lets each settings pass set its folder.
 */
#include "NotchModules/Capture/CaptureRegistration.h"

#include "NotchModules/Capture/CaptureModule.h"
#include "OrvelCore/Settings.h"

namespace orvel {

NotchModuleFactory captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard,
                                        std::shared_ptr<ScreenCaptureService> screenCapture,
                                        const ScreenList& screens,
                                        std::shared_ptr<DesktopScreenshots> desktopScreenshots) {
    return [pasteboard, screenCapture, &screens, desktopScreenshots](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        // The plain pointer is kept for the hook below while ownership passes to the registration,
        // so the hook must not run once that module is gone. The empty braces leave the background
        // executor unset.
        auto* capture =
            new CaptureModule({pasteboard, screenCapture, screens, {}, desktopScreenshots},
                              context.scheduler, context.now);
        capture->setOnCaptured([addToShelf = context.addToShelf](const QUrl& file) {
            if (addToShelf) {
                addToShelf({file});
            }
        });
        // Where screenshots come from is the session's to say (the settings' session line).
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(capture));
        made.hooks.applySettings = [capture](const Settings& effective) {
            // An empty path counts as none and falls back to the default folder, looked up again
            // on each such pass.
            capture->setDirectory(effective.captureDirectoryPath &&
                                          !effective.captureDirectoryPath->isEmpty()
                                      ? effective.captureDirectoryPath
                                      : capture->defaultDirectory());
        };
        return made;
    };
}

} // namespace orvel
