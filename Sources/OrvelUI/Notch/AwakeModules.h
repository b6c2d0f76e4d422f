#pragma once

// The keep-awake notch module as the application wires it: the hot key's toggle, the options
// the settings hold and the options the user picks in the pane.

#include "NotchModules/AwakeNotchModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

// The module with the faces the notch coordinator looks for: the settings' options are written
// into it on every pass, and every option the user changes goes to the application's callback.
class AppAwakeNotchModule final : public AwakeNotchModule,
                                  public AwakeToggle,
                                  public NotchModuleHooks {
public:
    using AwakeNotchModule::AwakeNotchModule;

    void toggleAwake() override { toggle(); }
    void connect(const NotchHost::Callbacks& callbacks) override {
        setOnOptionsChanged(callbacks.onAwakeOptionsChanged);
    }
    void applySettings(const Settings& effective) override;
};

// The keep-awake module over the application's shared controller; none without one.
[[nodiscard]] NotchModuleFactory awakeModuleFactory();

} // namespace orvel
