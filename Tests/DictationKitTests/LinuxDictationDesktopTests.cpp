/*
 * Runs LinuxDictationDesktop against a virtual X display to check which window it takes as the one
 * in front. X11Desk plays the window manager over a connection of its own: it creates windows that
 * carry a process ID and names one of them active on the root window. The desktop object looks at
 * the same display, so each change must have reached the server before the next question is asked.
 */
#include "DictationKit/LinuxDictationDesktop.h"

#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "TestSupport/VirtualDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace orvel;

namespace {

// Windows on a display of the test's own, made active through the root's hint as a window manager
// would, each claiming a process.
class X11Desk {
public:
    // The display must be up by now, because the root window is read from the connection's setup
    // at once; the test asserts isRunning() first.
    explicit X11Desk(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~X11Desk() { xcb_disconnect(m_connection); }
    X11Desk(const X11Desk&) = delete;
    X11Desk& operator=(const X11Desk&) = delete;

    // The window is created but not mapped: what matters to the test is the process ID property,
    // not that anything is visible.
    xcb_window_t window(quint32 processID) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processID);
        sync();
        return window;
    }
    void activate(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }

private:
    xcb_atom_t atom(const char* name) {
        // Passing 0 for only_if_exists makes the server create an atom it does not know yet, so
        // this also works on a fresh display without a window manager.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }
    // Waiting for a reply flushes the queued requests and shows that the server has handled them.
    // Without this the desktop's query could arrive ahead of the property change. The reply is the
    // caller's to free.
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

// The window a dictation's text goes to is the one the user is in, never one of this program's
// own (the notch has the keyboard while its tile is clicked).
TEST(LinuxDictationDesktop, TheWindowInFrontIsAnotherProgramsOnly) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    X11Desk desk(display.name());
    InProcessAccessibility accessibility;
    InProcessRunningApplications applications;
    LinuxDictationDesktop desktop(accessibility, applications, display.name());

    EXPECT_TRUE(desktop.isMicrophoneAllowed()) << "the desktop has no per-application grant";
    EXPECT_EQ(desktop.frontmostWindow(), std::nullopt) << "no window is active yet";

    // Process 1 stands for another program. The second window claims the test's own process, so
    // making it active must give no window at all.
    const xcb_window_t editor = desk.window(1);
    const xcb_window_t notch = desk.window(quint32(QCoreApplication::applicationPid()));
    desk.activate(editor);
    EXPECT_EQ(desktop.frontmostWindow(), std::optional<quint64>(editor));
    desk.activate(notch);
    EXPECT_EQ(desktop.frontmostWindow(), std::nullopt);

    // Where the display cannot be reached, both answers are expected to be empty.
    LinuxDictationDesktop nowhere(accessibility, applications, ":65000");
    EXPECT_EQ(nowhere.frontmostWindow(), std::nullopt);
    EXPECT_EQ(nowhere.frontmostBundleIdentifier(), std::nullopt);
}

} // namespace
