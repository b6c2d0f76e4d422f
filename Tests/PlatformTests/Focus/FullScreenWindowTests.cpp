#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/Focus/X11FullScreenProbe.h"

#include "TestPeers.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvel;

namespace {

// Plays the window manager on a virtual display: creates windows and sets the hints that a
// window manager maintains.
class FakeWindowManager final {
public:
    explicit FakeWindowManager(const QByteArray& display) {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~FakeWindowManager() { xcb_disconnect(m_connection); }

    [[nodiscard]] bool isConnected() const { return m_root != XCB_NONE; }

    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    void setActiveWindow(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }
    void clearActiveWindow() {
        xcb_delete_property(m_connection, m_root, atom("_NET_ACTIVE_WINDOW"));
        sync();
    }
    void setStates(xcb_window_t window, const std::vector<const char*>& names) {
        std::vector<xcb_atom_t> atoms;
        for (const char* name : names) {
            atoms.push_back(atom(name));
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()), atoms.data());
        sync();
    }
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }
    // A round trip: the server has applied everything sent before it returns.
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

} // namespace

TEST(X11FullScreenProbe, ReadsTheFullScreenStateOfTheActiveWindow) {
    testpeers::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    FakeWindowManager manager(display.name());
    ASSERT_TRUE(manager.isConnected());
    X11FullScreenProbe probe(display.name());

    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "no window manager, no active window";

    const xcb_window_t player = manager.createWindow();
    const xcb_window_t editor = manager.createWindow();
    manager.setStates(player, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
    manager.setStates(editor, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});

    manager.setActiveWindow(player);
    EXPECT_TRUE(probe.isFrontmostWindowFullScreen());
    manager.setActiveWindow(editor);
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "maximized is not full screen";
    manager.setStates(editor, {"_NET_WM_STATE_FULLSCREEN"});
    EXPECT_TRUE(probe.isFrontmostWindowFullScreen());

    manager.clearActiveWindow();
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
    manager.setActiveWindow(player);
    manager.destroyWindow(player);
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen()) << "an active window that is gone";
}

TEST(X11FullScreenProbe, WithoutAnXServerTheAnswerIsNo) {
    X11FullScreenProbe probe(QByteArrayLiteral(":4095"));
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
}

TEST(X11FullScreenProbe, AServerThatWentAwayAnswersNo) {
    auto display = std::make_unique<testpeers::VirtualDisplay>();
    ASSERT_TRUE(display->isRunning());
    const QByteArray name = display->name();
    X11FullScreenProbe probe(name);
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
    display.reset();
    EXPECT_FALSE(probe.isFrontmostWindowFullScreen());
}
