#pragma once

#include "NotchKit/NotchModuleRegistration.h"
#include "NotchModules/SystemHUD/SystemHUDModule.h"
#include "Platform/DesktopSession/DesktopSession.h"

#include <optional>

namespace orvel {

// What the settings say beside the system display's switch in `session`: nothing in an X11
// session, where every media key reaches it; in a Wayland session the brightness keys reach it
// only through XWayland, so they need an X11 session.
[[nodiscard]] std::optional<QString> systemHUDRequirement(const DesktopSession& session);

// The system display over `environment`: the sound server's default output, the media keys and
// the backlight; its requirement as `session` has it.
[[nodiscard]] NotchModuleFactory
systemHUDModuleFactory(SystemHUDModule::Environment environment,
                       const DesktopSession& session = DesktopSession::current());

} // namespace orvel
