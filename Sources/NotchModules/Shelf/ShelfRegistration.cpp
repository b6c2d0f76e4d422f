#include "NotchModules/Shelf/ShelfRegistration.h"

#include "NotchModules/Shelf/ShelfModule.h"
#include "Platform/Workspace/FreedesktopFileRevealer.h"
#include "Platform/Workspace/XdgWorkspace.h"

namespace orvel {

NotchModuleFactory shelfModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        ShelfModule::Services services;
        services.workspace = XdgWorkspace::shared();
        services.revealer = std::make_shared<FreedesktopFileRevealer>(services.workspace);
        auto* shelf = new ShelfModule(context.scheduler, context.now, std::move(services));
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(shelf));
        made.hooks.addFiles = [shelf](const QList<QUrl>& files) { shelf->add(files); };
        made.hooks.connect = [shelf](const NotchHostCallbacks& callbacks) {
            shelf->setOnSendToForceDelete(callbacks.onSendToForceDelete);
        };
        return made;
    };
}

} // namespace orvel
