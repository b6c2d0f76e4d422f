/*
 * Asks the X server whether the active window is full screen, leaving out windows of this process.
 * The first call opens a connection and looks up the atoms; later calls reuse both until the
 * connection reports an error or an atom turns out to be missing. One mutex is held for the whole
 * question, so callers on several threads take turns, waiting for the server's replies included.
 */
#include "Platform/Focus/X11FullScreenProbe.h"

#include "Platform/Accessibility/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace orvel {

struct X11FullScreenProbe::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::optional<x11windows::Atoms> windows;
    xcb_atom_t windowState = XCB_NONE;
    xcb_atom_t fullScreenState = XCB_NONE;

    // xcb_connect() returns an object even when it fails, and that too must be disconnected. The
    // early returns while connecting rely on this destructor for it.
    ~Connection() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }
};

namespace {

// XCB hands replies over as malloc'ed memory that the caller frees; a null reply is harmless to
// free.
template <typename Reply> struct ReplyPointer {
    Reply* reply;
    ~ReplyPointer() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_atom_t atomNamed(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(connection, cookie, nullptr)};
    return reply ? reply->atom : XCB_NONE;
}

// The 0 asks the server to create the atom if it does not exist, so XCB_NONE from atomNamed()
// means that the request failed, not that the name is unknown.
xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

} // namespace

X11FullScreenProbe::X11FullScreenProbe(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

X11FullScreenProbe::~X11FullScreenProbe() = default;

bool X11FullScreenProbe::isFrontmostWindowFullScreen() {
    const std::lock_guard lock(m_mutex);
    // An XCB connection does not recover from an error, so it is dropped here and opened anew
    // below.
    if (m_connection && xcb_connection_has_error(m_connection->connection) != 0) {
        m_connection.reset();
    }
    if (!m_connection) {
        auto connection = std::make_unique<Connection>();
        int screenNumber = 0;
        connection->connection = xcb_connect(
            m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(connection->connection) != 0) {
            return false;
        }
        xcb_screen_iterator_t screens =
            xcb_setup_roots_iterator(xcb_get_setup(connection->connection));
        // The display name picks the screen: ":0.1" gives screen number 1, so the iterator moves
        // on once from the first screen.
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return false;
        }
        connection->root = screens.data->root;
        xcb_connection_t* raw = connection->connection;
        // Both requests are sent before either reply is waited for, which saves a round trip to
        // the server.
        const auto state = intern(raw, "_NET_WM_STATE");
        const auto fullScreen = intern(raw, "_NET_WM_STATE_FULLSCREEN");
        connection->windows = x11windows::Atoms::intern(raw);
        connection->windowState = atomNamed(raw, state);
        connection->fullScreenState = atomNamed(raw, fullScreen);
        // Kept only now, so a failed attempt leaves m_connection empty and the next call tries
        // again.
        m_connection = std::move(connection);
    }
    Connection& x = *m_connection;
    if (!x.windows || x.windowState == XCB_NONE || x.fullScreenState == XCB_NONE) {
        m_connection.reset(); // the server failed us; ask again on a new connection next time
        return false;
    }
    const std::optional<xcb_window_t> active =
        x11windows::activeWindow(x.connection, x.root, *x.windows);
    if (!active) {
        return false;
    }
    const xcb_window_t window = *active;
    // The takeover is a full-screen window of this process; it must not hold back the next one.
    if (x11windows::processID(x.connection, window, *x.windows) == qint64(getpid())) {
        return false;
    }
    // Reads at most 64 states, as the length is counted in units of four bytes.
    const ReplyPointer<xcb_get_property_reply_t> states{xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, window, x.windowState, XCB_ATOM_ATOM, 0, 64), nullptr)};
    if (!states) {
        return false; // the window is gone
    }
    // The length is in bytes and an atom takes four, so 8 bytes are two states. A window without
    // the property gives 0, and the loop does not run.
    const int count = xcb_get_property_value_length(states.reply) / 4;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.reply));
    for (int index = 0; index < count; ++index) {
        if (atoms[index] == x.fullScreenState) {
            return true;
        }
    }
    return false;
}

FullScreenProbe& FullScreenProbe::system() {
    static X11FullScreenProbe probe;
    return probe;
}

} // namespace orvel
