/*
 * Runs a private KWin Wayland compositor as a child process, for a test to start applications in,
 * send input to and take pictures of. The constructor does the whole start: an X server first when
 * the session needs a seat, then KWin, then a wait until its XWayland and its D-Bus name both
 * answer. Later calls depend on the outcome of that start. Input goes to the seat's X server
 * through XTEST, so a session without a seat refuses it. Screenshots come from that same server
 * when there is one, and otherwise from KWin over D-Bus through a pipe.
 */
#include "TestPeers/KWinSession.h"

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>
#include <QVariantMap>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::testsupport {

namespace {

// Bounds two waits one after the other, the start of the process and the readiness of the session,
// so a failing start can take twice this long.
constexpr int startBoundMilliseconds = 30'000;
// A bare name is looked up in XDG_RUNTIME_DIR, so sessions with different runtime folders can
// share it. A client needs both variables to find the socket.
constexpr const char* socketName = "wayland-orvel";
const QString kwinProgram = QStringLiteral("/usr/bin/kwin_wayland");

// The display XWayland serves: the ":<n>" argument of KWin's XWayland child, once it has one.
QByteArray xwaylandDisplay(qint64 compositor) {
    // A command line in /proc has a NUL after each argument: "/usr/bin/Xwayland\0:1\0" splits into
    // the program, ":1" and an empty last piece, and ":1" is returned. The result is empty while
    // no child matches, so the caller can simply ask again.
    for (const qint64 child : childProcesses(compositor)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(child));
        // A child may have ended since it was listed; its folder in /proc is then gone, and the
        // search goes on with the next.
        if (!commandLine.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.isEmpty() || !arguments.constFirst().endsWith("Xwayland")) {
            continue;
        }
        for (const QByteArray& argument : arguments) {
            if (argument.startsWith(':')) {
                return argument;
            }
        }
    }
    return {};
}

bool takesConnections(const QByteArray& display) {
    // xcb_connect returns an object even when it fails, which is why the error is asked for
    // separately and the connection is released in both cases.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

} // namespace

// Blocks until the session is usable or has failed. Each early return leaves its reason in
// m_failure, and m_ready becomes true only at the end of the wait for readiness.
KWinSession::KWinSession(const QString& busAddress, QSize screen, Input input)
    : m_busAddress(busAddress) {
    if (input == Input::seat) {
        // A screen of 1280 by 800 becomes "1280x800x24". seatScreenshot() accepts no depth other
        // than 24, so the two must change together.
        m_seat = std::make_unique<VirtualDisplay>(
            QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        if (!m_seat->isRunning()) {
            m_failure = QStringLiteral("no X server for KWin's seat: ") + m_seat->failure();
            return;
        }
    }
    // The name must stay kwin_wayland: KWin takes its own platform plugin only under that name.
    const QString program = m_folder.filePath(QStringLiteral("bin/kwin_wayland"));
    QDir().mkpath(m_folder.filePath(QStringLiteral("bin")));
    QDir().mkpath(m_folder.filePath(QStringLiteral("runtime")));
    // The runtime folder holds the Wayland socket and has to be accessible to its owner alone, as
    // the XDG rules for such a folder demand.
    QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::exists(kwinProgram) || !QFile::copy(kwinProgram, program)) {
        m_failure =
            QStringLiteral("no %1 to copy (scripts/setup installs kwin-wayland)").arg(kwinProgram);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited values would point KWin at the desktop the tests are started from, or choose
    // another platform plugin for it. Only the seat's branch below puts a DISPLAY back.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder.filePath(QStringLiteral("runtime")));
    // KWin's settings and caches stay in the fixture's folder.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
    // Screenshots for a test that is no Plasma component.
    environment.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // A test's script reports what KWin has through print(), which KWin logs as debug output.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kwin_scripting.debug=true"));
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setStandardOutputFile(logPath());
    m_compositor.setStandardErrorFile(logPath());
    endWithThisProcess(m_compositor);
    // XWayland puts its socket in /tmp/.X11-unix and gives up when the folder is missing, as it
    // is on a fresh machine where no X server has run yet.
    if (::mkdir("/tmp/.X11-unix", 01777) == 0) {
        ::chmod("/tmp/.X11-unix", 01777);
    }
    // The Wayland socket gets its name here, but the X display gets no number: KWin chooses it,
    // and xwaylandDisplay() has to find it afterwards.
    QStringList arguments{QStringLiteral("--xwayland"),    QStringLiteral("--socket"),
                          QString::fromLatin1(socketName), QStringLiteral("--width"),
                          QString::number(screen.width()), QStringLiteral("--height"),
                          QString::number(screen.height())};
    if (m_seat) {
        // KWin's output is a window on that server, and its seat that server's keyboard.
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_seat->name()));
        // Xvfb has no direct rendering for KWin's OpenGL scene: it composes in software.
        environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
        // QProcess took a copy of the environment earlier, so the two values just added reach KWin
        // only by setting it again.
        m_compositor.setProcessEnvironment(environment);
        arguments << QStringLiteral("--x11-display") << QString::fromLatin1(m_seat->name());
    } else {
        arguments.prepend(QStringLiteral("--virtual"));
    }
    m_compositor.start(program, arguments);
    if (!m_compositor.waitForStarted(startBoundMilliseconds)) {
        m_failure = QStringLiteral("kwin_wayland did not start");
        return;
    }
    // Connection names are shared by the whole process, and connecting under a known name gives
    // back the existing connection; a fresh UUID keeps sessions apart. The inner block lets the
    // QDBusConnection object go before the disconnect, since a connection stays open while an
    // object still refers to it.
    const QString connectionName = QUuid::createUuid().toString();
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        const bool up = waitUntil(
            [&] {
                // A compositor that has ended will never become ready: returning true stops the
                // wait at once instead of after the full bound. The state is checked again after
                // the wait to tell this case from success.
                if (m_compositor.state() != QProcess::Running) {
                    return true;
                }
                if (m_display.isEmpty()) {
                    m_display = xwaylandDisplay(m_compositor.processId());
                }
                // The checks run from the earliest sign to the latest: a display number on the
                // command line does not mean that the X server listens yet, and the bus is asked
                // only once it does.
                return !m_display.isEmpty() && takesConnections(m_display) &&
                       bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
            },
            startBoundMilliseconds);
        m_ready = up && m_compositor.state() == QProcess::Running;
    }
    QDBusConnection::disconnectFromBus(connectionName);
    // The failure carries KWin's whole log, because the log file lies in the fixture's own storage
    // while the message can be shown by the test.
    if (!m_ready) {
        QFile log(logPath());
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("KWin did not come up: ") + QString::fromUtf8(log.readAll());
    }
}

KWinSession::~KWinSession() {
    // KWin gets ten seconds to end in order; kill() comes after that because it leaves KWin no
    // chance to clean up. The seat's X server is a member and so is destroyed after this body,
    // which means it outlives the compositor drawing on it.
    if (m_compositor.state() != QProcess::NotRunning) {
        // KWin ends its XWayland as it goes.
        ::kill(pid_t(m_compositor.processId()), SIGTERM);
        if (!m_compositor.waitForFinished(10'000)) {
            m_compositor.kill();
            m_compositor.waitForFinished(5000);
        }
    }
}

// DISPLAY is filled from what the constructor found, so the list is of use only for a session that
// came up.
QList<std::pair<QString, QString>> KWinSession::environment() const {
    return {{QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(socketName)},
            {QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime"))},
            {QStringLiteral("DISPLAY"), QString::fromLatin1(m_display)},
            {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
            {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")}};
}

// Plays one chord: the keys go down in the given order and up in reverse, so Control, Alt, T is
// released as T, Alt, Control. It is all or nothing: if one symbol has no key on the seat's
// keyboard, nothing is sent and the result is false.
bool KWinSession::pressKeys(const QList<std::uint32_t>& keySyms) const {
    if (!m_ready || !m_seat) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(m_seat->name().constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    QList<xcb_keycode_t> codes;
    for (const std::uint32_t keySym : keySyms) {
        // The lookup finds the key that carries a symbol, not the modifiers needed to type it: "a"
        // and "A" share one key, so a caller who wants the capital must list Shift as well. The
        // returned array belongs to the caller and ends with XCB_NO_SYMBOL; its first code is
        // used.
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keySym);
        if (found != nullptr && *found != XCB_NO_SYMBOL) {
            codes.append(*found);
        }
        std::free(found);
    }
    xcb_key_symbols_free(symbols);
    const bool allFound = codes.size() == keySyms.size();
    if (allFound) {
        // The keys go where the pointer is (no window manager on the seat's server): onto
        // KWin's output window, which covers the server's screen.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // This really moves the pointer, to (20, 20), so a position set earlier with movePointer()
        // is lost after a key press.
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, 20, 20, 0);
        for (const xcb_keycode_t code : codes) {
            xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        }
        for (auto code = codes.crbegin(); code != codes.crend(); ++code) {
            xcb_test_fake_input(connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0,
                                0, 0);
        }
        // xcb only queues the requests above; waiting for a reply sends them and lets the server
        // work through them before the disconnect. A true result therefore means that the server
        // has the keys, not that KWin has acted on them.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return allFound;
}

bool KWinSession::movePointer(QPoint at) const {
    return pointerInput(at, false);
}

bool KWinSession::click(QPoint at) const {
    return pointerInput(at, true);
}

// Does the work of movePointer() and click(). The position is in pixels of the seat's screen,
// measured from its root window, and the result says only whether the server could be reached.
bool KWinSession::pointerInput(QPoint at, bool click) const {
    if (!m_ready || !m_seat) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(m_seat->name().constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    if (connected) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Detail 0 makes the motion absolute. It must come before the button events, which carry
        // no position of their own and happen wherever the pointer is.
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            int16_t(at.x()), int16_t(at.y()), 0);
        if (click) {
            xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
            xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        }
        // A round trip: the server has taken the input before the connection closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return connected;
}

namespace {

// The seat's X server's screen, which KWin's output window covers: what the user sees there.
QImage seatScreenshot(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    QImage image;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Reading the root window includes the visible windows on it, and so KWin's output. The
        // plane mask of all ones asks for every bit of each pixel.
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, ~0U),
            nullptr);
        // Format_RGB32 takes four bytes a pixel without padding between rows: 1280 by 800 needs
        // 4,096,000 bytes. A reply with fewer, or of another depth, gives a null image rather than
        // a read past its end.
        if (reply != nullptr && reply->depth == 24 &&
            xcb_get_image_data_length(reply) >=
                int(screen->width_in_pixels) * int(screen->height_in_pixels) * 4) {
            // QImage only refers to the reply's memory, so the deep copy has to be made before the
            // reply is freed below.
            image = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                           screen->height_in_pixels, QImage::Format_RGB32)
                        .copy();
        }
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

} // namespace

// Gives a null image when the session is not up or the capture fails. Both routes deliver
// Format_RGB32, so a test can treat the pixels alike with or without a seat.
QImage KWinSession::screenshot() const {
    if (!m_ready) {
        return {};
    }
    if (m_seat) {
        return seatScreenshot(m_seat->name());
    }
    int ends[2];
    // O_CLOEXEC keeps the pipe out of programs the test starts meanwhile. One that inherited the
    // writing end would hold the pipe open, and the reader would never see its end.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    const QString connectionName = QUuid::createUuid().toString();
    QImage image;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, connectionName);
        // KWin writes the pixels from a thread of its own, perhaps before it answers: read them
        // as they come so that a full pipe never stops it.
        QByteArray pixels;
        // The reader alone touches the pixels until it is joined. It stops at the end of the pipe,
        // which comes when the last copy of the writing end is closed, or at a read error.
        std::thread reader([&pixels, fd = ends[0]] {
            char buffer[65536];
            for (;;) {
                const ssize_t count = ::read(fd, buffer, sizeof buffer);
                if (count <= 0) {
                    break;
                }
                pixels.append(buffer, count);
            }
        });
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
            QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureActiveScreen"));
        // QDBusUnixFileDescriptor duplicates the descriptor, so this function's own writing end
        // can be closed before the call is sent; left open, it would keep the reader waiting for
        // ever.
        call << QVariantMap{} << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
        ::close(ends[1]);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 30'000);
        // The call held a copy of the writing end: with it gone, the end of KWin's writing is
        // the end of the pipe. (A pending call would keep its copy as long as it lives.)
        call = QDBusMessage();
        // After the join the pixels are complete and belong to this thread again, and nobody reads
        // from the descriptor that is closed next.
        reader.join();
        ::close(ends[0]);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // The answer describes the raw bytes from the pipe, which have no header: size, bytes
            // per row and a QImage format number.
            const QVariantMap answer = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            const int width = answer.value(QStringLiteral("width")).toInt();
            const int height = answer.value(QStringLiteral("height")).toInt();
            const int stride = answer.value(QStringLiteral("stride")).toInt();
            const auto format = QImage::Format(answer.value(QStringLiteral("format")).toInt());
            // At 1920 by 1080 with a stride of 7680, at least 8,294,400 bytes must have arrived; a
            // capture cut short leaves the image null. The product is computed in qsizetype so
            // that a large screen does not overflow an int.
            if (width > 0 && height > 0 && pixels.size() >= qsizetype(stride) * height) {
                image = QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height,
                               stride, format)
                            .convertToFormat(QImage::Format_RGB32);
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return image;
}

} // namespace orvel::testsupport
