/*
 * Brings a process's windows forward or asks them to close, by matching the process each window
 * announces. Each request opens its own Display, finds the windows, queues one message or server
 * request per window, flushes and lets the connection go. Nothing is kept between calls but the
 * display name, and no answer is awaited, so a result says what was asked and not what came of it.
 */
#include "Platform/Accessibility/X11WindowActions.h"

#include "Platform/Accessibility/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvel {

namespace {

struct Display : x11windows::DisplayConnection {
    using DisplayConnection::DisplayConnection;

    // Keeps the order of the client list, which activate() relies on for its first window. A
    // window that announces no process has an empty id, which equals no number, so it is left out.
    [[nodiscard]] QList<xcb_window_t> windowsOf(qint64 processID) const {
        QList<xcb_window_t> windows;
        for (const xcb_window_t window : x11windows::clientWindows(connection, root, *atoms)) {
            if (x11windows::processID(connection, window, *atoms) == processID) {
                windows.append(window);
            }
        }
        return windows;
    }

    // The 0 asks the server to create the name if it does not know it yet, so XCB_NONE here means
    // that the request itself failed.
    [[nodiscard]] xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    // A request to the window manager about `window`, sent as a pager would (source 2).
    void sendToWindowManager(xcb_window_t window, xcb_atom_t type, std::uint32_t first,
                             std::uint32_t second) const {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
};

} // namespace

X11WindowActions::X11WindowActions(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

bool X11WindowActions::activate(qint64 processID) {
    const Display display(m_displayName);
    if (!display.isUsable()) {
        return false;
    }
    const QList<xcb_window_t> windows = display.windowsOf(processID);
    if (windows.isEmpty()) {
        return false;
    }
    if (!x11windows::hasWindowManager(display.connection, display.root, *display.atoms)) {
        // Nobody manages the windows: raising and focusing them is ours to do.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        for (const xcb_window_t window : windows) {
            xcb_configure_window(display.connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        xcb_set_input_focus(display.connection, XCB_INPUT_FOCUS_POINTER_ROOT, windows.first(),
                            XCB_CURRENT_TIME);
    } else {
        // The first window last, so that it ends up in front of the others.
        for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
            display.sendToWindowManager(*window, display.atoms->activeWindow, 2, XCB_CURRENT_TIME);
        }
    }
    xcb_flush(display.connection);
    return true;
}

// Zero covers an unreachable display, a failed atom lookup and a process without windows alike.
int X11WindowActions::closeWindows(qint64 processID) {
    const Display display(m_displayName);
    if (!display.isUsable()) {
        return 0;
    }
    const xcb_atom_t closeWindow = display.atom("_NET_CLOSE_WINDOW");
    if (closeWindow == XCB_NONE) {
        return 0;
    }
    const QList<xcb_window_t> windows = display.windowsOf(processID);
    for (const xcb_window_t window : windows) {
        // This message carries the time first and the source second, the reverse of the activation
        // message, so the two arguments must not be swapped to match.
        display.sendToWindowManager(window, closeWindow, XCB_CURRENT_TIME, 2);
    }
    // xcb only queues requests, so they are pushed out before the connection goes out of scope.
    xcb_flush(display.connection);
    return static_cast<int>(windows.size());
}

WindowActions& WindowActions::shared() {
    // Never deleted, so late callers at exit still find it.
    static auto* actions = new X11WindowActions();
    return *actions;
}

} // namespace orvel
