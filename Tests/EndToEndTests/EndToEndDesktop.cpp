/*
 * Drives and observes an X11 desktop from outside the application under test: it finds the
 * application's windows, reads their geometry, shape and pixels, sends pointer and key input, and
 * opens windows of its own. The methods share one xcb connection, on which requests are queued, so
 * those that change something call sync() before they return. Call isConnected() first: the others
 * use the connection's setup data without checking it. What the window manager publishes on the
 * root window arrives in its own time, so reading it right after a change may need a wait. The
 * free functions prepare the application's run, look up its reported texts, and measure and save
 * pictures.
 */
#include "EndToEndDesktop.h"

#include "OrvelCore/Settings.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace orvel::testsupport {

namespace {

// An upper bound for the window manager to react; the waits end as soon as their condition holds.
constexpr int windowBoundMilliseconds = 20'000;

// A property's 32-bit values (at most `count`).
QList<uint32_t> values32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type, uint32_t count) {
    // Stays empty when the window is gone, the property is not set or its type differs, so callers
    // read an empty list as no answer.
    QList<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes, four for each value.
        for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index) {
            values.append(data[index]);
        }
    }
    // Replies from xcb belong to the caller and are released with free(), which accepts null when
    // the request failed.
    std::free(reply);
    return values;
}

} // namespace

ApplicationRun::Options endToEndOptions() {
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    // -noreset: the server would reset whenever its last client leaves, and a client that
    // connects during a reset (openbox, just after the run's readiness checks) is turned away.
    options.displayArguments = {QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1600x900x24"), QStringLiteral("-noreset")};
    // Needed because the window lists, the work area and the active window are read from
    // properties that a window manager sets.
    options.windowManager = true;
    // The demo day with its next meeting hours away: the tests look at the calm notch. The plain
    // demo day puts its next meeting at the first half hour at least five minutes away, so a
    // test that runs across 25 or 55 minutes past the hour meets the meeting's hint band.
    options.environment = {{QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo-calm")}};
    // Fixes the language, so the texts that tests look for do not depend on the machine's locale.
    options.settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
    };
    return options;
}

// Reads entries of the form name, x, y, width, height, text, separated by tabs. The text comes
// last because it may hold tabs itself: in "a, 10, 20, 30, 40, x, y" the fields from the sixth on
// are joined again to "x, tab, y". Shorter entries are skipped, and a number that does not parse
// becomes 0.
QList<ShownText> shownTexts(const ApplicationRun& run) {
    QList<ShownText> texts;
    for (const QString& entry : run.stateEntries(QStringLiteral("visibleTexts"))) {
        const QStringList fields = entry.split(QLatin1Char('\t'));
        if (fields.size() < 6) {
            continue;
        }
        texts.append(
            {fields[0],
             QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()),
             fields.mid(5).join(QLatin1Char('\t'))});
    }
    return texts;
}

// Matches the whole text exactly and returns the first hit in list order, so later duplicates are
// not seen.
std::optional<ShownText> shownText(const QList<ShownText>& texts, const QString& text) {
    for (const ShownText& each : texts) {
        if (each.text == text) {
            return each;
        }
    }
    return std::nullopt;
}

// Same rule as shownText(), but by name.
std::optional<ShownText> shownNamed(const QList<ShownText>& texts, const QString& name) {
    for (const ShownText& each : texts) {
        if (each.name == name) {
            return each;
        }
    }
    return std::nullopt;
}

EndToEndDesktop::EndToEndDesktop(const QByteArray& display)
    : m_connection(xcb_connect(display.constData(), nullptr)) {
    // A failed connection has no setup data to read the root window from, so m_root is then left
    // as it was.
    if (isConnected()) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
}

EndToEndDesktop::~EndToEndDesktop() {
    // Called for a failed connection too, since xcb_connect() returns an object to release even
    // then.
    xcb_disconnect(m_connection);
}

bool EndToEndDesktop::isConnected() const {
    // xcb_connect() reports failure through the connection's error state and not by returning
    // null, so the second test is the one that matters.
    return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0;
}

QSize EndToEndDesktop::screenSize() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    return {screen->width_in_pixels, screen->height_in_pixels};
}

// Any request with a reply would do: the server handles a client's requests in order, so once this
// answer is here, those sent before it have been carried out. The focus itself is thrown away.
void EndToEndDesktop::sync() const {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// The 0 asks the server to create an atom that does not exist yet, so XCB_ATOM_NONE means that the
// request failed and not that the name is unknown.
uint32_t EndToEndDesktop::atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

void EndToEndDesktop::lightBackground() {
    const uint32_t white = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->white_pixel;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &white);
    // A new background pixel repaints nothing by itself; clearing does. Width and height 0 reach
    // to the window's far edges.
    xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
    sync();
}

// Returns a null image when the reply is missing or the screen has another depth or layout. At
// 1600x900 the data must be exactly 5,760,000 bytes.
QImage EndToEndDesktop::screenshot() const {
    const QSize size = screenSize();
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                          uint16_t(size.width()), uint16_t(size.height()), ~0U),
                            nullptr);
    QImage image;
    // A 24-bit screen is sent as 32 bits a pixel, as Qt's RGB32 lays them out.
    if (reply != nullptr && reply->depth == 24 &&
        xcb_get_image_data_length(reply) == 4 * size.width() * size.height()) {
        // The inner QImage only points into the reply, so copy() has to take the pixels before the
        // reply is freed.
        image = QImage(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

// Goes by the window manager's client list, so windows that it does not manage, such as popups
// that bypass it, are not found. Windows that state no process id are left out.
QList<uint32_t> EndToEndDesktop::windowsOf(qint64 pid) const {
    QList<uint32_t> windows;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (const uint32_t window :
         values32(m_connection, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1024)) {
        const QList<uint32_t> owner = values32(m_connection, window, pidAtom, XCB_ATOM_CARDINAL, 1);
        if (!owner.isEmpty() && qint64(owner.constFirst()) == pid) {
            windows.append(window);
        }
    }
    return windows;
}

// Picks the window whose top is at the top of the work area and whose middle is within 2 pixels of
// the screen's. On a screen 1600 wide, a window at x 600 with width 400 has its middle at 800 and
// fits. Of several the widest wins, the earlier one on equal width; with none the result is empty.
std::optional<uint32_t> EndToEndDesktop::notchWindow(qint64 pid) const {
    std::optional<uint32_t> notch;
    int widest = 0;
    const int centre = screenSize().width() / 2;
    const int top = workArea().top();
    for (const uint32_t window : windowsOf(pid)) {
        const QRect frame = geometry(window);
        if (frame.top() == top && std::abs(frame.left() + frame.width() / 2 - centre) <= 2 &&
            frame.width() > widest) {
            notch = window;
            widest = frame.width();
        }
    }
    return notch;
}

bool EndToEndDesktop::isHidden(uint32_t window) const {
    const xcb_atom_t wmState = atom("WM_STATE");
    // The WM_STATE property has the type WM_STATE, so the same atom serves as both.
    const QList<uint32_t> state = values32(m_connection, window, wmState, wmState, 2);
    // Window managers differ in how they mark a minimised window, so either sign is enough.
    constexpr uint32_t iconic = 3;
    return (!state.isEmpty() && state.constFirst() == iconic) ||
           atomNames(window, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

QStringList EndToEndDesktop::atomNames(uint32_t window, const char* property) const {
    QStringList names;
    // One more round trip for each atom, as the property holds only numbers.
    for (const uint32_t each : values32(m_connection, window, atom(property), XCB_ATOM_ATOM, 64)) {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, each), nullptr);
        if (reply != nullptr) {
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply),
                                             xcb_get_atom_name_name_length(reply)));
        }
        std::free(reply);
    }
    return names;
}

// Climbs from a window to the ancestor directly below the root, which is the frame that a window
// manager puts around it, or the window itself when it has none. Returns XCB_WINDOW_NONE when a
// window vanishes on the way.
uint32_t EndToEndDesktop::topLevelOf(uint32_t window) const {
    xcb_window_t current = window;
    // The bound keeps the climb finite if the tree changes meanwhile.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr);
        if (tree == nullptr) {
            return XCB_WINDOW_NONE;
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == m_root || parent == XCB_WINDOW_NONE) {
            return current;
        }
        current = parent;
    }
    return current;
}

// The outer rectangle with the window manager's decoration, whereas geometry() gives the window's
// own area. The position needs no translation, because the parent of a top-level window is the
// root.
QRect EndToEndDesktop::frame(uint32_t window) const {
    const xcb_window_t top = topLevelOf(window);
    if (top == XCB_WINDOW_NONE) {
        return {};
    }
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, top), nullptr);
    QRect frame;
    if (reply != nullptr) {
        // The reported size leaves out the border, which lies on both sides: width 400 with a
        // border of 1 gives 402.
        frame = QRect(reply->x, reply->y, reply->width + 2 * reply->border_width,
                      reply->height + 2 * reply->border_width);
    }
    std::free(reply);
    return frame;
}

QRect EndToEndDesktop::geometry(uint32_t window) const {
    xcb_get_geometry_reply_t* size =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    // The position in the geometry reply is relative to the parent, which may be a frame, so the
    // window's own corner is translated to root coordinates instead.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    QRect geometry;
    // Both replies are needed; if the window goes away in between, the result is an empty
    // rectangle.
    if (size != nullptr && origin != nullptr) {
        geometry = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    }
    std::free(size);
    std::free(origin);
    return geometry;
}

// The part of the window left by its bounding shape, in root coordinates. An unshaped window gives
// its whole rectangle. If the shape's rectangles cannot be read, the region is empty.
QRegion EndToEndDesktop::drawnRegion(uint32_t window) const {
    const QRect whole = geometry(window);
    xcb_shape_query_extents_reply_t* extents = xcb_shape_query_extents_reply(
        m_connection, xcb_shape_query_extents(m_connection, window), nullptr);
    const bool shaped = extents != nullptr && extents->bounding_shaped != 0;
    std::free(extents);
    if (!shaped) {
        return QRegion(whole);
    }
    QRegion region;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_BOUNDING),
        nullptr);
    if (reply != nullptr) {
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
        for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply); ++index) {
            region += QRect(rectangles[index].x, rectangles[index].y, rectangles[index].width,
                            rectangles[index].height);
        }
    }
    std::free(reply);
    // Shape rectangles are relative to the window: one at (10, 0) in a window at (600, 0) belongs
    // at (610, 0). A shape may reach beyond the window, where nothing is drawn, so it is cut to
    // the window's rectangle.
    return region.translated(whole.topLeft()) & whole;
}

// A window shows only where its ancestors do, so the point, in root coordinates, must lie in the
// drawn region of the window and of each parent below the root. Windows stacked above are not
// considered.
bool EndToEndDesktop::showsAt(uint32_t window, QPoint point) const {
    xcb_window_t current = window;
    for (int depth = 0; depth < 16 && current != m_root && current != XCB_WINDOW_NONE; ++depth) {
        // For a window that is gone the region is empty, so the answer is false.
        if (!drawnRegion(current).contains(point)) {
            return false;
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr);
        if (tree == nullptr) {
            return false;
        }
        current = tree->parent;
        std::free(tree);
    }
    return true;
}

QRect EndToEndDesktop::workArea() const {
    const QList<uint32_t> area =
        values32(m_connection, m_root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 4);
    // Without a full set of values, as when no window manager has set them, the whole screen
    // counts as the work area.
    if (area.size() < 4) {
        return QRect(QPoint(0, 0), screenSize());
    }
    // The property has four values for each desktop; only the first desktop's are read.
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

uint32_t EndToEndDesktop::activeWindow() const {
    const QList<uint32_t> active =
        values32(m_connection, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    return active.isEmpty() ? 0 : active.constFirst();
}

void EndToEndDesktop::activate(uint32_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    // Source 2: a pager, which the window manager obeys without focus-stealing checks.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with these masks because the window manager listens there for such
    // requests; sent to the window itself it would not arrive at the manager.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // The server has the message now, but the window manager acts on it later, so activeWindow()
    // may still give the old window for a moment.
    sync();
}

void EndToEndDesktop::claimCompositing(bool claim) {
    // Whoever owns this selection is taken to be the compositing manager of screen 0; owning it is
    // enough, and nothing is composited here.
    const xcb_atom_t selection = atom("_NET_WM_CM_S0");
    // m_compositingOwner is 0 while nothing is claimed, so repeating a call with the same value
    // changes nothing.
    if (claim && m_compositingOwner == 0) {
        m_compositingOwner = xcb_generate_id(m_connection);
        // Never mapped and only one pixel large: it exists because a selection has to be owned by
        // a window.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_compositingOwner, m_root, -1, -1, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_compositingOwner, selection, XCB_CURRENT_TIME);
    } else if (!claim && m_compositingOwner != 0) {
        // The owner's window goes, as it does when a compositing manager quits.
        xcb_destroy_window(m_connection, m_compositingOwner);
        // Back to 0, so the next claim makes a new window.
        m_compositingOwner = 0;
    }
    sync();
}

void EndToEndDesktop::moveTo(QPoint point) {
    // The 0 after the event type makes the coordinates absolute on the root and not a distance to
    // move.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        int16_t(point.x()), int16_t(point.y()), 0);
    sync();
}

void EndToEndDesktop::click(QPoint point) {
    // Button events go to whatever lies under the pointer, so it has to be there first.
    moveTo(point);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void EndToEndDesktop::pressKey(uint32_t keySym) {
    // The first key code whose unshifted symbol is `keySym`, from the server's keyboard map.
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Both ends are included: key codes 8 to 255 make 248.
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    // Key codes start at 8, so 0 can stand for not found.
    xcb_keycode_t code = 0;
    if (mapping != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int index = 0; index < count && code == 0; ++index) {
            // The map is one flat list with keysyms_per_keycode symbols for each key, the
            // unshifted one first. With 7 symbols for each, index 30 reads entry 210 and belongs
            // to key code 38 when the lowest code is 8.
            if (symbols[index * mapping->keysyms_per_keycode] == keySym) {
                code = xcb_keycode_t(setup->min_keycode + index);
            }
        }
    }
    std::free(mapping);
    // A symbol that no key gives without a modifier, such as a capital letter, sends nothing at
    // all.
    if (code == 0) {
        return;
    }
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Opens a window that the window manager treats like any other application's, and returns it once
// it is listed and on screen, or 0 if that does not happen within the bound. It stays open until
// the connection closes.
uint32_t EndToEndDesktop::openWindow(const QString& title, const QRect& frame) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t window = xcb_generate_id(m_connection);
    // Mid grey: neither the light desktop nor the black notch.
    const uint32_t values[] = {0x808080U, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(frame.x()),
                      int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray name = title.toUtf8();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, uint32_t(name.size()), name.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(name.size()), name.constData());
    // The property holds two strings, instance and class, each ending in a zero byte. sizeof
    // counts the inner and the final one: 11 + 1 + 11 + 1 = 24.
    const char windowClass[] = "duzenleyici\0Duzenleyici";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof(windowClass), windowClass);
    // The test's own process id, so windowsOf() does not mix this window up with the
    // application's.
    const uint32_t pid = uint32_t(::getpid());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The position and size are the user's (USPosition, USSize), so the window manager keeps
    // them; no limits on the size.
    std::array<uint32_t, 18> sizeHints{};
    sizeHints[0] = 1U | 2U;
    sizeHints[1] = uint32_t(frame.x());
    sizeHints[2] = uint32_t(frame.y());
    sizeHints[3] = uint32_t(frame.width());
    sizeHints[4] = uint32_t(frame.height());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(sizeHints.size()), sizeHints.data());
    xcb_map_window(m_connection, window);
    sync();
    const bool managed = waitUntil(
        [&] {
            const QList<uint32_t> clients =
                values32(m_connection, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1024);
            // Being listed is not enough: the window may be in the client list before it can be
            // seen, so its map state is checked as well.
            if (!clients.contains(window)) {
                return false;
            }
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable;
        },
        windowBoundMilliseconds);
    return managed ? window : 0;
}

// Gives the total since the window was opened, not since the last call, so a test for one click
// compares two readings.
int EndToEndDesktop::pressesOn(uint32_t window) {
    // Events that the server sent before its answer arrive with it, so presses it has already
    // delivered are waiting in the queue below.
    sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events made by another client with a send request; it is masked off to
        // leave the type.
        if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS) {
            // Counted by window, whichever one is asked about, because the event leaves the queue
            // here and could not be counted later.
            ++m_presses[reinterpret_cast<const xcb_button_press_event_t*>(event)->event];
        }
        std::free(event);
    }
    return m_presses.value(window);
}

// Opens a panel across the top of the screen and returns it once the work area starts below it, or
// 0 if the window manager does not make room in time.
uint32_t EndToEndDesktop::openTopBar(int height) {
    const QSize screenSize = this->screenSize();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t values[] = {0x303030U};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0,
                      uint16_t(screenSize.width()), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const uint32_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // Left, right, top, bottom; then each side's extent along its edge.
    std::array<uint32_t, 12> strut{};
    // On a screen 1600 wide and with height 30, the top side reserves 30 pixels from x 0 to 1599;
    // the start, at index 8, stays 0.
    strut[2] = uint32_t(height);
    strut[9] = uint32_t(screenSize.width() - 1);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, uint32_t(strut.size()), strut.data());
    // A window manager that is still settling in may drop the map: it is asked again every
    // half second until the bar is managed and its room kept.
    QElapsedTimer sinceMap;
    const bool reserved = waitUntil(
        [&] {
            if (workArea().top() == height) {
                return true;
            }
            // The timer is not valid before its first start, so the first round maps the bar at
            // once.
            if (!sinceMap.isValid() || sinceMap.hasExpired(500)) {
                // Mapping a window that is already mapped does nothing, so it is unmapped first to
                // make the request count again.
                xcb_unmap_window(m_connection, window);
                xcb_map_window(m_connection, window);
                sync();
                sinceMap.start();
            }
            return false;
        },
        windowBoundMilliseconds);
    return reserved ? window : 0;
}

// Counts the dark pixels in the top rows of the image, the rectangle around them, and how many lie
// outside the allowed region. The image must have 32 bits a pixel, as screenshot() returns it.
DarkPixels darkPixels(const QImage& image, int rows, const QRegion& allowed) {
    DarkPixels dark;
    const int height = std::min(rows, image.height());
    // One flag for each pixel, so the test in the loop below is a lookup and not a search through
    // the region. A negative row count gives no flags and no rows.
    std::vector<bool> inside(std::size_t(image.width()) * std::size_t(std::max(height, 0)));
    // Cutting the region to the examined rows keeps the indexes inside the vector. The bottom and
    // right of a QRect still belong to it, hence the <= in the loops.
    for (const QRect& rectangle : allowed& QRect(0, 0, image.width(), height)) {
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y) {
            for (int x = rectangle.left(); x <= rectangle.right(); ++x) {
                inside[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = true;
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Mid grey, 0x808080, has the value 128 and is not dark, so a window from openWindow()
            // does not count; the bar from openTopBar(), 0x303030, has 48 and does.
            if (qGray(line[x]) < 128) {
                ++dark.count;
                dark.bounds |= QRect(x, y, 1, 1);
                if (!inside[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)]) {
                    ++dark.outside;
                }
            }
        }
    }
    return dark;
}

// Returns the path of the saved picture, or an empty string when the folder, the file or the final
// move fails. A picture of the same name is replaced.
QString savePicture(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(ORVEL_END_TO_END_OUTPUT_DIR);
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // Copies of the suite run side by side write the same names: write aside, then move over
    // whatever is there in one step (QFile::rename refuses an existing target, and removing it
    // first races with the other copies).
    const QString partial =
        path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
    if (!image.save(partial)) {
        return {};
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        // Keeps a failed move from leaving the partial picture in the folder.
        QFile::remove(partial);
        return {};
    }
    return path;
}

} // namespace orvel::testsupport
