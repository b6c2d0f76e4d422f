#pragma once

#include "AwakeKit/SystemTriggerProbe.h"
#include "OrvelCore/AwakeTrigger.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <memory>

namespace orvel {

// The desktop's readers of the keep-awake trigger environment: RandR and the screen saver of the
// X server, /proc, NetworkManager, the sound server, the mounted file systems, BlueZ, the desktop
// entries of the XDG folders and the window manager's active window.
[[nodiscard]] TriggerProbeReaders systemTriggerProbeReaders();

// The trigger probe over the desktop's readers, power sources and screen lock. Created on the
// interface thread.
[[nodiscard]] std::shared_ptr<SystemTriggerProbe> makeSystemTriggerProbe();

// The idle times the triggers' idle conditions test, for the readers to be told of (in a Wayland
// session the compositor notifies at each, and at nothing else). Interface thread.
void watchIdleThresholds(const QList<AwakeTrigger>& triggers);

// The desktop's readers of the names the trigger editor offers. They read what the probe's
// readers read, so that a picked name matches the sampled environment.
[[nodiscard]] TriggerSystemReaders desktopTriggerSystemReaders();

} // namespace orvel
