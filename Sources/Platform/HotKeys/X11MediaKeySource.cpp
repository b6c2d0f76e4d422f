/*
 * Listens for media keys on a private X connection and hands them to one handler. start() opens
 * the connection, selects raw key presses on the root window and ties the socket to readEvents(),
 * which drains the queue, turns each key code into a key sym through the cached symbol table and
 * calls the handler for those that mediaKeyForKeySym() recognises. Handler and connection live
 * from start() to stop(), both of which must run on the interface thread. The handler may call
 * back into the source, so the reading loop rechecks its state after each event.
 */
#include "Platform/HotKeys/X11MediaKeySource.h"

#include "OrvelBase/InterfaceThread.h"

#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace orvel {

struct X11MediaKeySource::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_key_symbols_t* symbols = nullptr;
    std::uint8_t inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> events;

    // The notifier goes first because it watches the descriptor that xcb_disconnect closes; the
    // symbol table goes before the connection it was allocated on.
    ~Connection() {
        events.reset();
        if (symbols != nullptr) {
            xcb_key_symbols_free(symbols);
        }
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    // On false the fields may be half filled; the destructor releases whatever was opened.
    bool open(const QByteArray& displayName) {
        connection =
            xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
        // xcb_connect returns an object even when it fails, so the error state is what tells, and
        // that object still needs xcb_disconnect.
        if (xcb_connection_has_error(connection) != 0) {
            return false;
        }
        // This reply is cached by the connection and must not be freed, unlike the version reply
        // below.
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_input_id);
        if (extension == nullptr || extension->present == 0) {
            return false;
        }
        inputOpcode = extension->major_opcode;
        // Raw events exist from XInput 2.0; from 2.1 on they also arrive during grabs.
        xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
        const bool supported = version != nullptr && version->major_version >= 2;
        std::free(version);
        if (!supported) {
            return false;
        }
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        if (screens.rem == 0) {
            return false;
        }
        // The request expects the mask words directly behind the header; mask_len counts 4-byte
        // words, so one uint32 gives 1.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } selection{};
        selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        selection.head.mask_len = 1;
        selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
        // The checked form waits for the server's answer, so a refusal fails start() instead of
        // turning up later as an error event.
        xcb_generic_error_t* error = xcb_request_check(
            connection,
            xcb_input_xi_select_events_checked(connection, screens.data->root, 1, &selection.head));
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        symbols = xcb_key_symbols_alloc(connection);
        return symbols != nullptr;
    }
};

X11MediaKeySource::X11MediaKeySource(QByteArray displayName, QObject* parent)
    : QObject(parent)
    , m_displayName(std::move(displayName)) {}

X11MediaKeySource::~X11MediaKeySource() {
    stop();
}

// Starting again replaces the earlier connection and handler; when opening fails, the source stays
// stopped.
std::expected<void, MediaKeyFailure> X11MediaKeySource::start(Handler onPress) {
    assertInterfaceThread();
    stop();
    auto connection = std::make_unique<Connection>();
    if (!connection->open(m_displayName)) {
        return std::unexpected(MediaKeyFailure::unavailable);
    }
    connection->events = std::make_unique<QSocketNotifier>(
        xcb_get_file_descriptor(connection->connection), QSocketNotifier::Read);
    connect(connection->events.get(), &QSocketNotifier::activated, this,
            &X11MediaKeySource::readEvents);
    m_connection = std::move(connection);
    m_handler = std::move(onPress);
    // Waiting for the answers above may have moved events into xcb's queue already.
    QMetaObject::invokeMethod(this, &X11MediaKeySource::readEvents, Qt::QueuedConnection);
    return {};
}

void X11MediaKeySource::stop() {
    assertInterfaceThread();
    m_handler = {};
    m_connection.reset();
}

void X11MediaKeySource::readEvents() {
    // A handler may stop (or destroy) this source; every step checks that it is still here.
    QPointer<X11MediaKeySource> self(this);
    while (self && m_connection) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_connection->connection);
        if (event == nullptr) {
            break;
        }
        std::optional<MediaKey> key;
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            // Extensions share this one event type, so the major opcode must match before the
            // event is read as XInput's.
            if (generic->extension == m_connection->inputOpcode &&
                generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                const auto* press = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
                key = mediaKeyForKeySym(xcb_key_symbols_get_keysym(
                    m_connection->symbols, static_cast<xcb_keycode_t>(press->detail), 0));
            }
        } else if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(m_connection->symbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        }
        // Freed before the handler runs; only the copied key is used from here on.
        std::free(event);
        if (key && m_handler) {
            // Called through a copy, because a handler that calls stop() clears m_handler while it
            // is still running.
            const Handler handler = m_handler;
            handler(*key);
        }
    }
    if (self && m_connection && xcb_connection_has_error(m_connection->connection) != 0) {
        // The display went away; nothing more will come.
        m_connection->events.reset();
    }
}

} // namespace orvel
