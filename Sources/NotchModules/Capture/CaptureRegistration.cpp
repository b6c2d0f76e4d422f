#include "NotchModules/Capture/CaptureRegistration.h"

#include "NotchModules/Capture/CaptureModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard,
                                        std::shared_ptr<ScreenCaptureService> screenCapture,
                                        const ScreenList& screens,
                                        std::shared_ptr<DesktopScreenshots> desktopScreenshots) {
    return [pasteboard, screenCapture, &screens, desktopScreenshots](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto* capture =
            new CaptureModule({pasteboard, screenCapture, screens, {}, desktopScreenshots},
                              context.scheduler, context.now);
        capture->setOnCaptured([addToShelf = context.addToShelf](const QUrl& file) {
            if (addToShelf) {
                addToShelf({file});
            }
        });
        NotchModuleRegistration made =
            registration(std::unique_ptr<NotchModule>(capture),
                         localized(module, QStringLiteral("X11 oturumu ister")));
        made.hooks.applySettings = [capture](const Settings& effective) {
            capture->setDirectory(effective.captureDirectoryPath &&
                                          !effective.captureDirectoryPath->isEmpty()
                                      ? effective.captureDirectoryPath
                                      : capture->defaultDirectory());
        };
        return made;
    };
}

} // namespace orvel
