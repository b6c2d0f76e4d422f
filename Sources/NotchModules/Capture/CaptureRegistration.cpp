#include "NotchModules/Capture/CaptureRegistration.h"

#include "NotchModules/Capture/CaptureModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/QtPasteboard.h"

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory captureModuleFactory(std::shared_ptr<Pasteboard> pasteboard,
                                        std::shared_ptr<ScreenCaptureService> screenCapture) {
    return [pasteboard,
            screenCapture](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        CaptureModule::Services services;
        services.pasteboard = pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
        services.screenCapture = screenCapture;
        auto* capture = new CaptureModule(std::move(services), context.scheduler, context.now);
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
