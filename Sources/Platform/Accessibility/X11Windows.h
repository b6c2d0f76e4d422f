#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

// Other clients' windows as the window manager describes them (EWMH and ICCCM properties),
// read over any xcb connection.
namespace orvel::x11windows {

struct Atoms {
    xcb_atom_t activeWindow = XCB_NONE;    // _NET_ACTIVE_WINDOW
    xcb_atom_t clientList = XCB_NONE;      // _NET_CLIENT_LIST
    xcb_atom_t clientStacking = XCB_NONE;  // _NET_CLIENT_LIST_STACKING
    xcb_atom_t processID = XCB_NONE;       // _NET_WM_PID
    xcb_atom_t supportingCheck = XCB_NONE; // _NET_SUPPORTING_WM_CHECK

    // All of them, or none when the server did not answer.
    [[nodiscard]] static std::optional<Atoms> intern(xcb_connection_t* connection);
};

// A connection of its own to the display `name` (the environment's when empty), with the root
// window of its screen and the atoms above. Closing it waits one round trip first, so that the
// requests sent on it are carried out, not dropped with it. Requests on it may be made from any
// one thread at a time.
class DisplayConnection {
public:
    explicit DisplayConnection(const QByteArray& name);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Connected, with a root window and the atoms.
    [[nodiscard]] bool isUsable() const { return root != XCB_NONE && atoms.has_value(); }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::optional<Atoms> atoms;
};

// The window in front, as the root window's _NET_ACTIVE_WINDOW names it.
[[nodiscard]] std::optional<xcb_window_t> activeWindow(xcb_connection_t* connection,
                                                       xcb_window_t root, const Atoms& atoms);
// The managed windows, oldest first (_NET_CLIENT_LIST).
[[nodiscard]] QList<xcb_window_t> clientWindows(xcb_connection_t* connection, xcb_window_t root,
                                                const Atoms& atoms);
// The managed windows, bottom first (_NET_CLIENT_LIST_STACKING); empty when the window manager
// does not keep the list.
[[nodiscard]] QList<xcb_window_t> stackedClientWindows(xcb_connection_t* connection,
                                                       xcb_window_t root, const Atoms& atoms);
// Whether the keyboard focus is on `window` or inside it (some clients focus a child window).
[[nodiscard]] bool hasInputFocus(xcb_connection_t* connection, xcb_window_t window);
// Whether `window` still exists on the server.
[[nodiscard]] bool windowExists(xcb_connection_t* connection, xcb_window_t window);
// The process a window belongs to, as its client announces it (_NET_WM_PID).
[[nodiscard]] std::optional<qint64> processID(xcb_connection_t* connection, xcb_window_t window,
                                              const Atoms& atoms);
// Whether a window manager that follows EWMH runs (_NET_SUPPORTING_WM_CHECK).
[[nodiscard]] bool hasWindowManager(xcb_connection_t* connection, xcb_window_t root,
                                    const Atoms& atoms);

// WM_CLASS: the instance name and the class name.
struct WindowClass {
    QString instance;
    QString className;

    friend bool operator==(const WindowClass&, const WindowClass&) = default;
};

// The atom named `name`; none when the server did not answer or, with `onlyIfExists`, when no
// client has made it yet (then no window carries it: reading needs no new atom).
[[nodiscard]] xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name,
                                    bool onlyIfExists = false);
// A window's 8-bit property as UTF-8 text, read up to `maximumLength` 32-bit units; empty
// without one, or when `property` is none.
[[nodiscard]] QString textProperty(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t property, std::uint32_t maximumLength = 256);

// The two NUL-terminated texts of a WM_CLASS value; none when the value does not hold two.
[[nodiscard]] std::optional<WindowClass> parseWindowClass(const QByteArray& value);
[[nodiscard]] std::optional<WindowClass> windowClass(xcb_connection_t* connection,
                                                     xcb_window_t window);

} // namespace orvel::x11windows
