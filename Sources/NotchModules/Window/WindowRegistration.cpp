#include "NotchModules/Window/WindowRegistration.h"

#include "NotchKit/NotchController.h"
#include "NotchModules/Texts.h"
#include "NotchModules/Window/WindowModule.h"
#include "OrvelCore/Settings.h"

namespace orvel {

NotchModuleFactory windowModuleFactory(WindowMover mover, std::function<bool()> isTrusted) {
    return
        [mover, isTrusted](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
            auto* window = new WindowModule(context.scheduler, mover, isTrusted);
            // The controller outlives every module of the notch.
            NotchController* controller = &context.controller;
            window->setOnClose([controller] { controller->setState(NotchState::calm); });
            // The window to place is the one the user was in when the notch opened.
            window->followNotch(*controller);
            // How far placement reaches is the session's to say (the settings' session line).
            NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(window));
            made.hooks.placeWindow = [window](WindowZone zone) { return window->place(zone); };
            made.hooks.applySettings = [window](const Settings& effective) {
                window->setSnapsOnDrag(effective.windowSnapsOnDrag);
            };
            return made;
        };
}

} // namespace orvel
