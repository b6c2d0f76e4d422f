#include "Platform/Screens/X11WindowHints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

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

// The protocols Qt announces, less WM_TAKE_FOCUS: a window that neither takes input nor offers
// to take the focus is one the window manager never focuses.
void dropTakeFocusProtocol(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = internAtom(connection, "WM_TAKE_FOCUS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    if (reply == nullptr) {
        return;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    std::vector<xcb_atom_t> kept;
    for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index) {
        if (atoms[index] != takeFocus) {
            kept.push_back(atoms[index]);
        }
    }
    std::free(reply);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kept.size()), kept.data());
}

// `region` in the server's pixels: it counts device pixels, Qt's geometry is
// device-independent. Partly covered pixels are taken whole.
std::vector<xcb_rectangle_t> devicePixelRectangles(const QWindow* window, const QRegion& region) {
    const double scale = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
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

} // namespace

xcb_connection_t* applicationX11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

bool requestWindowManagerHints(QWindow* window, const WindowManagerHints& hints) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const auto windowID = static_cast<xcb_window_t>(window->winId());

    std::vector<xcb_atom_t> states;
    for (const WindowStateHint state : hints.states) {
        if (const xcb_atom_t atom = internAtom(connection, atomName(state));
            atom != xcb_atom_t{XCB_ATOM_NONE}) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowID,
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    if (hints.onEveryDesktop) {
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
    xcb_flush(connection);
    return true;
}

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
    // The selection is named after the number of the screen the window lives on.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window->winId())),
        nullptr);
    if (geometry == nullptr) {
        return false;
    }
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    int screenNumber = 0;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screens.rem > 0; xcb_screen_next(&screens), ++screenNumber) {
        if (screens.data->root == root) {
            break;
        }
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const xcb_atom_t selection = internAtom(connection, name.constData());
    if (selection == xcb_atom_t{XCB_ATOM_NONE}) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner != xcb_window_t{XCB_NONE};
    std::free(owner);
    return owned;
}

bool setWindowBoundingRegion(QWindow* window, const std::optional<QRegion>& region) {
    xcb_connection_t* connection = window != nullptr ? applicationX11Connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    const auto windowID = static_cast<xcb_window_t>(window->winId());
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

} // namespace orvel
