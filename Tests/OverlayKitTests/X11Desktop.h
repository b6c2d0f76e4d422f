#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdint>

namespace orvel::overlaytest {

// A real window manager (openbox) on a virtual display, started by the test and killed, by its
// process id, when the object goes.
class WindowManagerProcess final {
public:
    explicit WindowManagerProcess(const QByteArray& display);
    ~WindowManagerProcess();
    WindowManagerProcess(const WindowManagerProcess&) = delete;
    WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;

    // Whether it came up and announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// Another application on the display: one window the user types into, on a connection of its
// own, that records the keys it receives. Also types, as the user would, through XTEST.
class TypingClient final {
public:
    explicit TypingClient(const QByteArray& display);
    ~TypingClient();
    TypingClient(const TypingClient&) = delete;
    TypingClient& operator=(const TypingClient&) = delete;

    [[nodiscard]] bool isConnected() const { return m_window != XCB_NONE; }
    [[nodiscard]] xcb_window_t window() const { return m_window; }

    // Maps the window and asks the window manager to activate it; true once it has the focus.
    bool showAndFocus();
    [[nodiscard]] xcb_window_t focusedWindow();

    // Presses and releases the key that carries `keysym`, as the keyboard would.
    void type(std::uint32_t keysym);
    // Clicks the first mouse button at (`x`, `y`) on the screen, as the user would.
    void click(int x, int y);
    // Reads what arrived; the keysyms of the key presses the window received, in order.
    const QList<std::uint32_t>& received();

private:
    [[nodiscard]] xcb_keycode_t keycodeOf(std::uint32_t keysym);
    [[nodiscard]] std::uint32_t keysymOf(xcb_keycode_t keycode);
    void sync();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_keycode_t m_firstKeycode = 0;
    int m_keysymsPerKeycode = 0;
    QList<std::uint32_t> m_keymap;
    QList<std::uint32_t> m_received;
};

} // namespace orvel::overlaytest
