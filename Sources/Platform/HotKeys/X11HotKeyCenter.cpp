#include "Platform/HotKeys/X11HotKeyCenter.h"

#include "Platform/HotKeys/KeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace orvel {

namespace {
constexpr std::uint8_t badAccess = 10;
} // namespace

struct X11HotKeyCenter::Connection {
    xcb_connection_t* connection = nullptr;
    bool owned = false;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::uint16_t numLock = 0;
    std::unique_ptr<QSocketNotifier> events;

    ~Connection() {
        events.reset();
        if (symbols != nullptr) {
            xcb_key_symbols_free(symbols);
        }
        if (owned && connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    // The modifier bit NumLock sits on (Mod2 on most keyboards; found, not assumed).
    void findNumLock() {
        numLock = 0;
        xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols, keycodes::numLockKeySym);
        if (numLockCodes == nullptr) {
            return;
        }
        xcb_get_modifier_mapping_reply_t* mapping = xcb_get_modifier_mapping_reply(
            connection, xcb_get_modifier_mapping(connection), nullptr);
        if (mapping != nullptr) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int perModifier = mapping->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int index = 0; index < perModifier; ++index) {
                    const xcb_keycode_t code = codes[modifier * perModifier + index];
                    for (const xcb_keycode_t* candidate = numLockCodes; *candidate != XCB_NO_SYMBOL;
                         ++candidate) {
                        if (code != 0 && code == *candidate) {
                            numLock = std::uint16_t(1U << modifier);
                        }
                    }
                }
            }
            std::free(mapping);
        }
        std::free(numLockCodes);
    }

    // Reads the key table again. The server tells a connection that uses XKB (Qt's does) of
    // another keyboard layout only through XKB events, never by the core mapping notice, so a
    // table kept from the start would go on naming the keys of the layout then.
    void refreshSymbols() {
        if (xcb_key_symbols_t* fresh = xcb_key_symbols_alloc(connection)) {
            xcb_key_symbols_free(symbols);
            symbols = fresh;
        }
    }

    bool prepare() {
        if (xcb_connection_has_error(connection) != 0) {
            return false;
        }
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (screens.rem == 0) {
            return false;
        }
        root = screens.data->root;
        symbols = xcb_key_symbols_alloc(connection);
        findNumLock();
        return symbols != nullptr;
    }
};

std::unique_ptr<X11HotKeyCenter> X11HotKeyCenter::onApplicationConnection() {
    auto* application =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (application == nullptr || application->connection() == nullptr) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->connection = application->connection();
    if (!connection->prepare()) {
        return nullptr;
    }
    return std::unique_ptr<X11HotKeyCenter>(new X11HotKeyCenter(std::move(connection), nullptr));
}

X11HotKeyCenter::X11HotKeyCenter(const QByteArray& displayName, QObject* parent)
    : QObject(parent) {
    auto connection = std::make_unique<Connection>();
    connection->owned = true;
    connection->connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (!connection->prepare()) {
        return;
    }
    connection->events = std::make_unique<QSocketNotifier>(
        xcb_get_file_descriptor(connection->connection), QSocketNotifier::Read);
    connect(connection->events.get(), &QSocketNotifier::activated, this,
            &X11HotKeyCenter::readOwnEvents);
    m_connection = std::move(connection);
}

X11HotKeyCenter::X11HotKeyCenter(std::unique_ptr<Connection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection)) {}

X11HotKeyCenter::~X11HotKeyCenter() {
    setHandler({});
    if (m_connection && xcb_connection_has_error(m_connection->connection) == 0) {
        for (const auto& [reference, grab] : m_grabs) {
            ungrab(grab);
        }
        xcb_flush(m_connection->connection);
    }
}

bool X11HotKeyCenter::isConnected() const {
    return m_connection && xcb_connection_has_error(m_connection->connection) == 0;
}

void X11HotKeyCenter::setHandler(Handler handler) {
    const bool filtersQtEvents = m_connection && !m_connection->owned;
    if (filtersQtEvents && QCoreApplication::instance() != nullptr) {
        if (handler && !m_handler) {
            QCoreApplication::instance()->installNativeEventFilter(this);
        } else if (!handler && m_handler) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    m_handler = std::move(handler);
}

std::expected<HotKeyReference, HotKeyFailure>
X11HotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    if (!isConnected()) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::noDisplay});
    }
    const std::optional<std::uint32_t> keySym = keycodes::keySym(keyCode);
    // The key that types it in the layout in use now.
    m_connection->refreshSymbols();
    xcb_keycode_t* codes =
        keySym ? xcb_key_symbols_get_keycode(m_connection->symbols, *keySym) : nullptr;
    const xcb_keycode_t code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    if (code == XCB_NO_SYMBOL) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard});
    }
    const Grab grab{code, keycodes::x11Modifiers(modifiers), id};
    for (const auto& [reference, existing] : m_grabs) {
        if (existing.keyCode == grab.keyCode && existing.modifiers == grab.modifiers) {
            return std::unexpected(HotKeyFailure{HotKeyFailure::Reason::alreadyTaken, badAccess});
        }
    }
    // The locks change the state a press arrives with; each variant needs a grab of its own.
    xcb_connection_t* connection = m_connection->connection;
    const std::uint16_t locks[] = {0, keycodes::x11Lock, m_connection->numLock,
                                   std::uint16_t(keycodes::x11Lock | m_connection->numLock)};
    xcb_void_cookie_t cookies[4];
    int count = 0;
    for (const std::uint16_t lock : locks) {
        if (count > 0 && lock == 0) {
            continue; // no NumLock on this keyboard
        }
        cookies[count++] = xcb_grab_key_checked(connection, 1, m_connection->root,
                                                std::uint16_t(grab.modifiers | lock), code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    std::optional<std::uint8_t> failure;
    for (int index = 0; index < count; ++index) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookies[index])) {
            if (!failure || error->error_code == badAccess) {
                failure = error->error_code;
            }
            std::free(error);
        }
    }
    if (failure) {
        ungrab(grab); // the variants that were granted
        xcb_flush(connection);
        return std::unexpected(HotKeyFailure{*failure == badAccess
                                                 ? HotKeyFailure::Reason::alreadyTaken
                                                 : HotKeyFailure::Reason::refused,
                                             int(*failure)});
    }
    const HotKeyReference reference = m_nextReference++;
    m_grabs.emplace(reference, grab);
    if (m_connection->owned) {
        // Waiting for the answers may have read events off the socket into xcb's queue, where
        // the socket notifier would not see them.
        QMetaObject::invokeMethod(this, &X11HotKeyCenter::readOwnEvents, Qt::QueuedConnection);
    }
    return reference;
}

void X11HotKeyCenter::unregisterHotKey(HotKeyReference reference) {
    const auto found = m_grabs.find(reference);
    if (found == m_grabs.end()) {
        return;
    }
    const Grab grab = found->second;
    m_grabs.erase(found);
    if (isConnected()) {
        ungrab(grab);
        xcb_flush(m_connection->connection);
    }
}

void X11HotKeyCenter::ungrab(const Grab& grab) {
    const std::uint16_t locks[] = {0, keycodes::x11Lock, m_connection->numLock,
                                   std::uint16_t(keycodes::x11Lock | m_connection->numLock)};
    for (const std::uint16_t lock : locks) {
        xcb_ungrab_key(m_connection->connection, grab.keyCode, m_connection->root,
                       std::uint16_t(grab.modifiers | lock));
    }
}

bool X11HotKeyCenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    return handleEvent(message);
}

bool X11HotKeyCenter::handleEvent(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto* mapping = const_cast<xcb_mapping_notify_event_t*>(
            static_cast<const xcb_mapping_notify_event_t*>(message));
        xcb_refresh_keyboard_mapping(m_connection->symbols, mapping);
        m_connection->findNumLock();
        return false;
    }
    if (type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    const auto state = std::uint16_t(press->state & (keycodes::x11Shift | keycodes::x11Control |
                                                     keycodes::x11Alt | keycodes::x11Super));
    for (const auto& [reference, grab] : m_grabs) {
        if (grab.keyCode == press->detail && grab.modifiers == state) {
            if (m_handler) {
                const Handler handler = m_handler;
                handler(grab.id);
            }
            return true;
        }
    }
    return false;
}

void X11HotKeyCenter::readOwnEvents() {
    if (!m_connection) {
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->connection)) {
        handleEvent(event);
        std::free(event);
    }
}

} // namespace orvel
