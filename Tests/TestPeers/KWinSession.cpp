#include "TestPeers/KWinSession.h"

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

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

#include <csignal>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace orvel::testsupport {

namespace {

constexpr int startBoundMilliseconds = 30'000;
constexpr const char* socketName = "wayland-orvel";
const QString kwinProgram = QStringLiteral("/usr/bin/kwin_wayland");

// The display XWayland serves: the ":<n>" argument of KWin's XWayland child, once it has one.
QByteArray xwaylandDisplay(qint64 compositor) {
    for (const qint64 child : childProcesses(compositor)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(child));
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
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

} // namespace

KWinSession::KWinSession(const QString& busAddress, QSize screen)
    : m_busAddress(busAddress) {
    // The name must stay kwin_wayland: KWin takes its own platform plugin only under that name.
    const QString program = m_folder.filePath(QStringLiteral("bin/kwin_wayland"));
    QDir().mkpath(m_folder.filePath(QStringLiteral("bin")));
    QDir().mkpath(m_folder.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::exists(kwinProgram) || !QFile::copy(kwinProgram, program)) {
        m_failure =
            QStringLiteral("no %1 to copy (scripts/setup installs kwin-wayland)").arg(kwinProgram);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setStandardOutputFile(m_folder.filePath(QStringLiteral("kwin.log")));
    m_compositor.setStandardErrorFile(m_folder.filePath(QStringLiteral("kwin.log")));
    endWithThisProcess(m_compositor);
    m_compositor.start(program, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"),
                                 QStringLiteral("--socket"), QString::fromLatin1(socketName),
                                 QStringLiteral("--width"), QString::number(screen.width()),
                                 QStringLiteral("--height"), QString::number(screen.height())});
    if (!m_compositor.waitForStarted(startBoundMilliseconds)) {
        m_failure = QStringLiteral("kwin_wayland did not start");
        return;
    }
    const QString connectionName = QUuid::createUuid().toString();
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        const bool up = waitUntil(
            [&] {
                if (m_compositor.state() != QProcess::Running) {
                    return true;
                }
                if (m_display.isEmpty()) {
                    m_display = xwaylandDisplay(m_compositor.processId());
                }
                return !m_display.isEmpty() && takesConnections(m_display) &&
                       bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
            },
            startBoundMilliseconds);
        m_ready = up && m_compositor.state() == QProcess::Running;
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!m_ready) {
        QFile log(m_folder.filePath(QStringLiteral("kwin.log")));
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("KWin did not come up: ") + QString::fromUtf8(log.readAll());
    }
}

KWinSession::~KWinSession() {
    if (m_compositor.state() != QProcess::NotRunning) {
        // KWin ends its XWayland as it goes.
        ::kill(pid_t(m_compositor.processId()), SIGTERM);
        if (!m_compositor.waitForFinished(10'000)) {
            m_compositor.kill();
            m_compositor.waitForFinished(5000);
        }
    }
}

QList<std::pair<QString, QString>> KWinSession::environment() const {
    return {{QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(socketName)},
            {QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime"))},
            {QStringLiteral("DISPLAY"), QString::fromLatin1(m_display)},
            {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
            {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")}};
}

QImage KWinSession::screenshot() const {
    if (!m_ready) {
        return {};
    }
    int ends[2];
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
        call << QVariantMap{} << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
        ::close(ends[1]);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 30'000);
        // The call held a copy of the writing end: with it gone, the end of KWin's writing is
        // the end of the pipe. (A pending call would keep its copy as long as it lives.)
        call = QDBusMessage();
        reader.join();
        ::close(ends[0]);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariantMap answer = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            const int width = answer.value(QStringLiteral("width")).toInt();
            const int height = answer.value(QStringLiteral("height")).toInt();
            const int stride = answer.value(QStringLiteral("stride")).toInt();
            const auto format = QImage::Format(answer.value(QStringLiteral("format")).toInt());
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
