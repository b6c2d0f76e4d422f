/*
 * Writes, over its own X connection, the properties from which a full-screen probe on another
 * connection learns the front window and its states. A test creates a window, sets its states and
 * process id, and names it active last, so that a reader does not find an active window half
 * described. Each change ends in a round trip, so a probe asked right after a call sees its
 * effect.
 */
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvel::testsupport {

// Plays the window manager on a virtual display: creates windows and sets the hints that a
// window manager maintains.
class FakeWindowManager final {
public:
    explicit FakeWindowManager(const QByteArray& display) {
        m_connection = xcb_connect(display.constData(), nullptr);
        // xcb_connect returns a connection object even on failure, so the error has to be queried;
        // m_root then stays XCB_NONE and isConnected() answers false.
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~FakeWindowManager() { xcb_disconnect(m_connection); }
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    [[nodiscard]] bool isConnected() const { return m_root != XCB_NONE; }

    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(m_connection);
        // The window is never mapped here and stays 100 by 100, so a full-screen state exists only
        // as the hint set on it.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    void setActiveWindow(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }
    void clearActiveWindow() {
        xcb_delete_property(m_connection, m_root, atom("_NET_ACTIVE_WINDOW"));
        sync();
    }
    void setStates(xcb_window_t window, const std::vector<const char*>& names) {
        std::vector<xcb_atom_t> atoms;
        for (const char* name : names) {
            atoms.push_back(atom(name));
        }
        // Replace mode drops earlier states; an empty list leaves the property present with zero
        // atoms.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()), atoms.data());
        sync();
    }
    // _NET_WM_PID: the process the window belongs to, as its client announces it.
    void setProcessID(xcb_window_t window, uint32_t processID) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processID);
        sync();
    }
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }
    // A round trip: the server has applied everything sent before it returns.
    void sync() {
        // xcb buffers requests; waiting for a reply flushes them, and the server handles one
        // connection's requests in order.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

} // namespace orvel::testsupport
