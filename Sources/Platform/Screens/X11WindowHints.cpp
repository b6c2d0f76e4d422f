/*
 * Talks to the X server and the window manager about things Qt's window interface leaves out: hint
 * properties, input and bounding shapes, the compositing manager and the keyboard focus. Each
 * public function first fetches Qt's own connection through applicationX11Connection and gives up
 * with false, null or 0 when there is none, so that callers need not check the platform. Requests
 * are queued and then flushed, while questions block until the reply is there. A CompositingWatch
 * is the one lasting object; it listens in Qt's event stream until its owner drops it.
 */
#include "Platform/Screens/X11WindowHints.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

namespace {

// A round trip to the server for each name, without a cache. The 0 lets the server create an atom
// it does not know yet, so XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

const char* atomName(WindowStateHint state) {
    switch (state) {
    case WindowStateHint::above:
        return "_NET_WM_STATE_ABOVE";
    case WindowStateHint::fullScreen:
        return "_NET_WM_STATE_FULLSCREEN";
    case WindowStateHint::sticky:
        return "_NET_WM_STATE_STICKY";
    case WindowStateHint::skipTaskbar:
        return "_NET_WM_STATE_SKIP_TASKBAR";
    case WindowStateHint::skipPager:
        return "_NET_WM_STATE_SKIP_PAGER";
    }
    return "";
}

const char* windowTypeAtomName(WindowTypeHint type) {
    switch (type) {
    case WindowTypeHint::dock:
        return "_NET_WM_WINDOW_TYPE_DOCK";
    }
    return "";
}

// The protocols Qt announces, less WM_TAKE_FOCUS: a window that neither takes input nor offers
// to take the focus is one the window manager never focuses.
void dropTakeFocusProtocol(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = internAtom(connection, "WM_TAKE_FOCUS");
    // Reads without deleting, at most 32 units of four bytes, which is 32 atoms.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    if (reply == nullptr) {
        return;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    std::vector<xcb_atom_t> kept;
    // The length is in bytes: three protocols make 12, hence three rounds.
    for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index) {
        if (atoms[index] != takeFocus) {
            kept.push_back(atoms[index]);
        }
    }
    std::free(reply);
    // Writes the whole list back in place of the old one, so the other protocols, such as the one
    // for closing the window, have to be among those kept.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kept.size()), kept.data());
}

// `region` in the server's pixels: it counts device pixels, Qt's geometry is
// device-independent. Partly covered pixels are taken whole.
std::vector<xcb_rectangle_t> devicePixelRectangles(const QWindow* window, const QRegion& region) {
    const double scale = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        // Both edges are scaled and rounded outwards before the size is taken from them. At scale
        // 1.5, a rectangle from x 1 with width 3 runs from 1.5 to 6, which gives left 1, right 6
        // and a width of 5. Scaling the width by itself could leave the last pixel out.
        const auto left = static_cast<int>(std::floor(rect.left() * scale));
        const auto top = static_cast<int>(std::floor(rect.top() * scale));
        const auto right = static_cast<int>(std::ceil((rect.left() + rect.width()) * scale));
        const auto bottom = static_cast<int>(std::ceil((rect.top() + rect.height()) * scale));
        rectangles.push_back({static_cast<int16_t>(left), static_cast<int16_t>(top),
                              static_cast<uint16_t>(right - left),
                              static_cast<uint16_t>(bottom - top)});
    }
    return rectangles;
}

// The selection a compositing manager owns for the screen `window` lives on
// (_NET_WM_CM_S<screen number>), and that screen's root.
struct CompositingSelection {
    xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_window_t root = XCB_NONE;
};

std::optional<CompositingSelection> compositingSelection(xcb_connection_t* connection,
                                                         xcb_window_t window) {
    // The geometry reply names the root of the window's screen. It fails when the server does not
    // know the window.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    int screenNumber = 0;
    // Counts the screens up to the one with this root. A window on the second screen stops at 1
    // and gives _NET_WM_CM_S1.
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screens.rem > 0; xcb_screen_next(&screens), ++screenNumber) {
        if (screens.data->root == root) {
            break;
        }
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const xcb_atom_t atom = internAtom(connection, name.constData());
    if (atom == xcb_atom_t{XCB_ATOM_NONE}) {
        return std::nullopt;
    }
    return CompositingSelection{atom, root};
}

} // namespace

// The connection belongs to Qt: callers may send on it but must not close it. On another platform
// plugin, such as Wayland's, the result is null, which the functions below take as their sign to
// do nothing.
xcb_connection_t* applicationX11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Writes the properties themselves instead of sending the window manager messages. By the EWMH
// convention a manager reads the state property when the window is mapped and expects messages
// afterwards, so the states belong before the window is shown. True means that the requests went
// out, not that the manager follows them.
bool requestWindowManagerHints(QWindow* window, const WindowManagerHints& hints) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    // winId() makes the native window if there is none yet, so there is an ID to write to even
    // before the window is first shown.
    const auto windowID = static_cast<xcb_window_t>(window->winId());

    std::vector<xcb_atom_t> states;
    for (const WindowStateHint state : hints.states) {
        if (const xcb_atom_t atom = internAtom(connection, atomName(state));
            atom != xcb_atom_t{XCB_ATOM_NONE}) {
            states.push_back(atom);
        }
    }
    // Replaces the whole property: a state that is not in the hints is gone afterwards, and an
    // empty list clears them all. The type and the desktop, in contrast, are left alone when the
    // hints do not ask for them.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowID,
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    if (hints.type) {
        // Qt writes the kind again whenever the window's flags change; it puts the kinds named in
        // this property (its xcb platform's own, value 0x4 for a dock) before the one it derives
        // from the flags, so the window manager, which takes the first it knows, keeps ours.
        constexpr int qtDockType = 0x4;
        window->setProperty("_q_xcb_wm_window_type", qtDockType);
        const xcb_atom_t kinds[] = {internAtom(connection, windowTypeAtomName(*hints.type))};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowID,
                            internAtom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            kinds);
    }
    if (hints.onEveryDesktop) {
        // This value is the EWMH sign for all desktops, not the number of one.
        const uint32_t allDesktops = 0xFFFFFFFF;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowID,
                            internAtom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
    }
    // Qt writes WM_HINTS with input false for such a window; the protocol list it writes still
    // offers WM_TAKE_FOCUS.
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        dropTakeFocusProtocol(connection, windowID);
    }
    // xcb only collects requests in a buffer; without the flush they could stay there until
    // something else sends them.
    xcb_flush(connection);
    return true;
}

// Sets the part of the window that takes the pointer; clicks elsewhere go to whatever lies below,
// while the picture stays as it is. The region counts from the window's top left corner in Qt's
// units. An empty one sends no rectangles, and the window then lets all clicks through.
bool setWindowInputRegion(QWindow* window, const QRegion& region) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const std::vector<xcb_rectangle_t> rectangles = devicePixelRectangles(window, region);
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window->winId()), 0,
                         0, static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
    return true;
}

bool hasCompositingManager(QWindow* window) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const std::optional<CompositingSelection> selection =
        compositingSelection(connection, static_cast<xcb_window_t>(window->winId()));
    if (!selection) {
        return false;
    }
    // A compositing manager owns this selection for as long as it runs, so an owner of XCB_NONE
    // means that none is running. A failed reply counts the same.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner != xcb_window_t{XCB_NONE};
    std::free(owner);
    return owned;
}

namespace {

// Hears the XFixes events for the compositing selection on a small window of its own (not on
// the root, where Qt asks for the same selection's events for itself).
class CompositingWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    CompositingWatch(xcb_connection_t* connection, const CompositingSelection& selection,
                     uint8_t firstEvent, std::function<void()> changed)
        : m_connection(connection)
        , m_selection(selection.atom)
        , m_notifyEvent(static_cast<uint8_t>(firstEvent + XCB_XFIXES_SELECTION_NOTIFY))
        , m_window(xcb_generate_id(connection))
        , m_changed(std::move(changed)) {
        // The window is never mapped. It takes no input and draws nothing, and serves only as the
        // address that the events are sent to.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, selection.root, -1, -1, 1, 1,
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Three ways for the owner to change: a manager takes the selection, its window is
        // destroyed, or its connection closes. The last two cover one that quits or crashes
        // without giving the selection up.
        xcb_xfixes_select_selection_input(
            connection, m_window, m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~CompositingWatch() override {
        // The application may already be gone when the watch is destroyed, and its filter list
        // with it.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
        // Qt's connection outlives the application object only briefly; it may be gone.
        if (applicationX11Connection() == m_connection) {
            xcb_destroy_window(m_connection, m_window);
            xcb_flush(m_connection);
        }
    }
    CompositingWatch(const CompositingWatch&) = delete;
    CompositingWatch& operator=(const CompositingWatch&) = delete;

    // Sees every native event of the application and returns false on each path, so that Qt still
    // handles them, the selection events included.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client. With an event number of 87, 0xD7
        // is masked to 0x57, which is 87 again.
        if ((event->response_type & 0x7F) != m_notifyEvent) {
            return false;
        }
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        // Qt's own subscription delivers events for the same selection on this connection; the
        // window tells them apart. The queued call has this object as its context, so it is
        // dropped if the watch is destroyed first.
        if (notify->window == m_window && notify->selection == m_selection && m_changed) {
            // Told after Qt has handled the event, outside its dispatch.
            QMetaObject::invokeMethod(this, m_changed, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Borrowed from Qt, and never closed here. The destructor compares it with the current
    // connection before using it.
    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    // The server hands out the base number of an extension's events at run time, so the type is
    // that base plus the fixed offset.
    uint8_t m_notifyEvent;
    xcb_window_t m_window;
    std::function<void()> m_changed;
};

} // namespace

// The caller owns the result, and destroying it ends the watch. The callback gets no argument: it
// says that something changed, and hasCompositingManager tells what holds now. Null means that no
// news will come.
std::unique_ptr<QObject> watchCompositingManager(QWindow* window, std::function<void()> changed) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    // This reply is xcb's cached one and must not be freed, unlike the version reply below.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        return nullptr;
    }
    // Selection events came with version 2 of the extension.
    xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, 2, 0), nullptr);
    // The version query is also the handshake that XFixes expects before its other requests, so it
    // has to come before CompositingWatch selects its events.
    const bool usable = version != nullptr && version->major_version >= 2;
    std::free(version);
    const std::optional<CompositingSelection> selection =
        compositingSelection(connection, static_cast<xcb_window_t>(window->winId()));
    if (!usable || !selection) {
        return nullptr;
    }
    return std::make_unique<CompositingWatch>(connection, *selection, xfixes->first_event,
                                              std::move(changed));
}

bool setWindowBoundingRegion(QWindow* window, const std::optional<QRegion>& region) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const auto windowID = static_cast<xcb_window_t>(window->winId());
    // No region and an empty region are opposites here: without one the shape is removed and the
    // window is whole, while an empty one leaves nothing of it visible.
    if (region) {
        const std::vector<xcb_rectangle_t> rectangles = devicePixelRectangles(window, *region);
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, windowID, 0, 0,
                             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    } else {
        // No mask: the window is its whole rectangle again.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, windowID, 0, 0,
                       XCB_NONE);
    }
    xcb_flush(connection);
    return true;
}

// Gives the focus up only if this very window has it, so that another window's focus is never
// disturbed. Afterwards the keyboard follows the pointer, until somebody sets the focus again. The
// result tells whether there was anything to release.
bool releaseInputFocus(QWindow* window) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool holds =
        reply != nullptr && reply->focus == static_cast<xcb_window_t>(window->winId());
    std::free(reply);
    if (holds) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    return holds;
}

quint64 activeWindowID() {
    xcb_connection_t* connection = applicationX11Connection();
    if (connection == nullptr) {
        return 0;
    }
    // Reads the property from the root of the first screen, where returnInputFocus also sends its
    // request.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, internAtom(connection, "_NET_ACTIVE_WINDOW"),
                         XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    quint64 active = 0;
    // A property that is not set comes back with format 0 and no bytes, which must not be read as
    // a window ID. The result then stays 0, the value returnInputFocus takes as no window.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        // Copied out before the free, since the value lies inside the reply.
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return active;
}

// Hands the focus back to a window noted earlier, for instance with activeWindowID. True means
// that the window manager was asked or the focus was released; the manager acts on the request in
// its own time.
bool returnInputFocus(QWindow* window, quint64 to) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool holds =
        focus != nullptr && focus->focus == static_cast<xcb_window_t>(window->winId());
    std::free(focus);
    // If the focus has moved on in the meantime, it stays where it is.
    if (!holds) {
        return false;
    }
    // The attributes are of no interest; a reply only proves that the window still exists. A
    // target of 0 is not asked about at all.
    xcb_get_window_attributes_reply_t* target =
        to != 0 ? xcb_get_window_attributes_reply(
                      connection, xcb_get_window_attributes(connection, xcb_window_t(to)), nullptr)
                : nullptr;
    const bool exists = target != nullptr;
    std::free(target);
    if (!exists) {
        // The earlier window is gone, so the focus is at least taken off this one.
        return releaseInputFocus(window);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Zeroed first, so the data fields that are not set below go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(to);
    message.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
    // Source 2: asked for on the user's behalf, which window managers do not hold back.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Addressed to the root with these two masks because that is where a window manager listens.
    // The message's window field names the window to activate.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace orvel
