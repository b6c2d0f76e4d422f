#pragma once

#include <QDBusConnection>

#include <optional>

namespace orvel {

// Seconds since the user last used the keyboard or the pointer, as the desktop counts them over
// the session bus, Wayland windows' input included (XWayland has no screen-saver extension):
// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor), else the screen saver's session idle time
// (org.freedesktop.ScreenSaver, which KWin refuses in a Wayland session). Nothing when neither
// answers within `boundMilliseconds`. Blocks on the bus: call it off the interface thread.
[[nodiscard]] std::optional<double> readDesktopIdleSeconds(const QDBusConnection& bus,
                                                           int boundMilliseconds = 1000);

} // namespace orvel
