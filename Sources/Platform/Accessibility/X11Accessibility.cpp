/*
 * Types one keystroke into another application's window through XTEST, and only once that window
 * has the keyboard. sendKeystroke picks the window and turns the key symbols into keycodes up
 * front, so a request that cannot work is refused before anything is sent. It then types at once,
 * moves the focus itself, or asks the window manager and leaves the rest to a chain of short
 * timers. These paths meet in finish, which types or logs and then tells the caller. They share
 * one lazily opened connection, which connection() checks and replaces, so its pointer must be
 * asked for anew in each timer call.
 */
#include "Platform/Accessibility/X11Accessibility.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Accessibility/X11Windows.h"

#include "OrvelBase/Logging.h"

#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orvel {

namespace {

// The modifier keys, by the X11 mask bit they set.
constexpr std::pair<std::uint16_t, std::uint32_t> modifierKeys[] = {
    {0x0004, 0xffe3}, // Control: Control_L
    {0x0001, 0xffe1}, // Shift: Shift_L
    {0x0008, 0xffe9}, // Alt (Mod1): Alt_L
    {0x0040, 0xffeb}, // Super (Mod4): Super_L
};

// How often a keystroke looks whether its window has come forward.
constexpr int activationPollMilliseconds = 10;

} // namespace

struct X11Accessibility::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::optional<x11windows::Atoms> atoms;

    // The key symbol table refers to the connection, so it goes first. Both checks matter because
    // connection() drops half-built objects when one of its steps fails.
    ~Connection() {
        if (symbols != nullptr) {
            xcb_key_symbols_free(symbols);
        }
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    // The list from xcb is allocated with malloc and belongs to the caller, hence std::free, which
    // also accepts null. A symbol that no key carries gives XCB_NO_SYMBOL, and callers must test
    // for it before typing.
    [[nodiscard]] xcb_keycode_t keyCode(std::uint32_t keySym) const {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keySym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        return code;
    }
};

// All that is needed to type later, shared by the successive timer calls. The keycodes are already
// resolved here. `pollsLeft` is set only when a window manager has been asked, and `done` is
// emptied when it is called.
struct X11Accessibility::PendingKeystroke {
    xcb_window_t window = XCB_NONE;
    xcb_keycode_t key = 0;
    std::vector<xcb_keycode_t> modifiers;
    int pollsLeft = 0;
    KeystrokeDone done;
};

namespace {

// The window manager names the window active and the keyboard focus has reached it: only then
// do keys typed now land there. The property may change before the focus does.
template <typename Connection> bool isForward(const Connection& x, xcb_window_t window) {
    return x11windows::activeWindow(x.connection, x.root, *x.atoms) == window &&
           x11windows::hasInputFocus(x.connection, window);
}

} // namespace

// The wait becomes a number of polls: 200 ms at 10 ms each gives 20. The lower bound of 1 keeps a
// wait under 10 ms, which divides to 0, from ending with no look at the window.
X11Accessibility::X11Accessibility(QByteArray displayName, QObject* parent,
                                   std::chrono::milliseconds activationWait)
    : QObject(parent)
    , m_displayName(std::move(displayName))
    , m_activationPolls(std::max(1, int(activationWait.count()) / activationPollMilliseconds)) {}

X11Accessibility::~X11Accessibility() = default;

// Gives the live connection, or null when the display cannot be reached. The member is set only
// after every step has worked, so a failure leaves it empty and the next call starts afresh. A
// returned pointer holds until a later call finds the connection broken and replaces it.
X11Accessibility::Connection* X11Accessibility::connection() {
    if (m_connection && xcb_connection_has_error(m_connection->connection) != 0) {
        m_connection.reset();
    }
    if (!m_connection) {
        auto connection = std::make_unique<Connection>();
        int screenNumber = 0;
        connection->connection = xcb_connect(
            m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
        // xcb_connect does not return null on failure but an object in an error state, which still
        // has to be disconnected. The local owner does that on return.
        if (xcb_connection_has_error(connection->connection) != 0) {
            return nullptr;
        }
        xcb_screen_iterator_t screens =
            xcb_setup_roots_iterator(xcb_get_setup(connection->connection));
        // Steps to the screen that the display name selects: for ":0.1" the number is 1, so the
        // iterator moves once. The check on `rem` stops it at the end of the list.
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return nullptr;
        }
        connection->root = screens.data->root;
        connection->symbols = xcb_key_symbols_alloc(connection->connection);
        connection->atoms = x11windows::Atoms::intern(connection->connection);
        if (connection->symbols == nullptr || !connection->atoms) {
            return nullptr;
        }
        m_connection = std::move(connection);
    }
    return m_connection.get();
}

namespace {

// The reply is cached by xcb and stays its property, so it must not be freed. Only the first
// question on a connection costs a round trip.
bool hasTestExtension(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_test_id);
    return extension != nullptr && extension->present != 0;
}

std::function<xcb_connection_t*()>& applicationConnection() {
    static std::function<xcb_connection_t*()> connection;
    return connection;
}

} // namespace

void X11Accessibility::setApplicationConnection(std::function<xcb_connection_t*()> connection) {
    assertInterfaceThread();
    applicationConnection() = std::move(connection);
}

bool X11Accessibility::isTrusted() {
    assertInterfaceThread();
    // The application's connection may answer only for the default display, since a named one
    // could be another server. It is borrowed and never closed here. When the function gives null,
    // the object opens its own connection below.
    if (!m_connection && m_displayName.isEmpty() && applicationConnection()) {
        if (xcb_connection_t* shared = applicationConnection()()) {
            return hasTestExtension(shared);
        }
    }
    Connection* x = connection();
    return x != nullptr && hasTestExtension(x->connection);
}

namespace {

// The window the keys are for: the named one while it exists; otherwise the processes' window
// that is active, else their topmost.
xcb_window_t targetWindow(xcb_connection_t* connection, xcb_window_t root,
                          const x11windows::Atoms& atoms, const KeystrokeTarget& target) {
    if (target.window != 0) {
        const auto window = xcb_window_t(target.window);
        // A named window that is gone does not fall back to the processes' other windows, so the
        // keys cannot land in one the caller did not mean.
        return x11windows::windowExists(connection, window) ? window : XCB_NONE;
    }
    const auto belongs = [&](xcb_window_t window) {
        const std::optional<qint64> owner = x11windows::processID(connection, window, atoms);
        return owner && target.processIDs.contains(*owner);
    };
    if (const auto active = x11windows::activeWindow(connection, root, atoms);
        active && belongs(*active)) {
        return *active;
    }
    QList<xcb_window_t> stacked = x11windows::stackedClientWindows(connection, root, atoms);
    if (stacked.isEmpty()) {
        // No stacking order kept: the newest managed window stands for the topmost.
        stacked = x11windows::clientWindows(connection, root, atoms);
    }
    // The list runs from the bottom of the stack to the top, so it is read backwards to meet the
    // topmost window first.
    for (auto window = stacked.crbegin(); window != stacked.crend(); ++window) {
        if (belongs(*window)) {
            return *window;
        }
    }
    return XCB_NONE;
}

} // namespace

// False means that nothing was sent and `done` will not be called. True means only that the
// request was accepted: whether the keys were typed is what `done` hears, possibly before this
// call returns.
bool X11Accessibility::sendKeystroke(const KeystrokeTarget& target, std::uint32_t keySym,
                                     ModifierMask modifiers, KeystrokeDone done) {
    assertInterfaceThread();
    Connection* x = connection();
    if (x == nullptr) {
        return false;
    }
    auto pending = std::make_shared<PendingKeystroke>();
    pending->window = targetWindow(x->connection, x->root, *x->atoms, target);
    pending->key = x->keyCode(keySym);
    if (pending->window == XCB_NONE || pending->key == XCB_NO_SYMBOL) {
        return false;
    }
    // Modifiers are collected in table order, whatever the caller's mask looks like: 0x0005 gives
    // Control, then Shift. One without a keycode refuses the whole keystroke, as the bare key
    // could mean something else to the application.
    for (const auto& [bit, modifierKeySym] : modifierKeys) {
        if ((modifiers & bit) != 0) {
            const xcb_keycode_t code = x->keyCode(modifierKeySym);
            if (code == XCB_NO_SYMBOL) {
                return false;
            }
            pending->modifiers.push_back(code);
        }
    }
    pending->done = std::move(done);
    if (isForward(*x, pending->window)) {
        finish(*pending, true);
        return true;
    }
    if (!x11windows::hasWindowManager(x->connection, x->root, *x->atoms)) {
        // Nobody manages the windows: the focus is ours to move, and it moves before the keys.
        xcb_set_input_focus(x->connection, XCB_INPUT_FOCUS_POINTER_ROOT, pending->window,
                            XCB_CURRENT_TIME);
        // No wait is needed: the server handles the requests of one connection in order, so the
        // focus change precedes the keys.
        finish(*pending, true);
        return true;
    }
    // Asks the window manager to bring the window forward, as a pager would (source 2).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = pending->window;
    message.type = x->atoms->activeWindow;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with the substructure masks, which is how a window
    // manager receives requests about windows it manages.
    xcb_send_event(x->connection, 0, x->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x->connection);
    pending->pollsLeft = m_activationPolls;
    typeWhenActive(std::move(pending));
    return true;
}

// Looks once per timer call and arms the next one, so the interface thread stays free between
// looks. The timer is tied to this object: if it is destroyed meanwhile, the chain ends and `done`
// is not called.
void X11Accessibility::typeWhenActive(std::shared_ptr<PendingKeystroke> pending) {
    QPointer<X11Accessibility> self(this);
    QTimer::singleShot(activationPollMilliseconds, this, [self, pending] {
        if (!self) {
            return;
        }
        Connection* x = self->connection();
        if (x == nullptr) {
            self->finish(*pending, false);
            return;
        }
        // The window is checked before the count, so the last poll can still type. From 20, the
        // twentieth call brings the count to 0 and is the final chance.
        --pending->pollsLeft;
        if (isForward(*x, pending->window)) {
            self->finish(*pending, true);
        } else if (pending->pollsLeft <= 0) {
            // Typing now would hit whatever window the user is in: nothing is typed.
            self->finish(*pending, false);
        } else {
            self->typeWhenActive(pending);
        }
    });
}

// The callback is taken out before it is called, so it runs at most once, and it comes last, after
// the keys or the warning. With `windowIsActive` true, a connection must be open, because type()
// uses it unchecked.
void X11Accessibility::finish(PendingKeystroke& keystroke, bool windowIsActive) {
    if (windowIsActive) {
        type(keystroke);
    } else {
        qCWarning(lcKeystroke).noquote()
            << QStringLiteral("pencere öne gelmedi; tuş gönderilmedi: 0x%1")
                   .arg(keystroke.window, 0, 16);
    }
    if (const KeystrokeDone done = std::exchange(keystroke.done, nullptr)) {
        done(windowIsActive);
    }
}

// Modifiers are released in the reverse order of pressing. Control+Shift+V goes out as Control
// down, Shift down, V down, V up, Shift up, Control up.
void X11Accessibility::type(const PendingKeystroke& keystroke) {
    xcb_connection_t* connection = m_connection->connection;
    const auto send = [connection](std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    for (const xcb_keycode_t modifier : keystroke.modifiers) {
        send(XCB_KEY_PRESS, modifier);
    }
    send(XCB_KEY_PRESS, keystroke.key);
    send(XCB_KEY_RELEASE, keystroke.key);
    for (auto modifier = keystroke.modifiers.rbegin(); modifier != keystroke.modifiers.rend();
         ++modifier) {
        send(XCB_KEY_RELEASE, *modifier);
    }
    // A round trip, not a flush: when the caller hears "typed", the server has taken the keys,
    // so nothing another client sends afterwards (the next keystroke, a paste) overtakes them.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

Accessibility& Accessibility::shared() {
    // Never deleted, so it stays usable while other statics are torn down. The first call must
    // come from the interface thread, since the object's timers run on the thread that created it.
    static auto* accessibility = new X11Accessibility();
    return *accessibility;
}

} // namespace orvel
