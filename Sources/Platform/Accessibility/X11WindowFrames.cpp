#include "Platform/Accessibility/X11WindowFrames.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Accessibility/X11Windows.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace orvel {

namespace {

template <typename Reply> struct Owned {
    Reply* reply;
    explicit Owned(Reply* owned)
        : reply(owned) {}
    ~Owned() { std::free(reply); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

namespace x11frames {

struct Display : x11windows::DisplayConnection {
    using DisplayConnection::DisplayConnection;

    // Kept for the connection's life: the kept connection asks for the same few names again
    // and again.
    [[nodiscard]] xcb_atom_t atom(const char* name) const {
        const QByteArray key(name);
        if (const auto known = m_atoms.constFind(key); known != m_atoms.cend()) {
            return *known;
        }
        const xcb_atom_t atom = x11windows::internAtom(connection, key);
        if (atom != XCB_NONE) {
            m_atoms.insert(key, atom);
        }
        return atom;
    }

    // The 32-bit values of a property of any type; empty when it is missing.
    [[nodiscard]] QList<std::uint32_t> values(xcb_window_t window, xcb_atom_t property,
                                              std::uint32_t count) const {
        const Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, count),
            nullptr)};
        QList<std::uint32_t> found;
        if (!reply || reply->format != 32) {
            return found;
        }
        const int length = xcb_get_property_value_length(reply.reply) / 4;
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
        found.reserve(length);
        for (int index = 0; index < length; ++index) {
            found.append(data[index]);
        }
        return found;
    }

    // Left, right, top and bottom: what the window manager draws around the client.
    [[nodiscard]] std::array<std::uint32_t, 4> frameExtents(xcb_window_t window) const {
        const QList<std::uint32_t> found = values(window, atom("_NET_FRAME_EXTENTS"), 4);
        if (found.size() < 4) {
            return {0, 0, 0, 0};
        }
        return {found[0], found[1], found[2], found[3]};
    }

    // The window's frame: its client area widened by the decorations.
    [[nodiscard]] std::optional<QRect> frame(xcb_window_t id) const {
        const Owned<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr)};
        const Owned<xcb_translate_coordinates_reply_t> origin{xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr)};
        if (!geometry || !origin) {
            return std::nullopt;
        }
        const auto [left, right, top, bottom] = frameExtents(id);
        return QRect(origin->dst_x - int(left), origin->dst_y - int(top),
                     int(geometry->width) + int(left + right),
                     int(geometry->height) + int(top + bottom));
    }

    void sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                             const std::array<std::uint32_t, 5>& data) const {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

private:
    mutable QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace x11frames

X11WindowFrames::X11WindowFrames(QByteArray displayName, std::chrono::milliseconds settleWait)
    : m_displayName(std::move(displayName))
    , m_settleWait(settleWait) {}

X11WindowFrames::~X11WindowFrames() = default;

template <typename Answer, typename Question>
Answer X11WindowFrames::ask(Answer none, Question question) {
    assertInterfaceThread();
    // A second time only when the first met a broken connection: the display may have gone away
    // and come back since the last question.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_questions && xcb_connection_has_error(m_questions->connection) != 0) {
            m_questions.reset();
        }
        if (!m_questions) {
            auto made = std::make_unique<x11frames::Display>(m_displayName);
            if (!made->isUsable()) {
                return none;
            }
            m_questions = std::move(made);
        }
        Answer answer = question(*m_questions);
        // The server sends every client some events unasked (a keyboard mapping's change):
        // nothing here wants them, and they would otherwise pile up for the connection's life.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_questions->connection)) {
            std::free(event);
        }
        if (xcb_connection_has_error(m_questions->connection) == 0) {
            return answer;
        }
    }
    return none;
}

std::optional<WindowFrames::WindowID> X11WindowFrames::frontWindow() {
    return ask(std::optional<WindowID>(),
               [](const x11frames::Display& display) -> std::optional<WindowID> {
                   const std::optional<xcb_window_t> active =
                       x11windows::activeWindow(display.connection, display.root, *display.atoms);
                   if (!active || *active == display.root) {
                       return std::nullopt;
                   }
                   // The desktop and the panels can be active without being anything one could
                   // move.
                   const QList<std::uint32_t> types =
                       display.values(*active, display.atom("_NET_WM_WINDOW_TYPE"), 16);
                   const xcb_atom_t desktop = display.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
                   const xcb_atom_t dock = display.atom("_NET_WM_WINDOW_TYPE_DOCK");
                   if (std::any_of(types.begin(), types.end(), [&](std::uint32_t type) {
                           return type == desktop || type == dock;
                       })) {
                       return std::nullopt;
                   }
                   const Owned<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(
                       display.connection, xcb_get_geometry(display.connection, *active), nullptr)};
                   if (!geometry) {
                       return std::nullopt; // named, but gone
                   }
                   return WindowID(*active);
               });
}

std::optional<QRect> X11WindowFrames::frame(WindowID window) {
    return ask(std::optional<QRect>(), [window](const x11frames::Display& display) {
        return display.frame(xcb_window_t(window));
    });
}

bool X11WindowFrames::isOwnWindow(WindowID window) {
    return ask(false, [window](const x11frames::Display& display) {
        const std::optional<qint64> process =
            x11windows::processID(display.connection, xcb_window_t(window), *display.atoms);
        return process && *process == QCoreApplication::applicationPid();
    });
}

namespace {

// Watches one window's configuration on a connection of its own until it shows the frame asked
// for or the time is up, then hands over and goes. Lives on the interface thread.
class SettleWatch final : public QObject {
public:
    SettleWatch(std::unique_ptr<x11frames::Display> display, xcb_window_t window, QRect wanted,
                std::chrono::milliseconds wait, std::function<void()> settled)
        : m_display(std::move(display))
        , m_window(window)
        , m_wanted(wanted)
        , m_settled(std::move(settled))
        , m_notifier(xcb_get_file_descriptor(m_display->connection), QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &SettleWatch::readEvents);
        QTimer::singleShot(wait, this, [this] { finish(); });
    }

    // Events already queued when the watch began count too.
    void readEvents() {
        bool configured = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_display->connection)) {
            configured = configured || (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
            std::free(event);
        }
        if (xcb_connection_has_error(m_display->connection) != 0) {
            finish();
            return;
        }
        if (configured && m_display->frame(m_window) == m_wanted) {
            finish();
        }
    }

private:
    void finish() {
        if (m_done) {
            return;
        }
        m_done = true;
        m_notifier.setEnabled(false);
        deleteLater();
        if (m_settled) {
            m_settled();
        }
    }

    std::unique_ptr<x11frames::Display> m_display;
    xcb_window_t m_window;
    QRect m_wanted;
    std::function<void()> m_settled;
    QSocketNotifier m_notifier;
    bool m_done = false;
};

} // namespace

void X11WindowFrames::requestFrame(WindowID window, const QRect& frame,
                                   std::function<void()> settled) {
    assertInterfaceThread();
    auto display = std::make_unique<x11frames::Display>(m_displayName);
    if (!display->isUsable()) {
        display.reset();
        if (settled) {
            settled();
        }
        return;
    }
    const auto id = xcb_window_t(window);
    const auto [left, right, top, bottom] = display->frameExtents(id);
    // The request names the client's size; the decorations come on top of it.
    const auto width = std::uint32_t(std::max(1, frame.width() - int(left + right)));
    const auto height = std::uint32_t(std::max(1, frame.height() - int(top + bottom)));
    if (!x11windows::hasWindowManager(display->connection, display->root, *display->atoms)) {
        // Nobody manages the window: placing it is ours to do, and done once the server has it.
        const std::array<std::uint32_t, 4> values{std::uint32_t(frame.x()),
                                                  std::uint32_t(frame.y()), width, height};
        xcb_configure_window(display->connection, id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values.data());
        display.reset(); // waits for the server
        if (settled) {
            settled();
        }
        return;
    }
    if (settled) {
        // Heard before the request goes, so that no configuration is missed.
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(display->connection, id, XCB_CW_EVENT_MASK, &events);
    }
    // A window manager keeps a maximised window where it is whatever it is asked.
    const xcb_atom_t state = display->atom("_NET_WM_STATE");
    const xcb_atom_t vertical = display->atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontal = display->atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    const QList<std::uint32_t> states = display->values(id, state, 32);
    if (states.contains(vertical) || states.contains(horizontal)) {
        display->sendToWindowManager(id, state, {0 /* remove */, vertical, horizontal, 2, 0});
    }
    display->sendToWindowManager(
        id, display->atom("_NET_MOVERESIZE_WINDOW"),
        {moveResizeFlags, std::uint32_t(frame.x()), std::uint32_t(frame.y()), width, height});
    xcb_flush(display->connection);
    if (settled) {
        auto* watch =
            new SettleWatch(std::move(display), id, frame, m_settleWait, std::move(settled));
        watch->readEvents();
    }
}

WindowFrames& WindowFrames::shared() {
    static auto* frames = new X11WindowFrames();
    return *frames;
}

} // namespace orvel
