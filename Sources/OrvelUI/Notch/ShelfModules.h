#pragma once

// The file shelf notch module as the application wires it: files dropped on the notch arrive
// through the coordinator, and the panel's "send to force delete" opens the force-delete window.

#include "NotchModules/ShelfModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

class AppShelfModule final : public ShelfModule, public NotchFileShelf, public NotchModuleHooks {
public:
    using ShelfModule::ShelfModule;

    void addFiles(const QList<QUrl>& files) override { add(files); }
    void connect(const NotchHost::Callbacks& callbacks) override {
        setOnSendToForceDelete(callbacks.onSendToForceDelete);
    }
    void applySettings(const Settings&) override {}
};

// The shelf over the desktop's workspace, its file manager and its icon theme.
[[nodiscard]] NotchModuleFactory shelfModuleFactory();

} // namespace orvel
