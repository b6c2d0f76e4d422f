#pragma once

// The window placement, force-delete and menu-bar notch modules as the application wires them.

#include "NotchModules/ForceDeleteModule.h"
#include "NotchModules/MenuBarModule.h"
#include "NotchModules/WindowModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

// The window module behind the window shortcuts; the settings' snap-on-drag is written into it
// on every pass.
class AppWindowModule final : public WindowModule, public WindowPlacement, public NotchModuleHooks {
public:
    using WindowModule::WindowModule;

    bool placeWindow(WindowZone zone) override { return place(zone); }
    void connect(const NotchHost::Callbacks&) override {}
    void applySettings(const Settings& effective) override;
};

// The menu-bar module behind the application's separator switch and its debug hook.
class AppMenuBarModule final : public MenuBarModule, public MenuBarSeparator {
public:
    using MenuBarModule::MenuBarModule;

    [[nodiscard]] bool isMenuBarSeparatorEnabled() const override { return isEnabled(); }
    void setMenuBarSeparatorEnabled(bool enabled) override { setSwitch(enabled); }
    void collapseMenuBar() override { controller().setVisibility(MenuBarVisibility::collapsed); }
    void dumpMenuBarDiagnostics() override { controller().dumpDiagnostics(); }
};

// The force-delete tile, opening the window through the application's callback.
class AppForceDeleteModule final : public ForceDeleteModule, public NotchModuleHooks {
public:
    using ForceDeleteModule::ForceDeleteModule;

    void connect(const NotchHost::Callbacks& callbacks) override {
        setOnOpen(callbacks.onOpenForceDelete);
    }
    void applySettings(const Settings&) override {}
};

// The window module over the desktop's windows and screens; its pane closes to the calm notch.
[[nodiscard]] NotchModuleFactory windowModuleFactory();
// The menu-bar module over the desktop's status area.
[[nodiscard]] NotchModuleFactory menuBarModuleFactory();
[[nodiscard]] NotchModuleFactory forceDeleteModuleFactory();

} // namespace orvel
