/*
 * Makes the menu-bar module where the status area can arrange items, and gives the host four hooks
 * that read the switch, write it, collapse the items and dump diagnostics.
 */
#include "NotchModules/MenuBar/MenuBarRegistration.h"

#include "NotchModules/MenuBar/MenuBarModule.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "Platform/StandIns/MenuBarStatusArea.h"

namespace orvel {

NotchModuleFactory menuBarModuleFactory(MenuBarStatusArea& area, const ScreenList& screens) {
    // Both are held by reference and used when the factory runs, which may be long after this call
    // returns.
    return [&area, &screens](NotchModuleContext&) -> std::optional<NotchModuleRegistration> {
        // A separator that no bar places would be a switch that does nothing: no module, no tile.
        if (!area.arrangesItems()) {
            return std::nullopt;
        }
        auto* menuBar = new MenuBarModule(std::make_unique<MenuBarController>(area, screens));
        NotchModuleRegistration made = registration(
            std::unique_ptr<NotchModule>(menuBar),
            localized(module, QStringLiteral("Sistem tepsisine bir ayırıcı öğe ekler")));
        // The hooks hold a plain pointer to the module the registration owns, so they may be
        // called only while that module lives.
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
