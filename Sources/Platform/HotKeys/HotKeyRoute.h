#pragma once

namespace orvel {

struct DesktopSession;

// How the global hot keys reach the keyboard in a session.
enum class HotKeyRoute {
    // Key grabs on the X server, which sees every key: an X11 session.
    x11Grabs,
    // KDE Plasma's shortcut service, which fires whatever window is in front.
    kdeShortcutService,
    // The desktop portal's global shortcuts, which fire whatever window is in front.
    portalShortcuts,
    // Key grabs on XWayland, which sees the keys only while one of its windows is in front.
    x11WindowsInFront,
    // No way at all: a Wayland session without XWayland and without a shortcut service.
    none,
};

// The route for `session`: KDE's service on Plasma in a Wayland session, else the portal's
// global shortcuts where the installed portal offers them, else XWayland's key grabs.
[[nodiscard]] HotKeyRoute hotKeyRoute(const DesktopSession& session, bool portalOffersShortcuts);

} // namespace orvel
