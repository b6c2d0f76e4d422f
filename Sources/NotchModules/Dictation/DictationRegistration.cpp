#include "NotchModules/Dictation/DictationRegistration.h"

#include "AwakeKit/SystemTriggerProbe.h"
#include "NotchModules/Dictation/DictationModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/Settings.h"
#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Pasteboard/QtPasteboard.h"

#include <QCoreApplication>

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory dictationModuleFactory(DictationEngine::Services services,
                                          std::shared_ptr<Pasteboard> pasteboard) {
    return [services,
            pasteboard](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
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
                // The window the user is typing in; not the notch, when it has the keyboard.
                const x11windows::DisplayConnection display({});
                if (!display.isUsable()) {
                    return std::nullopt;
                }
                const auto active =
                    x11windows::activeWindow(display.connection, display.root, *display.atoms);
                if (!active || x11windows::processID(display.connection, *active, *display.atoms) ==
                                   QCoreApplication::applicationPid()) {
                    return std::nullopt;
                }
                return quint64(*active);
            };
        }
        auto* dictation = new DictationModule(std::move(wired), context.scheduler);
        NotchModuleRegistration made =
            registration(std::unique_ptr<NotchModule>(dictation),
                         localized(module, QStringLiteral("Mikrofon ve X11 oturumu ister")));
        made.hooks.applySettings = [dictation](const Settings& effective) {
            // No chosen language is the interface's, also after a chosen one is taken back.
            dictation->engine().setLocale(effective.dictationLocaleIdentifier &&
                                                  !effective.dictationLocaleIdentifier->isEmpty()
                                              ? *effective.dictationLocaleIdentifier
                                              : Locale::orvelInterfaceLocalization());
        };
        made.keptAlive.push_back(std::move(clipboard));
        return made;
    };
}

} // namespace orvel
