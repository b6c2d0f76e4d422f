#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <poll.h>

using namespace orvel;

namespace {

constexpr int boundMilliseconds = 10000;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A window manager (openbox) on the display, killed by its process id when the object goes.
class WindowManager final {
public:
    explicit WindowManager(const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(boundMilliseconds)) {
            return;
        }
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Up once it has announced itself and published its client list.
        m_running = testsupport::waitUntil(
            [&] {
                bool found = true;
                for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
                    xcb_get_property_reply_t* reply = xcb_get_property_reply(
                        connection,
                        xcb_get_property(connection, 0, root, atomNamed(connection, name),
                                         XCB_ATOM_WINDOW, 0, 1),
                        nullptr);
                    found = found && reply != nullptr && reply->type == XCB_ATOM_WINDOW;
                    std::free(reply);
                }
                return found && m_process.state() == QProcess::Running;
            },
            boundMilliseconds);
        xcb_disconnect(connection);
    }
    ~WindowManager() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(boundMilliseconds);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// A window manager of the test's own that can fall behind: while it lags it keeps the requests
// to move and size windows and carries them out, in their order, only when told to. It maps
// windows at once and frames none, so the windows it configures hear of it from the server.
class LaggingWindowManager final {
public:
    explicit LaggingWindowManager(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, &mask));
        m_running = error == nullptr;
        std::free(error);
        if (m_running) {
            m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
        }
    }
    ~LaggingWindowManager() {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
        xcb_disconnect(m_connection);
    }
    LaggingWindowManager(const LaggingWindowManager&) = delete;
    LaggingWindowManager& operator=(const LaggingWindowManager&) = delete;

    [[nodiscard]] bool isRunning() const { return m_running; }
    // From now on the requests are kept.
    void lag() {
        const std::scoped_lock lock(m_mutex);
        m_lagging = true;
    }
    // The sizes the kept requests ask for (empty where one asks for none).
    [[nodiscard]] QList<QSize> keptSizes() {
        const std::scoped_lock lock(m_mutex);
        QList<QSize> sizes;
        for (const xcb_configure_request_event_t& request : m_kept) {
            constexpr uint16_t sized = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            sizes.append((request.value_mask & sized) == sized
                             ? QSize(request.width, request.height)
                             : QSize());
        }
        return sizes;
    }
    // Carries out the first `count` kept requests.
    void catchUp(qsizetype count) {
        const std::scoped_lock lock(m_mutex);
        for (; count > 0 && !m_kept.isEmpty(); --count) {
            configure(m_kept.takeFirst());
        }
        xcb_flush(m_connection);
    }

private:
    void run(const std::stop_token& stop) {
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!stop.stop_requested() && xcb_connection_has_error(m_connection) == 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                handle(event);
                std::free(event);
            }
            xcb_flush(m_connection);
            poll(&socket, 1, 20);
        }
    }
    void handle(const xcb_generic_event_t* event) {
        const std::scoped_lock lock(m_mutex);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            xcb_map_window(m_connection,
                           reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            if (m_lagging) {
                m_kept.append(*request);
            } else {
                configure(*request);
            }
            break;
        }
        default:
            break;
        }
    }
    // Does what the request asks, its values in the order of their bits.
    void configure(const xcb_configure_request_event_t& request) {
        std::vector<uint32_t> values;
        const auto add = [&](uint16_t bit, int64_t value) {
            if ((request.value_mask & bit) != 0) {
                values.push_back(static_cast<uint32_t>(value));
            }
        };
        add(XCB_CONFIG_WINDOW_X, request.x);
        add(XCB_CONFIG_WINDOW_Y, request.y);
        add(XCB_CONFIG_WINDOW_WIDTH, request.width);
        add(XCB_CONFIG_WINDOW_HEIGHT, request.height);
        add(XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width);
        add(XCB_CONFIG_WINDOW_SIBLING, request.sibling);
        add(XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode);
        xcb_configure_window(m_connection, request.window, request.value_mask, values.data());
    }

    xcb_connection_t* m_connection;
    bool m_running = false;
    std::mutex m_mutex;
    bool m_lagging = false;
    QList<xcb_configure_request_event_t> m_kept;
    std::jthread m_thread;
};

// Another application's window covering the screen beneath the notch: it records the button
// presses it receives. The connection also moves the pointer and clicks, through XTEST.
class DesktopClient final {
public:
    explicit DesktopClient(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        // A light desktop, so anything the notch panel draws black stands out.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    }
    ~DesktopClient() { xcb_disconnect(m_connection); }
    DesktopClient(const DesktopClient&) = delete;
    DesktopClient& operator=(const DesktopClient&) = delete;

    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }
    // Maps the window and waits until it is up. A window manager that is still settling in may
    // drop a request: the map is asked again every half second.
    bool show() {
        QElapsedTimer sinceRequest;
        return testsupport::waitUntil(
            [&] {
                if (isViewable()) {
                    return true;
                }
                if (!sinceRequest.isValid() || sinceRequest.hasExpired(500)) {
                    xcb_map_window(m_connection, m_window);
                    sync();
                    sinceRequest.start();
                }
                return false;
            },
            boundMilliseconds);
    }
    [[nodiscard]] bool isViewable() {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    void moveTo(int x, int y) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        sync();
    }
    void click(int x, int y) {
        moveTo(x, y);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }
    // The presses that reached the covering window so far.
    int presses() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                ++m_presses;
            }
            std::free(event);
        }
        return m_presses;
    }

    QStringList atomList(xcb_window_t window, const char* property) {
        QStringList names;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atomNamed(m_connection, property),
                             XCB_ATOM_ATOM, 0, 64),
            nullptr);
        if (reply != nullptr) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int index = 0; index < xcb_get_property_value_length(reply) / 4; ++index) {
                xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(
                    m_connection, xcb_get_atom_name(m_connection, atoms[index]), nullptr);
                if (name != nullptr) {
                    names.append(QString::fromLatin1(xcb_get_atom_name_name(name),
                                                     xcb_get_atom_name_name_length(name)));
                    std::free(name);
                }
            }
            std::free(reply);
        }
        return names;
    }
    std::optional<uint32_t> cardinal(xcb_window_t window, const char* property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atomNamed(m_connection, property),
                             XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::optional<uint32_t> value;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return value;
    }
    // Whether WM_HINTS lets the window manager give the window the input focus.
    bool acceptsInput(xcb_window_t window) {
        xcb_get_property_reply_t* hints = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
            nullptr);
        bool accepts = true;
        if (hints != nullptr && xcb_get_property_value_length(hints) >= 8) {
            const auto* fields = static_cast<const uint32_t*>(xcb_get_property_value(hints));
            // Flag bit 0 (InputHint) says whether the input field is given.
            accepts = (fields[0] & 1U) == 0 || fields[1] != 0;
        }
        std::free(hints);
        return accepts;
    }
    // The window's input region, in its own pixels.
    QRegion inputRegion(xcb_window_t window) {
        QRegion region;
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_INPUT),
            nullptr);
        if (reply != nullptr) {
            const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
            for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply);
                 ++index) {
                region += QRect(rectangles[index].x, rectangles[index].y, rectangles[index].width,
                                rectangles[index].height);
            }
            std::free(reply);
        }
        return region;
    }

    // Where the window's top left corner is on the screen.
    QPoint origin(xcb_window_t window) {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QPoint point = reply != nullptr ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        std::free(reply);
        return point;
    }

    // The window's bounding region's extents, in its own pixels; nullopt while it is not shaped
    // (drawn whole).
    std::optional<QRect> boundingExtents(xcb_window_t window) {
        xcb_shape_query_extents_reply_t* reply = xcb_shape_query_extents_reply(
            m_connection, xcb_shape_query_extents(m_connection, window), nullptr);
        std::optional<QRect> extents;
        if (reply != nullptr && reply->bounding_shaped != 0) {
            extents =
                QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y,
                      reply->bounding_shape_extents_width, reply->bounding_shape_extents_height);
        }
        std::free(reply);
        return extents;
    }
    // What the screen shows, as the X server has it.
    QImage screenshot() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, ~0U),
            nullptr);
        QImage image;
        // A 24-bit screen is sent as 32 bits a pixel, as Qt's RGB32 lays them out.
        if (reply != nullptr && reply->depth == 24 &&
            xcb_get_image_data_length(reply) ==
                4 * screen->width_in_pixels * screen->height_in_pixels) {
            image = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                           screen->height_in_pixels, QImage::Format_RGB32)
                        .copy();
        }
        std::free(reply);
        return image;
    }
    // Paints the root window (the desktop's background) white.
    void lightBackground() {
        const uint32_t white =
            xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->white_pixel;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &white);
        xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
        sync();
    }
    // Stands in for a compositing manager starting (true) or quitting (false): takes or gives
    // up the screen's _NET_WM_CM_S0 selection.
    void setCompositing(bool running) {
        if (m_selectionOwner == XCB_NONE) {
            m_selectionOwner = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_selectionOwner, m_root, -1, -1,
                              1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                              nullptr);
        }
        xcb_set_selection_owner(m_connection, running ? m_selectionOwner : xcb_window_t{XCB_NONE},
                                atomNamed(m_connection, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        sync();
    }

private:
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_selectionOwner = XCB_NONE;
    int m_presses = 0;
};

// The probe program, driven line by line.
class NotchProbe final {
public:
    // `scale` is the interface scale the probe's Qt runs at (QT_SCALE_FACTOR).
    explicit NotchProbe(const QByteArray& display, int scale = 1,
                        const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVEL_NOTCH_X11_PROBE), arguments);
    }
    ~NotchProbe() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(boundMilliseconds)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    NotchProbe(const NotchProbe&) = delete;
    NotchProbe& operator=(const NotchProbe&) = delete;

    // The window id once the panel is mapped; 0 when it never was.
    xcb_window_t waitShown() {
        QString shown;
        testsupport::waitUntil(
            [&] {
                const QStringList found = lines().filter(QStringLiteral("shown "));
                shown = found.isEmpty() ? QString() : found.constFirst();
                return !shown.isEmpty();
            },
            boundMilliseconds);
        return shown.isEmpty() ? 0 : shown.section(QLatin1Char(' '), 1).toUInt();
    }
    // Sends `command` and returns the probe's answer.
    QString ask(const QByteArray& command) {
        const qsizetype before = lines().size();
        m_process.write(command + '\n');
        testsupport::waitUntil([&] { return lines().size() > before; }, boundMilliseconds);
        const QStringList all = lines();
        return all.size() > before ? all.at(before) : QString();
    }
    // Waits until the notch's state (and hovering) reads `expected` ("state 0 hovering 1").
    bool waitForState(const QString& expected) {
        return testsupport::waitUntil([&] { return ask("state").startsWith(expected); },
                                      boundMilliseconds);
    }

private:
    QStringList lines() {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QProcess m_process;
    QString m_output;
};

// The notch on a 640 × 480 X server: a plain screen, so a drawn 190 × 30 pill hangs from the top
// centre of a 640 × 360 panel.
TEST(NotchOnX11, ThePanelFloatsAboveAndTakesThePointerOnlyOnTheNotch) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    WindowManager windowManager(display.name());
    ASSERT_TRUE(windowManager.isRunning());
    DesktopClient desktop(display.name());
    ASSERT_TRUE(desktop.show());

    NotchProbe probe(display.name());
    const xcb_window_t panel = probe.waitShown();
    ASSERT_NE(panel, 0U);

    // A panel of the desktop first (window managers take the first kind they know): not a
    // utility window, which some hide while another application is active.
    const QStringList kinds = desktop.atomList(panel, "_NET_WM_WINDOW_TYPE");
    EXPECT_EQ(kinds.value(0), QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK"))
        << kinds.join(QLatin1Char(' ')).toStdString();
    const QStringList states = desktop.atomList(panel, "_NET_WM_STATE");
    // Sticky is asked for as well; openbox keeps a window on every desktop through
    // _NET_WM_DESKTOP alone and drops the state it does not use.
    for (const char* expected :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_TRUE(states.contains(QString::fromLatin1(expected)))
            << expected << " in " << states.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(desktop.cardinal(panel, "_NET_WM_DESKTOP"), 0xFFFFFFFFU);
    EXPECT_FALSE(desktop.acceptsInput(panel)) << "the calm notch never takes the focus";

    // The input region is the calm pill's outline (with its flare), nothing of the canvas below.
    const QRect calm = desktop.inputRegion(panel).translated(desktop.origin(panel)).boundingRect();
    EXPECT_NEAR(calm.left(), 320 - 95 - 8, 1);
    EXPECT_NEAR(calm.right() + 1, 320 + 95 + 8, 1);
    EXPECT_EQ(calm.top(), 0);
    EXPECT_NEAR(calm.bottom() + 1, 30, 1);

    // A click on the transparent canvas reaches the window below; the notch stays calm.
    desktop.click(40, 200);
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.presses() == 1; }, boundMilliseconds));
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 0 hovering 0")));

    // Hovering the pill shows the handle on the scheduler's time.
    desktop.moveTo(320, 10);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 1")));
    EXPECT_EQ(probe.ask("advance 0.2"), QStringLiteral("advanced"));
    EXPECT_EQ(probe.ask("state"), QStringLiteral("state 0 hovering 1 handle 1"));

    // A click on the pill opens the notch; the input region grows with it.
    desktop.click(320, 10);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 4")));
    EXPECT_EQ(desktop.presses(), 1) << "the click on the notch went to the notch only";
    EXPECT_NEAR(desktop.inputRegion(panel).boundingRect().width(), 560 + 16, 2);
    probe.ask("advance 0.2");
    EXPECT_TRUE(probe.ask("state").endsWith(QStringLiteral("handle 0")));

    // An event hint collapses it and returns to calm after its duration.
    probe.ask("present 3");
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 1")));
    probe.ask("advance 2.9");
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 1")));
    probe.ask("advance 0.1");
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 0")));

    // Only a module's pane takes the keyboard, and only while it is shown.
    EXPECT_EQ(probe.ask("focus"), QStringLiteral("focused"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.acceptsInput(panel); }));
    EXPECT_EQ(probe.ask("clear"), QStringLiteral("cleared"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !desktop.acceptsInput(panel); }));
    // Qt wrote the kind again with the focus flags; the panel's kind is still first.
    EXPECT_EQ(desktop.atomList(panel, "_NET_WM_WINDOW_TYPE").value(0),
              QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK"));
    // A hint of no length takes the notch back to calm.
    probe.ask("present 0");
    probe.ask("advance 0");

    // Away from the notch the hover ends.
    desktop.moveTo(40, 300);
    EXPECT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 0")));
}

// The calm notch holds content, as in the application: the pointer over it, moved by the
// server, shows the handle after its 0.16 s, and the window is cut to the notch and the handle
// hanging below it; away from the notch the handle goes.
TEST(NotchOnX11, HoveringTheCalmNotchOverItsContentShowsTheHandle) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    WindowManager windowManager(display.name());
    ASSERT_TRUE(windowManager.isRunning());
    DesktopClient desktop(display.name());
    ASSERT_TRUE(desktop.show());
    NotchProbe probe(display.name(), 1, {QStringLiteral("content")});
    const xcb_window_t panel = probe.waitShown();
    ASSERT_NE(panel, 0U);
    desktop.moveTo(40, 300);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 0")));

    desktop.moveTo(320, 15);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 1")));
    EXPECT_EQ(probe.ask("advance 0.08"), QStringLiteral("advanced"));
    const QString halfway = probe.ask("state");
    EXPECT_FALSE(halfway.endsWith(QStringLiteral("handle 0"))) << halfway.toStdString();
    EXPECT_FALSE(halfway.endsWith(QStringLiteral("handle 1"))) << halfway.toStdString();
    EXPECT_EQ(probe.ask("advance 0.08"), QStringLiteral("advanced"));
    EXPECT_EQ(probe.ask("state"), QStringLiteral("state 0 hovering 1 handle 1"));
    // Without a compositing manager the window is cut to what is drawn: the handle hangs 30
    // below the 30-high pill.
    std::optional<QRect> drawn;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            drawn = desktop.boundingExtents(panel);
            return drawn && drawn->bottom() + 1 == 30 + 30;
        },
        boundMilliseconds))
        << (drawn ? drawn->bottom() + 1 : -1);

    desktop.moveTo(40, 300);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 0")));
    probe.ask("advance 0.16");
    EXPECT_EQ(probe.ask("state"), QStringLiteral("state 0 hovering 0 handle 0"));
}

// A window manager that falls behind reports a size the panel was placed at after a later one was
// asked for: the notch hovered (the window grows for the handle) and opened at once (it grows to
// the canvas). While the window passes through the earlier size, the panel keeps the input region
// and the cut sent for the size asked for, centred where the notch will be, rather than cut the
// window for the passing size: the window grows under it, and a region centred in the smaller
// window would leave the open notch's right part, its tabs, to the window beneath. A window manager
// that keeps the window at the earlier size is followed after a moment.
TEST(NotchOnX11, AWindowManagerThatFallsBehindLeavesTheNotchWhereItWillBe) {
    struct Case {
        const char* name;
        bool catchesUp;
        // Where the input region is centred in the end.
        int centre;
    };
    for (const Case& each : {Case{"the window manager catches up", true, 320},
                             Case{"it keeps the earlier size", false, 95}}) {
        SCOPED_TRACE(each.name);
        testsupport::VirtualDisplay display;
        ASSERT_TRUE(display.isRunning());
        LaggingWindowManager windowManager(display.name());
        ASSERT_TRUE(windowManager.isRunning());
        DesktopClient desktop(display.name());
        NotchProbe probe(display.name(), 1, {QStringLiteral("content")});
        const xcb_window_t panel = probe.waitShown();
        ASSERT_NE(panel, 0U);

        // Hovered, then opened before the window manager has done anything.
        windowManager.lag();
        desktop.moveTo(320, 15);
        ASSERT_TRUE(probe.waitForState(QStringLiteral("state 0 hovering 1")));
        probe.ask("advance 0.2");
        probe.ask("focus");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return windowManager.keptSizes() == QList<QSize>{QSize(190, 70), QSize(640, 360)};
            },
            boundMilliseconds))
            << windowManager.keptSizes().size();
        ASSERT_EQ(probe.ask("size"), QStringLiteral("size 640 360"));
        // The pointer leaves, so that nothing but the window manager's word moves the panel.
        desktop.moveTo(40, 300);
        ASSERT_TRUE(probe.waitForState(QStringLiteral("state 4 hovering 0")));
        const auto centre = [](const QRect& rect) { return rect.x() + rect.width() / 2; };
        ASSERT_EQ(centre(desktop.inputRegion(panel).boundingRect()), 320);

        // The window manager sizes the window for the hover: the panel hears of the earlier size.
        windowManager.catchUp(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return probe.ask("size") == "size 190 70"; },
                                           boundMilliseconds));
        // A turn of the probe's event loop after the report, for anything it set off.
        probe.ask("state");
        EXPECT_EQ(centre(desktop.inputRegion(panel).boundingRect()), 320)
            << "the input region was made for the passing size";
        const std::optional<QRect> drawn = desktop.boundingExtents(panel);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(centre(*drawn), 320) << "the window was cut for the passing size";

        if (each.catchesUp) {
            windowManager.catchUp(1);
            ASSERT_TRUE(testsupport::waitUntil([&] { return probe.ask("size") == "size 640 360"; },
                                               boundMilliseconds));
            probe.ask("state");
            EXPECT_EQ(desktop.origin(panel), QPoint(0, 0));
        }
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return centre(desktop.inputRegion(panel).boundingRect()) == each.centre; },
            boundMilliseconds))
            << centre(desktop.inputRegion(panel).boundingRect());
    }
}

// At twice the scale the server counts twice the pixels: the input region is the same outline in
// device pixels. The 640-pixel screen is 320 points wide, so the smallest expanded notch and its
// margins make a 400-point canvas that reaches past both edges.
TEST(NotchOnX11, TheInputRegionIsInDevicePixels) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    DesktopClient desktop(display.name());
    NotchProbe probe(display.name(), 2);
    const xcb_window_t panel = probe.waitShown();
    ASSERT_NE(panel, 0U);
    // The window resting calm is the pill, no wider: the region, the pill with its flare, is 206
    // points wide and reaches the flare's 8 points past the window's left edge.
    const QRect calm = desktop.inputRegion(panel).boundingRect();
    EXPECT_NEAR(calm.left(), 2 * -8, 2);
    EXPECT_NEAR(calm.right() + 1, 2 * (-8 + 95 + 95 + 16), 2);
    EXPECT_EQ(calm.top(), 0);
    EXPECT_NEAR(calm.bottom() + 1, 2 * 30, 2);
    // So is the drawn notch the window is cut to without a compositing manager.
    std::optional<QRect> drawn;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            drawn = desktop.boundingExtents(panel);
            return drawn.has_value();
        },
        boundMilliseconds));
    ASSERT_TRUE(drawn.has_value());
    EXPECT_NEAR(drawn->left(), 0, 2);
    EXPECT_NEAR(drawn->width(), 2 * 190, 2);
    EXPECT_EQ(drawn->top(), 0);
    EXPECT_NEAR(drawn->height(), 2 * 30, 2);
}

// The dark pixels of the screen's top `rows` rows, and the rectangle they span.
struct DarkPixels {
    int count = 0;
    QRect bounds;
};

DarkPixels darkPixels(const QImage& image, int rows) {
    DarkPixels dark;
    for (int y = 0; y < std::min(rows, image.height()); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) {
                ++dark.count;
                dark.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return dark;
}

// Without a compositing manager the panel's transparent canvas would be drawn black over the
// windows beneath: the window is cut to the notch as drawn, frame by frame, and drawn whole again
// while a compositing manager runs. The 640 × 480 screen is a light, empty desktop (no window
// frame of the window manager's in the picture); the calm pill is 190 × 30 with a flare of at
// most 8 on each side of its top edge.
TEST(NotchOnX11, WithoutACompositorOnlyTheNotchIsDrawn) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    WindowManager windowManager(display.name());
    ASSERT_TRUE(windowManager.isRunning());
    DesktopClient desktop(display.name());
    desktop.lightBackground();
    NotchProbe probe(display.name());
    const xcb_window_t panel = probe.waitShown();
    ASSERT_NE(panel, 0U);
    desktop.moveTo(40, 300);

    const int calmArea = (190 + 2 * 8) * 30;
    DarkPixels calm;
    QImage calmShot;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            calmShot = desktop.screenshot();
            calm = darkPixels(calmShot, 400);
            return calm.count > 0 && calm.count <= calmArea;
        },
        boundMilliseconds))
        << calm.count << " dark pixels in the top 400 rows, the notch has at most " << calmArea;
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/notch-renders");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(calmShot.save(folder + QStringLiteral("/x11-calm-without-compositor.png")));
    // The notch itself is drawn, at the top centre, and nothing else is dark.
    EXPECT_GE(calm.count, 190 * 30 * 9 / 10);
    EXPECT_NEAR(calm.bounds.left(), 320 - 95 - 8, 8);
    EXPECT_NEAR(calm.bounds.right() + 1, 320 + 95 + 8, 8);
    EXPECT_EQ(calm.bounds.top(), 0);
    EXPECT_NEAR(calm.bounds.bottom() + 1, 30, 1);

    // Opened, the window takes the expanded notch's outline at once: cut to what is drawn, it
    // takes the pointer only there, and a click where the content will be must not go to the
    // window beneath while the notch would still be growing.
    const std::optional<QRect> calmShape = desktop.boundingExtents(panel);
    ASSERT_TRUE(calmShape.has_value());
    desktop.click(320, 10);
    ASSERT_TRUE(probe.waitForState(QStringLiteral("state 4")));
    // The scheduler stands still between steps: the frame drawn after 0.08 s stays.
    probe.ask("advance 0.08");
    std::optional<QRect> opening;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            opening = desktop.boundingExtents(panel);
            return opening && std::abs(opening->width() - 560) <= 2 * 8;
        },
        boundMilliseconds))
        << "0.08 s after the click the window is " << (opening ? opening->width() : 0)
        << " wide, not the expanded notch's 560";
    probe.ask("advance 0.3");
    // Read once it has stopped changing: the shape of the frame drawn 0.08 s in may still be
    // what the server has for a moment.
    std::optional<QRect> expanded;
    QElapsedTimer sinceChange;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const std::optional<QRect> now = desktop.boundingExtents(panel);
            if (now != expanded || !sinceChange.isValid()) {
                expanded = now;
                sinceChange.start();
            }
            return expanded && std::abs(expanded->width() - 560) <= 2 * 8 &&
                   sinceChange.elapsed() >= 300;
        },
        boundMilliseconds));
    ASSERT_TRUE(expanded.has_value());
    EXPECT_GT(expanded->height(), 100);
    desktop.moveTo(40, 420);
    const int expandedArea = expanded->width() * expanded->height() + 100 * 40;
    DarkPixels open;
    QImage openShot;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            openShot = desktop.screenshot();
            open = darkPixels(openShot, 400);
            return open.count > calmArea && open.count <= expandedArea;
        },
        boundMilliseconds))
        << open.count << " dark pixels with the notch open, at most " << expandedArea;
    EXPECT_TRUE(openShot.save(folder + QStringLiteral("/x11-expanded-without-compositor.png")));

    // A band row grows the expanded notch, and the window's shape with it; without the row the
    // shape is the expanded notch's again.
    probe.ask("bandrow 60");
    probe.ask("advance 0.3");
    std::optional<QRect> grown;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            grown = desktop.boundingExtents(panel);
            return grown && grown->height() == expanded->height() + 60;
        },
        boundMilliseconds))
        << (grown ? grown->height() : -1) << " high, the grown notch is "
        << expanded->height() + 60;
    probe.ask("bandrow 0");
    probe.ask("advance 0.3");
    std::optional<QRect> shrunk;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            shrunk = desktop.boundingExtents(panel);
            return shrunk == expanded;
        },
        boundMilliseconds))
        << "the shape is " << (shrunk ? shrunk->x() : -1) << "," << (shrunk ? shrunk->y() : -1)
        << " " << (shrunk ? shrunk->width() : -1) << "x" << (shrunk ? shrunk->height() : -1)
        << ", the expanded notch's was " << expanded->x() << "," << expanded->y() << " "
        << expanded->width() << "x" << expanded->height();

    // A compositing manager starts: the window is drawn whole again at once, its transparent
    // pixels left to the compositor, and stays whole as the notch changes.
    desktop.setCompositing(true);
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return !desktop.boundingExtents(panel); }, boundMilliseconds))
        << "still cut to the notch under a compositing manager";
    probe.ask("present 3");
    probe.ask("advance 0.3");
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 1")));
    EXPECT_FALSE(desktop.boundingExtents(panel).has_value());

    // It quits: the window is cut to the notch at once, with no change of the notch to wait for.
    desktop.setCompositing(false);
    std::optional<QRect> hint;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            hint = desktop.boundingExtents(panel);
            return hint.has_value();
        },
        boundMilliseconds))
        << "drawn whole without a compositing manager";
    ASSERT_TRUE(hint.has_value());
    EXPECT_GT(hint->width(), calmShape->width());
    EXPECT_LT(hint->height(), expanded->height());

    // Back to calm, the window is cut to the pill again.
    probe.ask("advance 3");
    EXPECT_TRUE(probe.ask("state").startsWith(QStringLiteral("state 0")));
    probe.ask("advance 0.3");
    std::optional<QRect> again;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            again = desktop.boundingExtents(panel);
            return again == calmShape;
        },
        boundMilliseconds));
    // The window manager cuts its frame around the panel once it hears of the new shape.
    int darkAgain = 0;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            darkAgain = darkPixels(desktop.screenshot(), 400).count;
            return darkAgain <= calmArea;
        },
        boundMilliseconds))
        << darkAgain << " dark pixels in the top 400 rows, the notch has at most " << calmArea;
}

} // namespace
