#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Accessibility/X11WindowFrames.h"
#include "Platform/Accessibility/X11Windows.h"

#include "PlatformTests/Accessibility/OpenboxWindowManager.h"
#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// Windows of another client on a virtual display. The test client keeps the root's hints and,
// where a test says so, plays the window manager that hears the requests (Xvfb runs none).
class FrontWindowFrames : public ::testing::Test {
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
    xcb_window_t createWindow(const QRect& geometry) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, int16_t(geometry.x()),
                          int16_t(geometry.y()), uint16_t(geometry.width()),
                          uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection, window);
        client.sync();
        return window;
    }
    void setCardinals(xcb_window_t window, const char* property, xcb_atom_t type,
                      const std::vector<uint32_t>& values) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                            uint32_t(values.size()), values.data());
        client.sync();
    }
    void makeActive(xcb_window_t window) {
        setCardinals(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window});
    }
    // From here on the test client is the window manager.
    void becomeWindowManager() {
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &redirect);
        setCardinals(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {root});
    }
    struct Message {
        xcb_window_t window;
        xcb_atom_t type;
        std::array<uint32_t, 5> data;
        friend bool operator==(const Message&, const Message&) = default;
    };
    // The client messages the window manager heard so far.
    std::vector<Message> messages() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                Message heard{message->window, message->type, {}};
                std::copy_n(message->data.data32, 5, heard.data.begin());
                m_heard.push_back(heard);
            }
            std::free(event);
        }
        return m_heard;
    }

    testsupport::VirtualDisplay display;
    testsupport::XTestKeyboard client{display.name()};
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    X11WindowFrames frames{display.name()};

private:
    std::vector<Message> m_heard;
};

} // namespace

TEST_F(FrontWindowFrames, TheFrontWindowIsTheActiveApplicationWindow) {
    EXPECT_EQ(frames.frontWindow(), std::nullopt) << "nothing is active yet";

    const xcb_window_t editor = createWindow({30, 40, 200, 100});
    makeActive(editor);
    EXPECT_EQ(frames.frontWindow(), WindowFrames::WindowID(editor));

    // The desktop and a panel can be active, but are nothing to move.
    const xcb_window_t desktop = createWindow({0, 0, 640, 480});
    setCardinals(desktop, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                 {atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
    makeActive(desktop);
    EXPECT_EQ(frames.frontWindow(), std::nullopt);
    const xcb_window_t panel = createWindow({0, 0, 640, 30});
    setCardinals(panel, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                 {atom("_NET_WM_WINDOW_TYPE_DOCK"), atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    makeActive(panel);
    EXPECT_EQ(frames.frontWindow(), std::nullopt);

    // An active window that closed meanwhile.
    makeActive(editor);
    xcb_destroy_window(connection, editor);
    client.sync();
    EXPECT_EQ(frames.frontWindow(), std::nullopt);
    EXPECT_EQ(frames.frame(editor), std::nullopt);
}

TEST_F(FrontWindowFrames, AWindowIsOursWhenItsProcessIdIsOurs) {
    const xcb_window_t notch = createWindow({150, 0, 640, 80});
    setCardinals(notch, "_NET_WM_PID", XCB_ATOM_CARDINAL,
                 {uint32_t(QCoreApplication::applicationPid())});
    const xcb_window_t editor = createWindow({30, 40, 200, 100});
    setCardinals(editor, "_NET_WM_PID", XCB_ATOM_CARDINAL,
                 {uint32_t(QCoreApplication::applicationPid() + 1)});
    const xcb_window_t unnamed = createWindow({30, 40, 200, 100});
    EXPECT_TRUE(frames.isOwnWindow(notch));
    EXPECT_FALSE(frames.isOwnWindow(editor));
    EXPECT_FALSE(frames.isOwnWindow(unnamed)) << "a window that names no process is not ours";
    xcb_destroy_window(connection, notch);
    client.sync();
    EXPECT_FALSE(frames.isOwnWindow(notch)) << "gone";
}

TEST_F(FrontWindowFrames, TheFrameIsReadBackWithTheDecorations) {
    const xcb_window_t window = createWindow({30, 40, 200, 100});
    EXPECT_EQ(frames.frame(window), QRect(30, 40, 200, 100));
    // Left, right, top and bottom as the window manager announces them.
    setCardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {2, 3, 24, 4});
    EXPECT_EQ(frames.frame(window), QRect(28, 16, 205, 128));
}

TEST_F(FrontWindowFrames, WithoutAWindowManagerTheWindowIsPlacedDirectly) {
    const xcb_window_t window = createWindow({30, 40, 200, 100});
    frames.requestFrame(window, QRect(0, 25, 320, 455));
    EXPECT_EQ(frames.frame(window), QRect(0, 25, 320, 455));
}

TEST_F(FrontWindowFrames, TheWindowManagerIsAskedToMoveAndResize) {
    const xcb_window_t window = createWindow({30, 40, 200, 100});
    setCardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {2, 2, 24, 2});
    becomeWindowManager();

    frames.requestFrame(window, QRect(0, 25, 320, 455));
    ASSERT_TRUE(waitUntil([&] { return !messages().empty(); }));
    // The client's size is asked for: the decorations come on top of it.
    const Message expected{window,
                           atom("_NET_MOVERESIZE_WINDOW"),
                           {X11WindowFrames::moveResizeFlags, 0, 25, 316, 429}};
    EXPECT_EQ(messages(), std::vector<Message>{expected});
    EXPECT_EQ(X11WindowFrames::moveResizeFlags & 0xff, 1U) << "north-west gravity";
    EXPECT_EQ((X11WindowFrames::moveResizeFlags >> 12) & 0xf, 2U) << "sent as a pager";
    // Nobody carried it out, so the frame read back is the one the window kept.
    EXPECT_EQ(frames.frame(window), QRect(28, 16, 204, 126));
}

TEST_F(FrontWindowFrames, AMaximisedWindowIsUnmaximisedBeforeTheMove) {
    const xcb_window_t window = createWindow({0, 0, 640, 480});
    setCardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM,
                 {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
    becomeWindowManager();

    frames.requestFrame(window, QRect(320, 0, 320, 480));
    ASSERT_TRUE(waitUntil([&] { return messages().size() >= 2; }));
    const std::vector<Message> heard = messages();
    EXPECT_EQ(heard[0].type, atom("_NET_WM_STATE"));
    EXPECT_EQ(heard[0].data[0], 0U) << "remove";
    EXPECT_EQ(heard[0].data[1], atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_EQ(heard[0].data[2], atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_EQ(heard[1].type, atom("_NET_MOVERESIZE_WINDOW"));
}

TEST(X11WindowFrames, NothingWithoutADisplay) {
    X11WindowFrames frames(":9999");
    EXPECT_EQ(frames.frontWindow(), std::nullopt);
    EXPECT_EQ(frames.frame(1), std::nullopt);
    frames.requestFrame(1, QRect(0, 0, 10, 10));
}

namespace {

// A mapped window made the active one by a client of the display.
xcb_window_t activeWindowOn(testsupport::XTestKeyboard& client) {
    xcb_connection_t* connection = client.connection();
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, client.root(), 10, 10, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client.root(),
                        x11windows::internAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                        32, 1, &window);
    client.sync();
    return window;
}

// An X server on a display number of its own choosing, far above the numbers -displayfd hands
// out from 0 upwards to the other suites' servers, so that the number is still free when a
// second server takes it over. Ended with SIGTERM, which removes its lock file and socket: a
// `VirtualDisplay` kills its server, whose socket file then keeps the number from a second one.
class NumberedDisplay final {
public:
    explicit NumberedDisplay(const QByteArray& name) {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QString::fromLatin1(name), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted()) {
            return;
        }
        m_running = waitUntil(
                        [&] {
                            if (m_server.state() != QProcess::Running) {
                                return true;
                            }
                            xcb_connection_t* probe = xcb_connect(name.constData(), nullptr);
                            const bool up = xcb_connection_has_error(probe) == 0;
                            xcb_disconnect(probe);
                            return up;
                        },
                        testsupport::VirtualDisplay::startBoundMilliseconds) &&
                    m_server.state() == QProcess::Running;
    }
    ~NumberedDisplay() {
        m_server.terminate();
        if (!m_server.waitForFinished()) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    NumberedDisplay(const NumberedDisplay&) = delete;
    NumberedDisplay& operator=(const NumberedDisplay&) = delete;

    [[nodiscard]] bool isRunning() const { return m_running; }

    // A number that no server holds now, between 700 and 999.
    static QByteArray freeName() {
        const int first = 700 + int(QCoreApplication::applicationPid() % 200);
        for (int number = first; number < 1000; ++number) {
            if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
                !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                return ":" + QByteArray::number(number);
            }
        }
        return {};
    }

private:
    QProcess m_server;
    bool m_running = false;
};

} // namespace

// The questions share a connection that outlives the server it was made to: the first question
// after the display came back finds it.
TEST(X11WindowFrames, ADisplayThatWentAwayIsFoundAgainWhenItComesBack) {
    const QByteArray name = NumberedDisplay::freeName();
    ASSERT_FALSE(name.isEmpty());
    auto first = std::make_unique<NumberedDisplay>(name);
    if (!first->isRunning()) {
        GTEST_SKIP() << "another server took " << name.constData() << " as this one started";
    }
    X11WindowFrames frames(name);
    {
        testsupport::XTestKeyboard client(name);
        const xcb_window_t window = activeWindowOn(client);
        ASSERT_EQ(frames.frontWindow(), WindowFrames::WindowID(window));
    }
    // Nothing is asked while the display is away: the break is met by the next question.
    first.reset();

    const NumberedDisplay second(name);
    if (!second.isRunning()) {
        GTEST_SKIP() << "another server took " << name.constData() << " before it came back";
    }
    testsupport::XTestKeyboard client(name);
    const xcb_window_t window = activeWindowOn(client);
    EXPECT_EQ(frames.frontWindow(), WindowFrames::WindowID(window));
    EXPECT_FALSE(frames.isOwnWindow(window));
}

TEST(InProcessWindowFrames, RequestsKeepToTheWindowsLimits) {
    InProcessWindowFrames frames;
    frames.setWindow(1, {QRect(0, 0, 100, 100), QSize(200, 50), QSize(300, 300)});
    frames.requestFrame(1, QRect(10, 20, 100, 400));
    EXPECT_EQ(frames.frame(1), QRect(10, 20, 200, 300));
    frames.requestFrame(2, QRect(0, 0, 1, 1));
    EXPECT_EQ(frames.frame(2), std::nullopt);
    EXPECT_EQ(frames.requests().size(), 2);
}

TEST_F(FrontWindowFrames, AWindowManagerCarriesTheMoveOutWithItsDecorations) {
    testsupport::OpenboxWindowManager manager(display.name());
    ASSERT_TRUE(manager.isRunning());
    const xcb_window_t window = createWindow({200, 200, 150, 100});
    // The manager frames the window and announces its decorations. Openbox may still be setting
    // up when it first maps, and then leaves it alone: mapping it anew asks again.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRect> frame = frames.frame(window);
        if (frame && frame->height() > 100) {
            return true;
        }
        xcb_unmap_window(connection, window);
        xcb_map_window(connection, window);
        client.sync();
        return false;
    })) << "the window is never managed";

    const QRect target(0, 0, 320, 240);
    frames.requestFrame(window, target);
    EXPECT_TRUE(waitUntil([&] { return frames.frame(window) == target; }))
        << frames.frame(window).value_or(QRect()).x() << ","
        << frames.frame(window).value_or(QRect()).y() << " "
        << frames.frame(window).value_or(QRect()).width() << "x"
        << frames.frame(window).value_or(QRect()).height();
}

TEST_F(FrontWindowFrames, ARequestSettlesOnceTheWindowManagerHasMovedTheWindow) {
    testsupport::OpenboxWindowManager manager(display.name());
    ASSERT_TRUE(manager.isRunning());
    const xcb_window_t window = createWindow({200, 200, 150, 100});
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRect> frame = frames.frame(window);
        if (frame && frame->height() > 100) {
            return true;
        }
        xcb_unmap_window(connection, window);
        xcb_map_window(connection, window);
        client.sync();
        return false;
    })) << "the window is never managed";

    // Read back the moment the request settles, the frame is the one asked for, not the one
    // from before the move. A busy machine may keep the window manager from answering within
    // the usual wait: this one waits long, and settles on the configuration.
    X11WindowFrames patient(display.name(), std::chrono::seconds(10));
    const QRect target(0, 0, 320, 240);
    std::optional<QRect> readBack;
    patient.requestFrame(window, target,
                         [&] { readBack = patient.frame(window).value_or(QRect()); });
    ASSERT_TRUE(waitUntil([&] { return readBack.has_value(); }, 15000));
    EXPECT_EQ(*readBack, target);
}
