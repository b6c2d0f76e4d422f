#include "Platform/HotKeys/X11HotKeyCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/HotKeys/KeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace orvel {

namespace {
constexpr std::uint8_t badAccess = 10;
// XKB's notices of a new keyboard description and of a changed key map (the xkbType byte).
constexpr std::uint8_t xkbNewKeyboardNotify = 0;
constexpr std::uint8_t xkbMapNotify = 1;
} // namespace

struct X11HotKeyCenter::Connection {
    xcb_connection_t* connection = nullptr;
    bool owned = false;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::uint16_t numLock = 0;
    // The event code of XKB's notices; 0 without the extension.
    std::uint8_t xkbEvent = 0;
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

    // The modifier bit NumLock sits on (Mod2 on most keyboards; found, not assumed). `request`
    // is the modifier map asked for already (asked here when none).
    void findNumLock(std::optional<xcb_get_modifier_mapping_cookie_t> request = std::nullopt) {
        numLock = 0;
        const xcb_get_modifier_mapping_cookie_t cookie =
            request ? *request : xcb_get_modifier_mapping(connection);
        xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols, keycodes::numLockKeySym);
        xcb_get_modifier_mapping_reply_t* mapping =
            xcb_get_modifier_mapping_reply(connection, cookie, nullptr);
        if (numLockCodes == nullptr) {
            std::free(mapping);
            return;
        }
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

    // The key table, the modifier map and XKB's event code, asked for together so that they
    // are awaited once: one round trip to the server instead of three. On the application's
    // connection the answers are read only once a grab or an event needs them (`settle`), so
    // that building the center waits for nothing.
    bool prepare(bool awaitAnswers) {
        if (xcb_connection_has_error(connection) != 0) {
            return false;
        }
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (screens.rem == 0) {
            return false;
        }
        root = screens.data->root;
        static constexpr char xkbName[] = "XKEYBOARD";
        pendingXkb = xcb_query_extension(connection, sizeof xkbName - 1, xkbName);
        pendingModifiers = xcb_get_modifier_mapping(connection);
        symbols = xcb_key_symbols_alloc(connection);
        if (awaitAnswers) {
            settle();
        }
        return symbols != nullptr;
    }

    // Reads the answers `prepare` asked for, once.
    void settle() {
        if (!pendingModifiers) {
            return;
        }
        findNumLock(*std::exchange(pendingModifiers, std::nullopt));
        // Qt's connection uses XKB and is told of another layout only by XKB's notices, which
        // carry the extension's event code.
        if (xcb_query_extension_reply_t* xkb = xcb_query_extension_reply(
                connection, *std::exchange(pendingXkb, std::nullopt), nullptr)) {
            xkbEvent = xkb->present != 0 ? xkb->first_event : 0;
            std::free(xkb);
        }
    }

    std::optional<xcb_get_modifier_mapping_cookie_t> pendingModifiers;
    std::optional<xcb_query_extension_cookie_t> pendingXkb;
};

std::unique_ptr<X11HotKeyCenter> X11HotKeyCenter::onApplicationConnection() {
    auto* application =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (application == nullptr || application->connection() == nullptr) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->connection = application->connection();
    if (!connection->prepare(false)) {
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
    if (!connection->prepare(true)) {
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
            ungrab(grab, m_connection->numLock);
        }
        xcb_flush(m_connection->connection);
    }
}

bool X11HotKeyCenter::isConnected() const {
    return m_connection && xcb_connection_has_error(m_connection->connection) == 0;
}

void X11HotKeyCenter::setHandler(Handler handler) {
    assertInterfaceThread();
    const bool filtersQtEvents = m_connection && !m_connection->owned;
    if (filtersQtEvents && QCoreApplication::instance() != nullptr) {
        if (handler && !m_handler) {
            QCoreApplication::instance()->installNativeEventFilter(this);
        } else if (!handler && m_handler) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    if (m_connection) {
        m_connection->settle();
    }
    m_handler = std::move(handler);
}

std::uint8_t X11HotKeyCenter::keyOf(std::uint32_t storedKeyCode) const {
    const std::optional<std::uint32_t> keySym = keycodes::keySym(storedKeyCode);
    xcb_keycode_t* codes =
        keySym ? xcb_key_symbols_get_keycode(m_connection->symbols, *keySym) : nullptr;
    const xcb_keycode_t code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    return code;
}

std::optional<HotKeyFailure> X11HotKeyCenter::grab(std::uint8_t keyCode, std::uint16_t modifiers) {
    for (const auto& [reference, existing] : m_grabs) {
        if (existing.keyCode == keyCode && existing.modifiers == modifiers) {
            return HotKeyFailure{HotKeyFailure::Reason::alreadyTaken, badAccess};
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
        cookies[count++] =
            xcb_grab_key_checked(connection, 1, m_connection->root, std::uint16_t(modifiers | lock),
                                 keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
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
    if (!failure) {
        return std::nullopt;
    }
    ungrab(Grab{0, keyCode, modifiers, {}}, m_connection->numLock); // the variants granted
    xcb_flush(connection);
    return HotKeyFailure{*failure == badAccess ? HotKeyFailure::Reason::alreadyTaken
                                               : HotKeyFailure::Reason::refused,
                         int(*failure)};
}

std::expected<HotKeyReference, HotKeyFailure>
X11HotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    assertInterfaceThread();
    if (!isConnected()) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::noDisplay});
    }
    m_connection->settle();
    // The key that types it in the layout in use now.
    m_connection->refreshSymbols();
    const xcb_keycode_t code = keyOf(keyCode);
    if (code == XCB_NO_SYMBOL) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard});
    }
    const Grab added{keyCode, code, keycodes::x11Modifiers(modifiers), id};
    if (const std::optional<HotKeyFailure> failure = grab(added.keyCode, added.modifiers)) {
        return std::unexpected(*failure);
    }
    const HotKeyReference reference = m_nextReference++;
    m_grabs.emplace(reference, added);
    if (m_connection->owned) {
        // Waiting for the answers may have read events off the socket into xcb's queue, where
        // the socket notifier would not see them.
        QMetaObject::invokeMethod(this, &X11HotKeyCenter::readOwnEvents, Qt::QueuedConnection);
    }
    return reference;
}

void X11HotKeyCenter::unregisterHotKey(HotKeyReference reference) {
    assertInterfaceThread();
    const auto found = m_grabs.find(reference);
    if (found == m_grabs.end()) {
        return;
    }
    const Grab grab = found->second;
    m_grabs.erase(found);
    if (isConnected()) {
        ungrab(grab, m_connection->numLock);
        xcb_flush(m_connection->connection);
    }
}

void X11HotKeyCenter::ungrab(const Grab& grab, std::uint16_t numLock) {
    const std::uint16_t locks[] = {0, keycodes::x11Lock, numLock,
                                   std::uint16_t(keycodes::x11Lock | numLock)};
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
        const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
        if (mapping->request != XCB_MAPPING_POINTER) {
            keyboardChanged();
        }
        return false;
    }
    if (m_connection->xkbEvent != 0 && type == m_connection->xkbEvent) {
        const std::uint8_t xkbType = event->pad0;
        if (xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify) {
            keyboardChanged();
        }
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

void X11HotKeyCenter::keyboardChanged() {
    // A layout switch sends several notices at once; the grabs move once, after them all.
    if (m_followingKeyboard) {
        return;
    }
    m_followingKeyboard = true;
    QMetaObject::invokeMethod(this, &X11HotKeyCenter::followKeyboard, Qt::QueuedConnection);
}

void X11HotKeyCenter::followKeyboard() {
    m_followingKeyboard = false;
    if (!isConnected()) {
        return;
    }
    m_connection->settle();
    const std::uint16_t oldNumLock = m_connection->numLock;
    m_connection->refreshSymbols();
    m_connection->findNumLock();
    // Every grab that moves is given back first, so that one moving onto a key another has left
    // meets neither that one's old grab nor its old place in the list.
    std::vector<std::tuple<HotKeyReference, Grab, std::uint8_t>> moving;
    for (auto existing = m_grabs.begin(); existing != m_grabs.end();) {
        const std::uint8_t code = keyOf(existing->second.storedKeyCode);
        if (code == existing->second.keyCode && m_connection->numLock == oldNumLock) {
            ++existing;
            continue;
        }
        ungrab(existing->second, oldNumLock);
        moving.emplace_back(existing->first, existing->second, code);
        existing = m_grabs.erase(existing);
    }
    std::vector<std::pair<HotKeyReference, HotKeyFailure>> lost;
    for (auto& [reference, moved, code] : moving) {
        std::optional<HotKeyFailure> failure =
            code == XCB_NO_SYMBOL
                ? HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard}
                : grab(code, moved.modifiers);
        if (failure) {
            lost.emplace_back(reference, *failure);
            continue;
        }
        moved.keyCode = code;
        m_grabs.emplace(reference, moved);
    }
    xcb_flush(m_connection->connection);
    if (m_connection->owned) {
        QMetaObject::invokeMethod(this, &X11HotKeyCenter::readOwnEvents, Qt::QueuedConnection);
    }
    if (m_keyboardChangeHandler) {
        const auto handler = m_keyboardChangeHandler;
        handler();
    }
    for (const auto& [reference, failure] : lost) {
        if (m_failureHandler) {
            const FailureHandler handler = m_failureHandler;
            handler(reference, failure);
        }
    }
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
