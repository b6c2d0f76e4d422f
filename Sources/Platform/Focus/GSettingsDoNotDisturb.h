#pragma once

#include "Platform/Focus/GnomeDoNotDisturb.h"

struct _GSettingsBackend;

namespace orvel {

// GNOME's switch read through GSettings, from `backend` (none: the desktop's settings store);
// none where GNOME's notification settings are not installed (another desktop). The
// orvel-gsettings module's; its tests link it directly.
[[nodiscard]] std::unique_ptr<GnomeDoNotDisturb>
makeGSettingsDoNotDisturb(GnomeDoNotDisturb::OnChange onChange,
                          _GSettingsBackend* backend = nullptr);

} // namespace orvel
