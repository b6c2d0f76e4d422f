/*
 * Tells whether the keyboard is in one of the given windows and how keys can be read on the
 * running desktop. The probe holds no state, so each call asks again: first Qt's focus window,
 * then the input focus the X server reports.
 */
#include "OverlayKit/OverlayFocusProbe.h"

#include "OverlayKit/OverlayX11.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Screens/X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace orvel {

namespace {

class SystemOverlayFocusProbe final : public OverlayFocusProbe {
public:
    bool readsKeysWithoutFocus() const override { return OverlayKeyGrab::isAvailable(); }
    bool readsEscapeAnywhere() const override {
        return OverlayKeyGrab::isAvailable() && !DesktopSession::current().isWayland();
    }

    bool keyboardIsIn(const QList<const QWidget*>& windows) const override {
        QList<xcb_window_t> ids;
        for (const QWidget* window : windows) {
            if (window == nullptr) {
                continue;
            }
            // Tried first because it needs no request to the X server.
            if (window->windowHandle() != nullptr &&
                window->windowHandle() == QGuiApplication::focusWindow()) {
                return true;
            }
            // winId() creates the native window if the widget has none yet.
            ids.append(xcb_window_t(window->winId()));
        }
        xcb_connection_t* connection = applicationX11Connection();
        // Without an X connection, Qt's answer above is the only one.
        if (connection == nullptr) {
            return false;
        }
        // Waits for the server's reply, which the caller must free. A failed request gives null,
        // read as XCB_NONE, so the result is false.
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focused = focus != nullptr ? focus->focus : XCB_NONE;
        std::free(focus);
        // The input focus, not the active window: a window manager may mark a window active
        // that it never gave the keys to.
        return ids.contains(focused);
    }
};

} // namespace

std::unique_ptr<OverlayFocusProbe> systemOverlayFocusProbe() {
    return std::make_unique<SystemOverlayFocusProbe>();
}

} // namespace orvel
