/*
 * Plays the desktop around the takeover: it runs openbox on a given display and acts as an
 * ordinary client whose window takes the focus, receives keys and records them. Keys and clicks
 * are injected through the XTEST extension, so the server routes them by focus and grabs as it
 * does real input. The window manager has to be up before the client's window is shown, and that
 * window needs the focus before typed keys can be expected in it. A keyboard map read once at
 * connection turns keysyms into keycodes for typing and back again for recording.
 */
#include "X11Desktop.h"

#include "TestSupport/TestSupport.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace orvel::overlaytest {

namespace {

// Upper limit for each single wait here: openbox starting, its announcement, its end, and the
// client's window getting the focus.
constexpr int boundMilliseconds = 10000;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Whether a window manager runs and manages windows: it has announced itself on the root
// window and published its client list, which openbox does once its start-up is over (a window
// mapped before that may never be managed).
bool hasWindowManager(xcb_connection_t* connection) {
    // Looks at the root window of the first screen, the same one TypingClient uses.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    bool found = true;
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, atomNamed(connection, name), XCB_ATOM_WINDOW, 0,
                             1),
            nullptr);
        // A missing property still gives a reply, with type None, so a non-null reply proves
        // nothing by itself. The type is checked and not the length, because a client list with no
        // windows in it is valid.
        found = found && reply != nullptr && reply->type == XCB_ATOM_WINDOW;
        std::free(reply);
    }
    return found;
}

} // namespace

WindowManagerProcess::WindowManagerProcess(const QByteArray& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Keeps openbox from connecting to a session manager, which the test display does not need.
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(boundMilliseconds)) {
        return;
    }
    // A short-lived connection used just for the check; m_running is assigned only if it succeeds.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        m_running = testsupport::waitUntil(
            [&] { return m_process.state() == QProcess::Running && hasWindowManager(connection); },
            boundMilliseconds);
    }
    // Also needed after a failed connect, since xcb_connect returns an object to release even
    // then.
    xcb_disconnect(connection);
}

WindowManagerProcess::~WindowManagerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(boundMilliseconds);
    }
}

TypingClient::TypingClient(const QByteArray& display) {
    m_connection = xcb_connect(display.constData(), nullptr);
    // The rest needs a working connection; the object itself stays in m_connection for the
    // destructor to release.
    if (xcb_connection_has_error(m_connection) != 0) {
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    m_firstKeycode = setup->min_keycode;
    // Keycodes lie between 8 and 255, so the count is at most 248 and fits the uint8_t the request
    // takes.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    if (xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, m_firstKeycode, count), nullptr)) {
        m_keysymsPerKeycode = mapping->keysyms_per_keycode;
        const auto* keysyms =
            reinterpret_cast<const uint32_t*>(xcb_get_keyboard_mapping_keysyms(mapping));
        for (int index = 0; index < xcb_get_keyboard_mapping_keysyms_length(mapping); ++index) {
            m_keymap.append(keysyms[index]);
        }
        std::free(mapping);
    }

    const xcb_window_t window = xcb_generate_id(m_connection);
    // Key releases are not selected, so each typed key is recorded once.
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // A window that takes the input focus, as a text editor does (WM_HINTS: input true).
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    const char name[] = "editor";
    // sizeof counts the terminating zero, which does not belong in the property; "editor" is sent
    // as 6 bytes.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof name - 1, name);
    m_window = window;
    sync();
}

TypingClient::~TypingClient() {
    xcb_disconnect(m_connection);
}

// A request with a reply flushes what xcb has buffered, and the server handles one connection's
// requests in order, so on return it has processed all earlier ones. Other clients may not have
// reacted yet.
void TypingClient::sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_window_t TypingClient::focusedWindow() {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t{XCB_NONE};
    std::free(reply);
    return focus;
}

// Goes in two steps, since a window that is not viewable cannot take the focus: map it, then ask
// the window manager to activate it. Returns true once the server itself names this window as the
// focus, and false when the time runs out.
bool TypingClient::showAndFocus() {
    const auto isViewable = [&] {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    };
    const auto requestActivation = [&] {
        // As a pager or task bar asks for it (source indication 2).
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = m_window;
        request.type = atomNamed(m_connection, "_NET_ACTIVE_WINDOW");
        request.data.data32[0] = 2;
        request.data.data32[1] = XCB_CURRENT_TIME;
        // Window managers select these masks on the root window, so a message sent there with them
        // reaches the manager.
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    };
    // A window manager that is still settling in may drop a request: it is asked again every
    // half second until the window is up and focused.
    QElapsedTimer sinceRequest;
    return testsupport::waitUntil(
        [&] {
            const bool viewable = isViewable();
            if (viewable && focusedWindow() == m_window) {
                return true;
            }
            // The timer is invalid on the first pass, so the first request goes out at once. The
            // state is still checked on passes that send nothing.
            if (!sinceRequest.isValid() || sinceRequest.hasExpired(500)) {
                if (viewable) {
                    requestActivation();
                } else {
                    // Mapping a window that is already mapped has no effect, so repeating this is
                    // harmless.
                    xcb_map_window(m_connection, m_window);
                }
                sync();
                sinceRequest.start();
            }
            return false;
        },
        boundMilliseconds);
}

// The map is flat, with m_keysymsPerKeycode entries for each keycode. With first keycode 8 and 7
// entries each, index 210 gives 8 + 210 / 7 = 38. Returns 0 for a keysym not in the map. Which
// column matched is lost, so a keysym found only in a shifted column is typed without Shift.
xcb_keycode_t TypingClient::keycodeOf(std::uint32_t keysym) {
    for (qsizetype index = 0; index < m_keymap.size(); ++index) {
        if (m_keymap.at(index) == keysym) {
            return static_cast<xcb_keycode_t>(m_firstKeycode + index / m_keysymsPerKeycode);
        }
    }
    return 0;
}

// Reads the first, unmodified column: with the same numbers, keycode 38 gives index 30 * 7 = 210.
// Modifiers are ignored, so a letter is recorded the same with Caps Lock on. A keycode outside the
// map gives 0.
std::uint32_t TypingClient::keysymOf(xcb_keycode_t keycode) {
    const qsizetype index = static_cast<qsizetype>(keycode - m_firstKeycode) * m_keysymsPerKeycode;
    return index >= 0 && index < m_keymap.size() ? m_keymap.at(index) : 0;
}

void TypingClient::type(std::uint32_t keysym) {
    const xcb_keycode_t keycode = keycodeOf(keysym);
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Without the release the server would consider the key held down and could repeat it.
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    sync();
}

void TypingClient::click(int x, int y) {
    // The pointer is moved first because a button press lands wherever it is; detail 0 makes the
    // coordinates absolute on the root window.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Takes the events that have arrived without waiting for more, so callers poll it. The list is
// never cleared: it must be compared with everything typed so far, not just the latest keys.
const QList<std::uint32_t>& TypingClient::received() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client and is masked off to get the plain type.
        // Focus changes and other events are dropped.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (press->event == m_window) {
                m_received.append(keysymOf(press->detail));
            }
        }
        std::free(event);
    }
    return m_received;
}

} // namespace orvel::overlaytest
