/*
 * Tests the session in a fixed order and returns at the first match, so an X11 session skips the
 * Wayland checks and Plasma ignores the portal.
 */
#include "Platform/HotKeys/HotKeyRoute.h"

#include "Platform/DesktopSession/DesktopSession.h"

namespace orvel {

HotKeyRoute hotKeyRoute(const DesktopSession& session, bool portalOffersShortcuts) {
    if (!session.isWayland()) {
        return HotKeyRoute::x11Grabs;
    }
    if (session.desktop == DesktopSession::Desktop::kde) {
        return HotKeyRoute::kdeShortcutService;
    }
    if (portalOffersShortcuts) {
        return HotKeyRoute::portalShortcuts;
    }
    return session.hasX11Display ? HotKeyRoute::x11WindowsInFront : HotKeyRoute::none;
}

} // namespace orvel
