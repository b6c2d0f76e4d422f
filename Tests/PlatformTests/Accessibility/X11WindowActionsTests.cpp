#include "Platform/Accessibility/WindowActions.h"
#include "Platform/Accessibility/X11WindowActions.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// Windows of other processes on a virtual display; the test client keeps the window manager's
// hints and, where a test says so, plays the window manager that hears the requests.
class WindowRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isRunning());
        connection = client.connection();
        root = client.root();
    }

    // The atom is created if the server does not know the name yet (only-if-exists is 0). A failed
    // reply gives XCB_NONE.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }
    xcb_window_t createWindow(uint32_t processID) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processID);
        xcb_map_window(connection, window);
        windows.push_back(window);
        // The whole list is replaced each time, oldest window first. The activation test relies on
        // that order: it expects the second window to be activated before the first, and the first
        // to be closed before the second.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, uint32_t(windows.size()), windows.data());
        // xcb queues requests on the client side, and the code under test is given only the
        // display's name, so the windows must have reached the server before it looks.
        client.sync();
        return window;
    }
    // From here on the test client is the window manager.
    void becomeWindowManager() {
        // X lets only one client at a time select this mask on the root, so this fails if another
        // window manager runs on the display.
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &redirect);
        // The root names itself as the check window, so following the property from the root leads
        // to a window that carries the same property.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root,
                            atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &root);
        client.sync();
    }
    struct Request {
        xcb_window_t window;
        xcb_atom_t type;
        friend bool operator==(const Request&, const Request&) = default;
    };
    // The client messages the window manager heard so far.
    std::vector<Request> requests() {
        // Polling never blocks, and what it finds is added to `heard`. Repeated calls from a wait
        // therefore lose nothing, and each returns the full history of the test.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client, as these messages are: 161 & 0x7f
            // is 33, the client message type.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                heard.push_back({message->window, message->type});
            }
            std::free(event);
        }
        return heard;
    }
    xcb_window_t focus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t window = reply != nullptr ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }

    // The display comes before the client, whose initializer needs its name; destruction runs in
    // reverse, so the client goes first.
    testsupport::VirtualDisplay display;
    testsupport::XTestKeyboard client{display.name()};
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::vector<xcb_window_t> windows;
    std::vector<Request> heard;
};

} // namespace

TEST_F(WindowRequests, TheWindowManagerIsAskedToActivateAndToCloseEveryWindowOfTheProcess) {
    const xcb_window_t first = createWindow(4242);
    // A window of another process, which must receive neither request.
    createWindow(77);
    const xcb_window_t second = createWindow(4242);
    becomeWindowManager();
    X11WindowActions actions(display.name());

    // An unknown process must not cause messages either: the exact comparison below would show
    // them.
    EXPECT_FALSE(actions.activate(999));
    EXPECT_EQ(actions.closeWindows(999), 0);
    ASSERT_TRUE(actions.activate(4242));
    // The first window last, so that it ends up in front.
    const std::vector<Request> activation{{second, atom("_NET_ACTIVE_WINDOW")},
                                          {first, atom("_NET_ACTIVE_WINDOW")}};
    ASSERT_TRUE(waitUntil([&] { return requests().size() >= 2; }));
    EXPECT_EQ(requests(), activation);

    EXPECT_EQ(actions.closeWindows(4242), 2);
    // The history still holds the two activations, so the close requests are entries 2 and 3.
    ASSERT_TRUE(waitUntil([&] { return requests().size() >= 4; })) << requests().size();
    const std::vector<Request> all = requests();
    EXPECT_EQ(all[2], (Request{first, atom("_NET_CLOSE_WINDOW")}));
    EXPECT_EQ(all[3], (Request{second, atom("_NET_CLOSE_WINDOW")}));
}

TEST_F(WindowRequests, WithoutAWindowManagerTheWindowIsFocusedDirectly) {
    createWindow(77);
    const xcb_window_t target = createWindow(4242);
    X11WindowActions actions(display.name());
    ASSERT_TRUE(actions.activate(4242));
    // X accepts the focus only on a viewable window, which createWindow ensures by mapping it.
    EXPECT_TRUE(waitUntil([&] { return focus() == target; }));
}

TEST(X11WindowActions, NothingWithoutADisplay) {
    // Construction has to succeed without a server; only the calls report that nothing was done.
    X11WindowActions actions(":9999");
    EXPECT_FALSE(actions.activate(1));
    EXPECT_EQ(actions.closeWindows(1), 0);
}

TEST(InProcessWindowActions, RecordsOnlyProcessesWithWindows) {
    InProcessWindowActions actions;
    actions.setWindowCount(10, 2);
    EXPECT_TRUE(actions.activate(10));
    EXPECT_FALSE(actions.activate(11));
    EXPECT_EQ(actions.closeWindows(10), 2);
    EXPECT_EQ(actions.closeWindows(11), 0);
    // Process 11 was asked for as well, but has no windows and so leaves no record.
    EXPECT_EQ(actions.activated(), QList<qint64>{10});
    EXPECT_EQ(actions.closed(), QList<qint64>{10});
}
