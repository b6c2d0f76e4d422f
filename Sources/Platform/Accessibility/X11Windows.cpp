/*
 * Answers questions about other clients' windows with blocking xcb requests, and opens the
 * connection they can be asked over. A DisplayConnection connects, finds its screen's root window
 * and interns the atoms; the free functions take the connection, and where needed the root and
 * atoms, as arguments and keep no state between calls. Lists of 32-bit values go through one
 * helper that turns a failed request, a missing property and a property of another type alike into
 * an empty list, so callers cannot tell these apart. Error details are dropped: a failure shows
 * only as an empty, none or false answer.
 */
#include "Platform/Accessibility/X11Windows.h"

#include <cstdlib>
#include <cstring>

namespace orvel::x11windows {

namespace {

// xcb hands each reply over as malloc'ed memory that the caller must free, which this does at the
// end of the scope. A copy would free the same reply twice, so instances are initialised in place
// and not passed around by value.
template <typename Reply> struct ReplyPointer {
    Reply* reply;
    ~ReplyPointer() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Only sends the request; atomOf collects the answer, so a caller can have several requests under
// way at once.
xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

// Blocks until the answer to `cookie` is in. A failed request gives XCB_NONE, the same value the
// server sends for an unknown name asked for with only-if-exists.
xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(connection, cookie, nullptr)};
    return reply ? reply->atom : XCB_NONE;
}

// The 32-bit values of a property of the given type; empty when it is missing.
QList<std::uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                            xcb_atom_t type, std::uint32_t count) {
    // The offset 0 and `count` are in 32-bit units, so `count` is the largest number of values
    // returned; a longer property is cut there without notice.
    const ReplyPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr)};
    QList<std::uint32_t> found;
    // A missing property is answered with format 0 and so ends here. One of another type keeps its
    // real format but comes without data, so the loop below adds nothing.
    if (!reply || reply->format != 32) {
        return found;
    }
    // The length is in bytes: 12 bytes hold 3 values. The data lies inside the reply, so it is
    // copied out before the reply is freed.
    const int length = xcb_get_property_value_length(reply.reply) / 4;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
    for (int index = 0; index < length; ++index) {
        found.append(data[index]);
    }
    return found;
}

} // namespace

// Sends all five requests before waiting for the first answer, so the whole set costs about one
// round trip instead of five.
std::optional<Atoms> Atoms::intern(xcb_connection_t* connection) {
    const auto active = x11windows::intern(connection, "_NET_ACTIVE_WINDOW");
    const auto clients = x11windows::intern(connection, "_NET_CLIENT_LIST");
    const auto stacking = x11windows::intern(connection, "_NET_CLIENT_LIST_STACKING");
    const auto process = x11windows::intern(connection, "_NET_WM_PID");
    const auto check = x11windows::intern(connection, "_NET_SUPPORTING_WM_CHECK");
    // The order must match the fields of Atoms: they all have the same type, so a swapped pair
    // would still compile.
    Atoms atoms{atomOf(connection, active), atomOf(connection, clients),
                atomOf(connection, stacking), atomOf(connection, process),
                atomOf(connection, check)};
    // These requests create a name that does not exist yet, so XCB_NONE here means that a request
    // failed, not that the atom is unknown.
    if (atoms.activeWindow == XCB_NONE || atoms.clientList == XCB_NONE ||
        atoms.clientStacking == XCB_NONE || atoms.processID == XCB_NONE ||
        atoms.supportingCheck == XCB_NONE) {
        return std::nullopt;
    }
    return atoms;
}

std::optional<xcb_window_t> activeWindow(xcb_connection_t* connection, xcb_window_t root,
                                         const Atoms& atoms) {
    const QList<std::uint32_t> found =
        values(connection, root, atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    // The property can be present and still name no window; both cases give nullopt, so a returned
    // id is never XCB_NONE.
    if (found.isEmpty() || found.first() == XCB_NONE) {
        return std::nullopt;
    }
    return xcb_window_t(found.first());
}

QList<xcb_window_t> clientWindows(xcb_connection_t* connection, xcb_window_t root,
                                  const Atoms& atoms) {
    QList<xcb_window_t> windows;
    for (const std::uint32_t window :
         values(connection, root, atoms.clientList, XCB_ATOM_WINDOW, 4096)) {
        windows.append(xcb_window_t(window));
    }
    return windows;
}

QList<xcb_window_t> stackedClientWindows(xcb_connection_t* connection, xcb_window_t root,
                                         const Atoms& atoms) {
    QList<xcb_window_t> windows;
    for (const std::uint32_t window :
         values(connection, root, atoms.clientStacking, XCB_ATOM_WINDOW, 4096)) {
        windows.append(xcb_window_t(window));
    }
    return windows;
}

// Walks from the focused window towards the root, one round trip per level. It tests the focused
// window itself and then at most seven ancestors.
bool hasInputFocus(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_input_focus_reply_t> focus{
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)};
    if (!focus) {
        return false;
    }
    // The focus may also be None, which skips the loop, or PointerRoot, which is no real window:
    // the tree query then fails and the answer is false.
    xcb_window_t current = focus->focus;
    // Up the tree from the focused window; a few levels cover focus proxies.
    for (int level = 0; level < 8 && current != XCB_NONE; ++level) {
        if (current == window) {
            return true;
        }
        const ReplyPointer<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr)};
        // A parent equal to the root means `current` was a top-level window, so nothing above it
        // is left to compare.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) {
            return false;
        }
        current = tree->parent;
    }
    return false;
}

// The server answers an unknown id with an error, which arrives as a null reply. A broken
// connection reads the same way.
bool windowExists(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_window_attributes_reply_t> reply{xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr)};
    return bool(reply);
}

std::optional<qint64> processID(xcb_connection_t* connection, xcb_window_t window,
                                const Atoms& atoms) {
    const QList<std::uint32_t> found =
        values(connection, window, atoms.processID, XCB_ATOM_CARDINAL, 1);
    // An announced id of 0 counts as no announcement.
    if (found.isEmpty() || found.first() == 0) {
        return std::nullopt;
    }
    return qint64(found.first());
}

// The presence of the property on the root is enough; the window it names is not looked up.
bool hasWindowManager(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
    return !values(connection, root, atoms.supportingCheck, XCB_ATOM_WINDOW, 1).isEmpty();
}

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists) {
    return atomOf(connection,
                  xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                  static_cast<uint16_t>(name.size()), name.constData()));
}

QString textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                     std::uint32_t maximumLength) {
    // Lets the result of internAtom be passed on unchecked, and saves a request the server would
    // refuse.
    if (property == XCB_NONE) {
        return {};
    }
    // Takes any type, so STRING and UTF8_STRING both pass; only the 8-bit format is required. A
    // `maximumLength` of 256 units reads up to 1024 bytes.
    const ReplyPointer<xcb_get_property_reply_t> reply{
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, maximumLength),
                               nullptr)};
    if (!reply || reply->format != 8) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                             xcb_get_property_value_length(reply.reply));
}

// For "xterm\0XTerm\0" the first NUL is at 5 and the second at 11, so the class name is the 5
// bytes from 6 on.
std::optional<WindowClass> parseWindowClass(const QByteArray& value) {
    const qsizetype firstEnd = value.indexOf('\0');
    if (firstEnd < 0) {
        return std::nullopt;
    }
    qsizetype secondEnd = value.indexOf('\0', firstEnd + 1);
    if (secondEnd < 0) {
        secondEnd = value.size(); // some clients leave the last terminator out
    }
    // Nothing follows the first NUL, as in "xterm\0", so there is no second text. With "xterm\0\0"
    // the second text is present but empty, and that is accepted.
    if (secondEnd == firstEnd + 1 && firstEnd + 1 >= value.size()) {
        return std::nullopt;
    }
    return WindowClass{QString::fromLocal8Bit(value.left(firstEnd)),
                       QString::fromLocal8Bit(value.mid(firstEnd + 1, secondEnd - firstEnd - 1))};
}

std::optional<WindowClass> windowClass(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr)};
    if (!reply || reply->format != 8) {
        return std::nullopt;
    }
    return parseWindowClass(
        QByteArray(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                   xcb_get_property_value_length(reply.reply)));
}

DisplayConnection::DisplayConnection(const QByteArray& name) {
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error check is what tells, and the
    // destructor disconnects in either case.
    connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect reports the screen as an index, while the setup offers only an iterator: for
    // ":0.1" it steps once. Running out of screens leaves `root` unset and the connection
    // unusable.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return;
    }
    root = screens.data->root;
    atoms = Atoms::intern(connection);
}

DisplayConnection::~DisplayConnection() {
    // The server handles a connection's requests in order, so the answer to this harmless one
    // shows that the earlier ones were processed. On a broken connection there is nothing to wait
    // for.
    if (xcb_connection_has_error(connection) == 0) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

} // namespace orvel::x11windows
