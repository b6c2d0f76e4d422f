#include "OrvelUI/Notch/DictationModules.h"

#include "AwakeKit/SystemTriggerProbe.h"
#include "OrvelCore/Settings.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Pasteboard/QtPasteboard.h"

namespace orvel {

AppDictationModule::AppDictationModule(DictationEngine::Services services,
                                       std::shared_ptr<Pasteboard> pasteboard, Scheduler& scheduler)
    : DictationModule(std::move(services), scheduler)
    , m_pasteboard(std::move(pasteboard)) {}

void AppDictationModule::applySettings(const Settings& effective) {
    if (effective.dictationLocaleIdentifier && !effective.dictationLocaleIdentifier->isEmpty()) {
        engine().setLocale(*effective.dictationLocaleIdentifier);
    }
}

NotchModuleFactory dictationModuleFactory(DictationEngine::Services services,
                                          std::shared_ptr<Pasteboard> pasteboard) {
    return [services, pasteboard](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        DictationEngine::Services wired = services;
        std::shared_ptr<Pasteboard> clipboard =
            pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
        wired.pasteboard = clipboard.get();
        if (!wired.frontmostBundleIdentifier) {
            // The application of the active window, by its desktop entry.
            wired.frontmostBundleIdentifier = TriggerProbeReaders::system().frontmostApp;
        }
        if (!wired.frontmostWindow) {
            wired.frontmostWindow = []() -> std::optional<quint64> {
                return WindowFrames::shared().frontWindow();
            };
        }
        return std::make_unique<AppDictationModule>(std::move(wired), std::move(clipboard),
                                                    context.scheduler);
    };
}

} // namespace orvel
