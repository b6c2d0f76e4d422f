/*
 * Builds the factory that makes a shelf and routes the host's dropped files and force delete
 * handler to it.
 */
#include "NotchModules/Shelf/ShelfRegistration.h"

namespace orvel {

NotchModuleFactory shelfModuleFactory(ShelfModule::Services services) {
    return [services](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto* shelf = new ShelfModule(context.scheduler, context.now, services);
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(shelf));
        // Both hooks hold the bare pointer, so they are valid only while the module lives.
        made.hooks.addFiles = [shelf](const QList<QUrl>& files) { shelf->add(files); };
        made.hooks.connect = [shelf](const NotchHostCallbacks& callbacks) {
            shelf->setOnSendToForceDelete(callbacks.onSendToForceDelete);
        };
        return made;
    };
}

} // namespace orvel
