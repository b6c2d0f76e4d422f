#include "OverlayKit/OverlayX11.h"

#include "OrvelBase/Logging.h"
#include "Platform/Screens/X11WindowHints.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace orvel {

namespace {

// X keysyms of the key the overlay takes from every window, and of Num Lock.
constexpr uint32_t keysymEscape = 0xff1b;
constexpr uint32_t keysymNumLock = 0xff7f;

// Only Escape is taken from the window the user types in: Return and Space are what they type
// there all the time, and one of them must never join a meeting in their stead.
std::optional<OverlayKey> keyForKeysym(uint32_t keysym) {
    if (keysym == keysymEscape) {
        return OverlayKey::escape;
    }
    return std::nullopt;
}

} // namespace

// MARK: - Key grab

struct OverlayKeyGrab::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::function<void(OverlayKey)> handler;
    // Each grabbed key code, with the key it stands for.
    QHash<xcb_keycode_t, OverlayKey> keys;
    QList<uint16_t> modifierVariants;
    // Key codes pressed and not yet released: the repeats of a held key are not reported.
    QSet<xcb_keycode_t> held;
};

bool OverlayKeyGrab::isAvailable() {
    return applicationX11Connection() != nullptr;
}

namespace {

// The modifier bit that Num Lock sets on this server (usually Mod2); 0 when no modifier holds it.
uint16_t numLockMask(xcb_connection_t* connection, const QSet<xcb_keycode_t>& numLockCodes) {
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply == nullptr) {
        return 0;
    }
    uint16_t mask = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            if (numLockCodes.contains(codes[modifier * perModifier + index])) {
                mask = static_cast<uint16_t>(1U << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

} // namespace

std::unique_ptr<OverlayKeyGrab> OverlayKeyGrab::grab(std::function<void(OverlayKey)> handler) {
    xcb_connection_t* connection = applicationX11Connection();
    if (connection == nullptr) {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->connection = connection;
    state->handler = std::move(handler);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    state->root = xcb_setup_roots_iterator(setup).data->root;

    // The key codes that carry the overlay's keys (and Num Lock) in the current keyboard map.
    const xcb_keycode_t first = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    QSet<xcb_keycode_t> numLockCodes;
    if (xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first, count), nullptr)) {
        const auto* keysyms =
            reinterpret_cast<const uint32_t*>(xcb_get_keyboard_mapping_keysyms(mapping));
        const int perCode = mapping->keysyms_per_keycode;
        for (int code = 0; code < count; ++code) {
            for (int column = 0; column < perCode; ++column) {
                const uint32_t keysym = keysyms[code * perCode + column];
                const auto keycode = static_cast<xcb_keycode_t>(first + code);
                if (keysym == keysymNumLock) {
                    numLockCodes.insert(keycode);
                } else if (const std::optional<OverlayKey> key = keyForKeysym(keysym);
                           key && !state->keys.contains(keycode)) {
                    state->keys.insert(keycode, *key);
                }
            }
        }
        std::free(mapping);
    }

    const uint16_t numLock = numLockMask(connection, numLockCodes);
    state->modifierVariants = {0, XCB_MOD_MASK_LOCK};
    if (numLock != 0) {
        state->modifierVariants.append(
            {numLock, static_cast<uint16_t>(numLock | XCB_MOD_MASK_LOCK)});
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (auto it = state->keys.cbegin(); it != state->keys.cend(); ++it) {
        for (const uint16_t modifiers : std::as_const(state->modifierVariants)) {
            // Not the focused window's, whatever it is: owner_events false reports every press
            // to the root window, where no window of Qt's claims it.
            cookies.push_back(xcb_grab_key_checked(connection, 0, state->root, modifiers, it.key(),
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            // Another client holds this combination; the overlay does without it.
            qCWarning(lcOverlay, "overlay tuşu alınamadı: X hatası %d", error->error_code);
            std::free(error);
        }
    }
    std::unique_ptr<OverlayKeyGrab> grab(new OverlayKeyGrab(std::move(state)));
    QCoreApplication::instance()->installNativeEventFilter(grab.get());
    return grab;
}

OverlayKeyGrab::OverlayKeyGrab(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

OverlayKeyGrab::~OverlayKeyGrab() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
    if (xcb_connection_has_error(m_state->connection) != 0) {
        return;
    }
    for (auto it = m_state->keys.cbegin(); it != m_state->keys.cend(); ++it) {
        for (const uint16_t modifiers : std::as_const(m_state->modifierVariants)) {
            xcb_ungrab_key(m_state->connection, it.key(), m_state->root, modifiers);
        }
    }
    xcb_flush(m_state->connection);
}

bool OverlayKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    const auto found = m_state->keys.constFind(key->detail);
    if (key->event != m_state->root || found == m_state->keys.cend()) {
        return false;
    }
    if (type == XCB_KEY_RELEASE) {
        m_state->held.remove(key->detail);
        return true;
    }
    if (m_state->held.contains(key->detail)) {
        return true;
    }
    m_state->held.insert(key->detail);
    // The handler may end the grab (hiding the overlay), and with it this object: nothing of it
    // is touched after the call.
    const std::function<void(OverlayKey)> handler = m_state->handler;
    const OverlayKey pressed = found.value();
    if (handler) {
        handler(pressed);
    }
    return true;
}

} // namespace orvel
