#include "NotchModules/Dictation/DictationRegistration.h"

#include "DictationKit/DictationDesktop.h"
#include "NotchModules/Dictation/DictationModule.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/Pasteboard.h"

namespace orvel {

NotchModuleFactory dictationModuleFactory(DictationModuleServices services) {
    return [services](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto* dictation =
            new DictationModule(DictationEngine::Services{services.recognizer, services.microphone,
                                                          *services.pasteboard, *services.desktop},
                                context.scheduler);
        // Where the typed text reaches is the session's to say (the settings' session line).
        NotchModuleRegistration made =
            registration(std::unique_ptr<NotchModule>(dictation),
                         localized(module, QStringLiteral("Mikrofon ister")));
        made.hooks.applySettings = [dictation](const Settings& effective) {
            // No chosen language is the interface's, also after a chosen one is taken back.
            dictation->engine().setLocale(effective.dictationLocaleIdentifier &&
                                                  !effective.dictationLocaleIdentifier->isEmpty()
                                              ? *effective.dictationLocaleIdentifier
                                              : Locale::orvelInterfaceLocalization());
        };
        // The engine uses both by reference.
        made.keptAlive.push_back(services.pasteboard);
        made.keptAlive.push_back(services.desktop);
        return made;
    };
}

} // namespace orvel
