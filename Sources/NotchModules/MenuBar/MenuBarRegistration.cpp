#include "NotchModules/MenuBar/MenuBarRegistration.h"

#include "NotchModules/MenuBar/MenuBarModule.h"
#include "OrvelBase/Localization.h"

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory menuBarModuleFactory() {
    return [](NotchModuleContext&) -> std::optional<NotchModuleRegistration> {
        auto* menuBar = new MenuBarModule();
        NotchModuleRegistration made = registration(
            std::unique_ptr<NotchModule>(menuBar),
            localized(module, QStringLiteral("Sistem tepsisine bir ayırıcı öğe ekler")));
        made.hooks.menuBar = NotchMenuBarHooks{
            [menuBar] { return menuBar->isEnabled(); },
            [menuBar](bool enabled) { menuBar->setSwitch(enabled); },
            [menuBar] { menuBar->controller().setVisibility(MenuBarVisibility::collapsed); },
            [menuBar] { menuBar->controller().dumpDiagnostics(); },
        };
        return made;
    };
}

} // namespace orvel
