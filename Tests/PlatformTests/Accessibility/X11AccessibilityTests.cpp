/*
 * Checks, on virtual X displays, how window hints are read and how keystrokes are sent to a chosen
 * application's window. One fixture has no window manager: the test writes the root window's hints
 * itself and can play the manager. The other runs openbox, so that activation and stacking are
 * real. In both, a test connection creates the windows and hears their key presses, while the code
 * that sends the keys connects separately; requests are therefore synced before it looks, and
 * outcomes are awaited by polling. Events are drained into lists that keep growing during a test.
 */
#include "Platform/Accessibility/X11Accessibility.h"
#include "Platform/Accessibility/X11Windows.h"
#include "Platform/HotKeys/KeyCodes.h"

#include "PlatformTests/Accessibility/OpenboxWindowManager.h"
#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// Another application's windows on a virtual display without a window manager: the test sets
// the hints a window manager would keep.
class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isRunning());
        connection = client.connection();
        root = client.root();
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }
    // A mapped window that hears its key presses, announced as belonging to `processID`.
    xcb_window_t createWindow(uint32_t processID, const QByteArray& windowClass = {}) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processID);
        if (!windowClass.isEmpty()) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, uint32_t(windowClass.size()),
                                windowClass.constData());
        }
        xcb_map_window(connection, window);
        windows.push_back(window);
        // The whole list is written anew, oldest window first, as a window manager would keep it;
        // after two calls the root names both windows in creation order.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, uint32_t(windows.size()), windows.data());
        client.sync();
        return window;
    }
    // The key presses that reached `window` so far, as (key, state) pairs.
    std::vector<std::pair<xcb_keycode_t, uint16_t>> pressesOf(xcb_window_t window) {
        // Takes all waiting events, not just those of `window`: presses are stored with their
        // window, so asking about one window loses nothing of another's, and each call returns the
        // whole history since the fixture was made.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks an event sent with SendEvent. An activation request comes that
            // way, as 161, and 161 & 0x7f gives 33, the client message type.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                received.push_back({press->event, press->detail, press->state});
            } else if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                activationRequests.push_back(
                    {message->window, message->type, message->data.data32[0]});
            }
            std::free(event);
        }
        std::vector<std::pair<xcb_keycode_t, uint16_t>> found;
        for (const auto& press : received) {
            if (press.window == window) {
                found.push_back({press.key, press.state});
            }
        }
        return found;
    }

    struct Press {
        xcb_window_t window;
        xcb_keycode_t key;
        uint16_t state;
    };
    struct ClientMessage {
        xcb_window_t window;
        xcb_atom_t type;
        uint32_t source;
    };
    // Filled by pressesOf as it drains the queue, so a test has to call that before it looks here.
    std::vector<ClientMessage> activationRequests;

    // Built in this order and destroyed in reverse: the client needs the name of a display that is
    // up, and the display outlives its connection.
    testsupport::VirtualDisplay display;
    testsupport::XTestKeyboard client{display.name()};
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::vector<xcb_window_t> windows;
    std::vector<Press> received;
};

} // namespace

TEST_F(DesktopWindows, TheWindowHintsAreRead) {
    // The length is given because the text holds zero bytes: 4 + 1 + 4 + 1 = 10. Without it the
    // array would end at the first one.
    const xcb_window_t first = createWindow(4242, QByteArray("zoom\0Zoom\0", 10));
    const xcb_window_t second = createWindow(77);
    const auto atoms = x11windows::Atoms::intern(connection);
    ASSERT_TRUE(atoms);
    EXPECT_EQ(x11windows::clientWindows(connection, root, *atoms), (QList{first, second}));
    EXPECT_EQ(x11windows::processID(connection, first, *atoms), 4242);
    EXPECT_EQ(x11windows::processID(connection, root, *atoms), std::nullopt);
    EXPECT_EQ(x11windows::windowClass(connection, first),
              (x11windows::WindowClass{QStringLiteral("zoom"), QStringLiteral("Zoom")}));
    EXPECT_FALSE(x11windows::windowClass(connection, second));
    EXPECT_FALSE(x11windows::activeWindow(connection, root, *atoms));
    EXPECT_FALSE(x11windows::hasWindowManager(connection, root, *atoms));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atoms->activeWindow,
                        XCB_ATOM_WINDOW, 32, 1, &second);
    client.sync();
    EXPECT_EQ(x11windows::activeWindow(connection, root, *atoms), second);
}

TEST(WindowClass, TheTwoTextsOfTheProperty) {
    // Two texts, each ended by a zero byte, make 9 + 1 + 11 + 1 = 22 bytes in the first case. The
    // last terminator may be missing, as in the second case, but without a second text, or with no
    // zero byte at all, there is no class.
    const struct {
        QByteArray value;
        std::optional<x11windows::WindowClass> expected;
    } cases[] = {
        {QByteArray("navigator\0firefox-esr\0", 22),
         x11windows::WindowClass{QStringLiteral("navigator"), QStringLiteral("firefox-esr")}},
        {QByteArray("a\0B", 3), x11windows::WindowClass{QStringLiteral("a"), QStringLiteral("B")}},
        {QByteArray("only\0", 5), std::nullopt},
        {QByteArray("nothing"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(x11windows::parseWindowClass(testCase.value), testCase.expected)
            << testCase.value.toStdString();
    }
}

TEST_F(DesktopWindows, AKeystrokeGoesToTheWindowOfItsProcess) {
    // The other process's window is created first, so simply taking the first window of the list
    // would fail the test.
    const xcb_window_t other = createWindow(77);
    const xcb_window_t target = createWindow(4242);
    X11Accessibility accessibility(display.name());
    ASSERT_TRUE(accessibility.isTrusted());

    EXPECT_TRUE(accessibility.sendKeystroke(4242, 'v', keycodes::x11Control));
    const xcb_keycode_t v = client.keyCode('v');
    const xcb_keycode_t a = client.keyCode('a');
    // The presses of one key (the modifier keys' own presses arrive too).
    const auto pressesOfKey = [&](xcb_window_t window, xcb_keycode_t key) {
        std::vector<uint16_t> states;
        for (const auto& [pressed, state] : pressesOf(window)) {
            if (pressed == key) {
                states.push_back(state);
            }
        }
        return states;
    };
    ASSERT_TRUE(waitUntil([&] { return !pressesOfKey(target, v).empty(); }));
    // A press of an unrelated key afterwards marks the end of what the keystroke sent.
    client.type({}, 'z');
    ASSERT_TRUE(waitUntil([&] { return !pressesOfKey(target, client.keyCode('z')).empty(); }));
    const auto states = pressesOfKey(target, v);
    ASSERT_EQ(states.size(), 1U);
    // A press reports the modifiers held just before it, so Control here shows that it went down
    // before the key. The mask leaves out other state bits, such as a lock key's.
    EXPECT_EQ(states.front() & (keycodes::x11Control | keycodes::x11Shift), keycodes::x11Control);
    EXPECT_TRUE(pressesOf(other).empty());

    // The modifiers were let go again: a keystroke without them arrives without them.
    EXPECT_TRUE(accessibility.sendKeystroke(4242, 'a', 0));
    ASSERT_TRUE(waitUntil([&] { return !pressesOfKey(target, a).empty(); }));
    EXPECT_EQ(pressesOfKey(target, a).front() & keycodes::x11Control, 0);
}

TEST_F(DesktopWindows, WithAWindowManagerTheKeysWaitUntilItHasActivatedTheWindow) {
    const xcb_window_t other = createWindow(77);
    const xcb_window_t target = createWindow(4242);
    // From here on this client plays the window manager: it is asked to activate windows.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
    // One client at a time may hold this redirect on the root, so it works only on a display
    // without a window manager. It also brings this connection the client messages sent to the
    // root for the manager.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &redirect);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTING_WM_CHECK"),
                        XCB_ATOM_WINDOW, 32, 1, &other);
    client.sync();

    X11Accessibility accessibility(display.name());
    ASSERT_TRUE(accessibility.sendKeystroke(4242, 'v', keycodes::x11Control));
    ASSERT_TRUE(waitUntil([&] {
        pressesOf(target);
        return !activationRequests.empty();
    }));
    EXPECT_EQ(activationRequests.front().window, target);
    EXPECT_EQ(activationRequests.front().type, atom("_NET_ACTIVE_WINDOW"));
    // The first data word is the source of the request: 2 stands for a pager or the user's direct
    // action, 1 for an ordinary application, whose requests a window manager may refuse.
    EXPECT_EQ(activationRequests.front().source, 2U);
    EXPECT_TRUE(pressesOf(target).empty());
    EXPECT_TRUE(pressesOf(other).empty()); // nothing typed into the window in front meanwhile

    // The focus moves before the property announces it. The other way round, keys sent on seeing
    // the property could still land in `other`.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &target);
    client.sync();
    const xcb_keycode_t v = client.keyCode('v');
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& [key, state] : pressesOf(target)) {
            if (key == v) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(pressesOf(other).empty());
}

TEST_F(DesktopWindows, NoWindowOrNoKeyMeansNothingIsSent) {
    createWindow(4242);
    X11Accessibility accessibility(display.name());
    // Both refusals come from the return value itself: no window belongs to process 999, and no
    // key carries the second keysym, though its window exists.
    EXPECT_FALSE(accessibility.sendKeystroke(999, 'v', 0));
    EXPECT_FALSE(accessibility.sendKeystroke(4242, 0x10ffff, 0));
}

TEST_F(DesktopWindows, TrustIsAskedOnTheApplicationsConnectionWhenItHasOne) {
    // The objects below are built without a display name, so DISPLAY has to lead them to the
    // virtual display.
    testsupport::EnvironmentGuard screen("DISPLAY", display.name());
    struct Case {
        const char* name;
        bool provided;
        xcb_connection_t* connection;
        int expectedAsks;
    };
    // In each case trust is expected; what differs is how often the provider is asked. A provider
    // that returns null is asked once and the check still succeeds, so having no application
    // connection is not a failure.
    const std::array cases{
        Case{"no application connection known", false, nullptr, 0},
        Case{"the application has none (another platform)", true, nullptr, 1},
        Case{"the application's connection", true, connection, 1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        int asks = 0;
        // The provider is shared by the whole class and is set before the object is built. The
        // count covers construction and isTrusted together.
        X11Accessibility::setApplicationConnection(testCase.provided
                                                       ? std::function<xcb_connection_t*()>([&] {
                                                             ++asks;
                                                             return testCase.connection;
                                                         })
                                                       : nullptr);
        X11Accessibility accessibility;
        EXPECT_TRUE(accessibility.isTrusted());
        EXPECT_EQ(asks, testCase.expectedAsks);
    }
    // The stored function refers to locals of the loop that are gone by now, so it must not
    // outlive the test.
    X11Accessibility::setApplicationConnection(nullptr);
}

TEST(X11Accessibility, NotTrustedWithoutAServer) {
    // A display number at which no server is expected, so the connection fails and both calls have
    // to answer false.
    X11Accessibility accessibility(QByteArrayLiteral(":65000"));
    EXPECT_FALSE(accessibility.isTrusted());
    EXPECT_FALSE(accessibility.sendKeystroke(1, 'v', 0));
}

namespace {

// Other clients' windows under a real window manager (openbox), which decides what comes
// forward and keeps the stacking order.
class ManagedWindows : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the helpers may dereference
    // `atoms` unchecked.
    void SetUp() override {
        ASSERT_TRUE(display.isRunning());
        ASSERT_TRUE(manager.isRunning());
        connection = client.connection();
        root = client.root();
        atoms = x11windows::Atoms::intern(connection);
        ASSERT_TRUE(atoms);
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }
    // A window that hears its key presses, announced as belonging to `processID` (none for 0),
    // once the window manager manages it. One that does not take the focus is never activated.
    xcb_window_t createWindow(uint32_t processID, bool takesFocus = true) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 10, 10, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        if (processID != 0) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &processID);
        }
        // WM_HINTS: the input hint set, saying whether the window takes the keyboard.
        const std::array<uint32_t, 9> hints{1, takesFocus ? 1U : 0U, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, uint32_t(hints.size()), hints.data());
        xcb_map_window(connection, window);
        client.sync();
        // Openbox may still be setting up when a window first maps: mapping anew asks again.
        const bool managed = waitUntil([&] {
            if (x11windows::clientWindows(connection, root, *atoms).contains(window)) {
                return true;
            }
            xcb_unmap_window(connection, window);
            xcb_map_window(connection, window);
            client.sync();
            return false;
        });
        EXPECT_TRUE(managed) << "the window is never managed";
        return window;
    }
    [[nodiscard]] std::optional<xcb_window_t> active() {
        return x11windows::activeWindow(connection, root, *atoms);
    }
    void activate(xcb_window_t window) {
        // Zeroed, so the data words not set below give no timestamp and name no active window of
        // the requestor.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atoms->activeWindow;
        message.data.data32[0] = 2;
        // A window manager selects substructure events on the root, so a message sent there with
        // these masks reaches openbox although it names another window.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        client.sync();
        ASSERT_TRUE(waitUntil([&] { return active() == window; }));
    }
    // The windows that heard a press of `keySym` so far.
    std::vector<xcb_window_t> windowsThatHeard(std::uint32_t keySym) {
        // Drains into `presses`, which is kept for the whole test. A window is listed once for
        // each press it heard, so comparing with a one-element list also rules out a second press.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                presses.push_back({press->event, press->detail});
            }
            std::free(event);
        }
        std::vector<xcb_window_t> found;
        for (const auto& [window, key] : presses) {
            if (key == client.keyCode(keySym)) {
                found.push_back(window);
            }
        }
        return found;
    }
    // Types an unrelated key into whatever has the focus and waits for it: every key sent
    // before it has arrived by then.
    void settle(xcb_window_t focused) {
        // Works because the server delivers events to this connection in order. Use it once per
        // window in a test: presses are kept, so an earlier z in the same window would end the
        // wait at once.
        client.type({}, 'z');
        ASSERT_TRUE(waitUntil([&] {
            const auto heard = windowsThatHeard('z');
            return std::find(heard.begin(), heard.end(), focused) != heard.end();
        }));
    }

    testsupport::VirtualDisplay display;
    // The constructor waits for openbox, so the members declared after it are built with the
    // manager already started.
    testsupport::OpenboxWindowManager manager{display.name()};
    testsupport::XTestKeyboard client{display.name()};
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::optional<x11windows::Atoms> atoms;
    std::vector<std::pair<xcb_window_t, xcb_keycode_t>> presses;
    X11Accessibility accessibility{display.name()};
    testsupport::LogCapture log;
};

} // namespace

TEST_F(ManagedWindows, AWindowThatDoesNotComeForwardGetsNoKeysAndNeitherDoesTheOneInFront) {
    const xcb_window_t target = createWindow(4242, false);
    const xcb_window_t user = createWindow(77);
    // Puts a bystander in front: the window that would get Ctrl+W if the keys were sent without
    // regard to what has the focus.
    activate(user);

    // Empty while no answer has come, then true or false. The call returning true and the callback
    // giving false do not conflict: the request was accepted, but the keys were not typed.
    std::optional<bool> typed;
    ASSERT_TRUE(accessibility.sendKeystroke(KeystrokeTarget::ofProcesses({4242}), 'w',
                                            keycodes::x11Control,
                                            [&](bool outcome) { typed = outcome; }));
    ASSERT_TRUE(waitUntil([&] { return typed.has_value(); }));
    EXPECT_FALSE(*typed);
    // The absence of a w can be checked only once the z has arrived, as a stray w would have come
    // before it.
    settle(user);
    EXPECT_TRUE(windowsThatHeard('w').empty()) << "Ctrl+W reached a window";
    EXPECT_EQ(active(), user);
    EXPECT_EQ(
        log.count(QStringLiteral("pencere öne gelmedi; tuş gönderilmedi: 0x%1").arg(target, 0, 16)),
        1);
}

TEST_F(ManagedWindows, TheKeysGoToTheApplicationsActiveWindowElseItsTopmost) {
    // A busy machine may keep the window manager from answering within the usual wait.
    X11Accessibility patient(display.name(), nullptr, std::chrono::seconds(10));
    // Process 4242 gets two windows so that its oldest and its topmost are different answers.
    const xcb_window_t older = createWindow(4242);
    const xcb_window_t newer = createWindow(4242);
    const xcb_window_t otherApplication = createWindow(77);
    activate(otherApplication);
    // Each step below passes a letter of its own because windowsThatHeard keeps earlier presses:
    // with one letter for both, the check after the second step would also see the first step's
    // window.
    const auto sendTo = [&](const KeystrokeTarget& target, std::uint32_t keySym) {
        std::optional<bool> typed;
        EXPECT_TRUE(
            patient.sendKeystroke(target, keySym, 0, [&](bool outcome) { typed = outcome; }));
        // Longer than the 10 seconds `patient` may wait, so its own answer comes before this wait
        // gives up.
        EXPECT_TRUE(waitUntil([&] { return typed.has_value(); }, 15000));
        return typed.value_or(false);
    };

    // Not in front: its topmost window, not its oldest, comes forward.
    ASSERT_TRUE(sendTo(KeystrokeTarget::ofProcesses({4242}), 'a'));
    settle(newer);
    EXPECT_EQ(windowsThatHeard('a'), std::vector<xcb_window_t>{newer});

    // The window the user is in, when it is the application's.
    activate(older);
    ASSERT_TRUE(sendTo(KeystrokeTarget::ofProcesses({4242}), 'b'));
    settle(older);
    EXPECT_EQ(windowsThatHeard('b'), std::vector<xcb_window_t>{older});

    // A window named by its id, even one that names no process at all.
    const xcb_window_t anonymous = createWindow(0);
    // A new window may come up with the focus, so another is put in front and the keystroke has to
    // bring `anonymous` forward itself.
    activate(otherApplication);
    ASSERT_TRUE(sendTo(KeystrokeTarget::ofWindow(anonymous), 'c'));
    settle(anonymous);
    EXPECT_EQ(windowsThatHeard('c'), std::vector<xcb_window_t>{anonymous});

    // A window that has gone is nothing to type into.
    xcb_destroy_window(connection, anonymous);
    // The destruction has to reach the server before `patient`, on its own connection, looks for
    // the window.
    client.sync();
    EXPECT_FALSE(patient.sendKeystroke(KeystrokeTarget::ofWindow(anonymous), 'd', 0, {}));
}
