#include "TestPeers/GnomeSession.h"

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>

#include <csignal>
#include <functional>
#include <tuple>

#include <unistd.h>

namespace orvel::testsupport {

namespace {

constexpr int shellStartBoundMilliseconds = 60'000;
// It comes up in a few seconds on an idle machine. Beside four copies of the suite, each with
// shells of its own starting at once, it has been seen to take more than 40 s before its XWayland
// answered, the shell working all along (its log going on): the bound is for a shell that hangs,
// and costs nothing when the shell comes up.
constexpr int shellAttemptBoundMilliseconds = 120'000;
constexpr int shellCallBoundMilliseconds = 15'000;
constexpr const char* shellSocketName = "wayland-orvel";
const QString shellProgram = QStringLiteral("/usr/bin/gnome-shell");
const QString sessionManagerProgram = QStringLiteral("/usr/libexec/gnome-session-binary");
const QString remoteDesktopService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString remoteDesktopSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
constexpr quint32 escapeKeysym = 0xff1b;
constexpr quint32 shiftKeysym = 0xffe1;
// Linux's BTN_LEFT.
constexpr int leftButton = 0x110;

// XWayland's display (":<n>") and authority file, from the command line the shell gave it.
std::pair<QByteArray, QString> shellXwaylandDisplay(qint64 shell) {
    for (const qint64 child : childProcesses(shell)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(child));
        if (!commandLine.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.isEmpty() || !arguments.constFirst().endsWith("Xwayland")) {
            continue;
        }
        QByteArray display;
        QString authority;
        for (qsizetype index = 0; index < arguments.size(); ++index) {
            if (arguments.at(index).startsWith(':')) {
                display = arguments.at(index);
            } else if (arguments.at(index) == "-auth" && index + 1 < arguments.size()) {
                authority = QString::fromUtf8(arguments.at(index + 1));
            }
        }
        return {display, authority};
    }
    return {};
}

QString executable(qint64 process) {
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(process));
}

// A fork that runs nothing but the parent's code is not hung: it has a moment to start its
// program. Seconds, on a loaded machine.
constexpr int hungForkMilliseconds = 3000;

void endPeer(QProcess& process) {
    endGently(process, 10'000);
}

} // namespace

GnomeSession::GnomeSession(const QString& busAddress, QSize screen)
    : m_busAddress(busAddress)
    , m_screen(screen)
    , m_connectionName(QStringLiteral("orvel-gnome-session-") +
                       QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(m_connectionName) {
    for (const QString& program : {shellProgram, sessionManagerProgram}) {
        if (!QFile::exists(program)) {
            m_failure = QStringLiteral("no %1 (scripts/setup installs gnome-shell and "
                                       "gnome-session-bin)")
                            .arg(program);
            return;
        }
    }
    for (const char* folder : {"runtime", "home", "config", "cache", "data", "config-dirs",
                               "data/gnome-session/sessions", "data/gnome-shell"}) {
        QDir().mkpath(m_folder.filePath(QString::fromLatin1(folder)));
    }
    // The shell warns once, in a banner over the top centre, that a session without GNOME's
    // display manager cannot lock the screen; this marks the warning as given.
    QFile lockWarning(m_folder.filePath(QStringLiteral("data/gnome-shell/lock-warning-shown")));
    lockWarning.open(QIODevice::WriteOnly);
    lockWarning.close();
    QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_systemBus = std::make_unique<PrivateBus>(PrivateBus::Role::session);
    if (!m_systemBus->isRunning()) {
        m_failure = QStringLiteral("no stand-in system bus");
        return;
    }
    m_connection = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!m_connection.isConnected()) {
        m_failure = QStringLiteral("no session bus at %1").arg(busAddress);
        return;
    }
    m_forkWatch.setInterval(500);
    QObject::connect(&m_forkWatch, &QTimer::timeout, [this] { releaseHungForks(); });
    bool shellUp = false;
    if (startSessionManager()) {
        // Now and then, on a loaded machine, the shell ends within its first second with nothing
        // in its log to say why: one that ended is started once more before the bed gives up.
        for (int attempt = 0; attempt < 2 && !shellUp; ++attempt) {
            shellUp = startShell(screen);
            if (shellUp || m_namespacesRefused || m_shell.state() != QProcess::NotRunning) {
                break;
            }
            endShell();
        }
    }
    m_ready = shellUp && openRemoteDesktop() && leaveOverview();
    if (m_ready) {
        waitForBannersToGo();
    }
}

GnomeSession::~GnomeSession() {
    m_forkWatch.stop();
    QDBusConnection::disconnectFromBus(m_connectionName);
    endShell();
    endPeer(m_sessionManager);
}

void GnomeSession::releaseHungForks() {
    const qint64 shell = m_shell.processId();
    if (shell <= 0 || m_shell.state() != QProcess::Running) {
        m_forks.clear();
        return;
    }
    const QString shellExecutable = executable(shell);
    QHash<qint64, QElapsedTimer> forks;
    for (const qint64 child : childProcesses(shell)) {
        if (processHasEnded(child) || executable(child) != shellExecutable) {
            continue;
        }
        QElapsedTimer seen = m_forks.value(child);
        if (!seen.isValid()) {
            seen.start();
        }
        if (seen.elapsed() < hungForkMilliseconds) {
            forks.insert(child, seen);
            continue;
        }
        qWarning("GNOME Shell's fork %lld hung before it ran its program; ended",
                 static_cast<long long>(child));
        ::kill(pid_t(child), SIGKILL);
    }
    m_forks = std::move(forks);
}

void GnomeSession::endShell() {
    // The shell ends its XWayland as it goes, unless it was killed or hangs; a child it forked
    // and that hangs before running its program (see releaseHungForks) is left behind either way.
    const qint64 shell = m_shell.processId();
    const QList<qint64> children = shell > 0 ? childProcesses(shell) : QList<qint64>();
    endPeer(m_shell);
    for (const qint64 child : children) {
        if (!processHasEnded(child)) {
            ::kill(pid_t(child), SIGKILL);
        }
    }
    m_display.clear();
    m_authority.clear();
}

bool GnomeSession::startSessionManager() {
    // A session with no components: the session manager's own services (inhibitors, the
    // session's presence) and nothing started from the autostart folders.
    QFile session(m_folder.filePath(QStringLiteral("data/gnome-session/sessions/orvel.session")));
    if (!session.open(QIODevice::WriteOnly) ||
        session.write("[GNOME Session]\nName=Orvel\nRequiredComponents=\n") < 0) {
        m_failure = QStringLiteral("cannot write the session's definition");
        return false;
    }
    session.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus->address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                       m_folder.filePath(QStringLiteral("config-dirs")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       m_folder.filePath(QStringLiteral("data")) +
                           QStringLiteral(":/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    // The defaults, never the machine user's settings, and nothing written anywhere.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_sessionManager.setProcessEnvironment(environment);
    m_sessionManager.setStandardOutputFile(m_folder.filePath(QStringLiteral("session.log")));
    m_sessionManager.setStandardErrorFile(m_folder.filePath(QStringLiteral("session.log")));
    endWithThisProcess(m_sessionManager);
    // Without systemd's user manager, the session manager runs the session itself.
    m_sessionManager.start(sessionManagerProgram,
                           {QStringLiteral("--builtin"), QStringLiteral("--session=orvel")});
    const bool up =
        m_sessionManager.waitForStarted(shellStartBoundMilliseconds) &&
        waitUntil(
            [&] {
                return m_sessionManager.state() != QProcess::Running ||
                       m_connection.interface()
                           ->isServiceRegistered(QStringLiteral("org.gnome.SessionManager"))
                           .value();
            },
            shellStartBoundMilliseconds) &&
        m_sessionManager.state() == QProcess::Running;
    if (!up) {
        m_failure = QStringLiteral("GNOME's session manager did not come up: ") +
                    log(QStringLiteral("session.log"));
    }
    return up;
}

bool GnomeSession::startShell(QSize screen) {
    m_failure.clear();
    QProcessEnvironment environment = m_sessionManager.processEnvironment();
    m_shell.setProcessEnvironment(environment);
    m_shell.setStandardOutputFile(m_folder.filePath(QStringLiteral("shell.log")));
    m_shell.setStandardErrorFile(m_folder.filePath(QStringLiteral("shell.log")));
    endWithThisProcess(m_shell);
    // unshare and sh exec into the shell: its process id is the QProcess's. /tmp/.X11-unix is
    // made first in case this machine has none yet (a fresh one without any X server).
    const QString script =
        QStringLiteral("mkdir -p /tmp/.X11-unix && "
                       "mount -t tmpfs -o mode=1777 orvel-x11 /tmp/.X11-unix && "
                       "exec %1 --headless --wayland --virtual-monitor %2x%3 --wayland-display %4")
            .arg(shellProgram)
            .arg(screen.width())
            .arg(screen.height())
            .arg(QString::fromLatin1(shellSocketName));
    m_shell.start(QStringLiteral("unshare"),
                  {QStringLiteral("--mount"), QStringLiteral("--net"),
                   QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                   QStringLiteral("-c"), script});
    if (!m_shell.waitForStarted(shellStartBoundMilliseconds)) {
        m_failure = QStringLiteral("unshare did not start (util-linux)");
        return false;
    }
    m_forkWatch.start();
    QElapsedTimer sinceProbe;
    QString probeSaid;
    bool up = waitUntil(
        [&] {
            if (m_shell.state() != QProcess::Running) {
                return true;
            }
            releaseHungForks();
            if (m_display.isEmpty()) {
                std::tie(m_display, m_authority) = shellXwaylandDisplay(m_shell.processId());
            }
            if (m_display.isEmpty() || !m_connection.interface()
                                            ->isServiceRegistered(QStringLiteral("org.gnome.Shell"))
                                            .value()) {
                return false;
            }
            // Once a tenth of a second: each look is a program of its own, inside the session.
            if (sinceProbe.isValid() && sinceProbe.elapsed() < 100) {
                return false;
            }
            sinceProbe.start();
            QProcess probe;
            QProcessEnvironment probeEnvironment = QProcessEnvironment::systemEnvironment();
            probeEnvironment.insert(QStringLiteral("XAUTHORITY"), m_authority);
            probe.setProcessEnvironment(probeEnvironment);
            probe.setStandardOutputFile(QProcess::nullDevice());
            const QStringList command = launcher();
            probe.start(command.constFirst(),
                        command.mid(1) + QStringList{QStringLiteral("xdpyinfo"),
                                                     QStringLiteral("-display"),
                                                     QString::fromLatin1(m_display)});
            if (!probe.waitForFinished(10'000)) {
                probe.kill();
                probe.waitForFinished(5000);
                probeSaid = QStringLiteral("xdpyinfo did not answer in 10 s");
                return false;
            }
            probeSaid = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
            return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        },
        shellAttemptBoundMilliseconds);
    up = up && m_shell.state() == QProcess::Running;
    if (!up) {
        const QString shellLog = log(QStringLiteral("shell.log"));
        m_namespacesRefused = m_shell.state() == QProcess::NotRunning &&
                              (shellLog.contains(QStringLiteral("unshare failed")) ||
                               shellLog.contains(QStringLiteral("mount:")));
        const bool named = m_connection.interface()
                               ->isServiceRegistered(QStringLiteral("org.gnome.Shell"))
                               .value();
        m_failure =
            QStringLiteral("GNOME Shell did not come up (%1, %2, XWayland %3): ")
                .arg(m_shell.state() == QProcess::Running ? QStringLiteral("running")
                                                          : QStringLiteral("ended"),
                     named ? QStringLiteral("on the bus") : QStringLiteral("not on the bus"),
                     m_display.isEmpty() ? QStringLiteral("not started")
                                         : QString::fromLatin1(m_display)) +
            QStringLiteral("the last look said: ") +
            (probeSaid.isEmpty() ? QStringLiteral("nothing") : probeSaid) + QLatin1Char('\n') +
            shellLog;
    }
    return up;
}

bool GnomeSession::openRemoteDesktop() {
    const QDBusMessage created = m_connection.call(
        QDBusMessage::createMethodCall(remoteDesktopService,
                                       QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       remoteDesktopService, QStringLiteral("CreateSession")),
        QDBus::Block, shellCallBoundMilliseconds);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        m_failure = QStringLiteral("no remote desktop session: ") + created.errorMessage();
        return false;
    }
    m_remoteDesktop = created.arguments().constFirst().value<QDBusObjectPath>().path();
    if (!remoteInput(QStringLiteral("Start"), {})) {
        m_failure = QStringLiteral("the remote desktop session did not start");
        return false;
    }
    // Where the pointer is is not told; the far corner is where it is sure to be after a move
    // that long, and far from the hot corner at the top left.
    if (!remoteInput(QStringLiteral("NotifyPointerMotionRelative"),
                     {double(4 * m_screen.width()), double(4 * m_screen.height())})) {
        m_failure = QStringLiteral("the remote desktop session moves no pointer");
        return false;
    }
    m_pointer = QPoint(m_screen.width() - 1, m_screen.height() - 1);
    return true;
}

bool GnomeSession::leaveOverview() {
    QElapsedTimer sincePress;
    const bool left = waitUntil(
        [&] {
            if (!overviewShown()) {
                return true;
            }
            // The shell may still be sliding the overview in: a press taken then is lost, so
            // press again now and then until it shows the desktop.
            if (!sincePress.isValid() || sincePress.elapsed() > 1000) {
                sincePress.start();
                pressKey(escapeKeysym);
            }
            return false;
        },
        shellStartBoundMilliseconds);
    if (!left) {
        m_failure = QStringLiteral("the shell stayed in its overview");
    }
    return left;
}

void GnomeSession::waitForBannersToGo() {
    // Run as root, the shell warns of a privileged session in a banner at the top centre, under
    // the top bar, over the plain background it shows there (no wallpaper loads). The banner
    // leaves four seconds after it came, or two after the user's next input when nobody was
    // using the session then: wait for it to come and go, with a key press now and then. Not a
    // failure if it stays: the tests' pictures show it.
    if (::getuid() != 0) {
        return;
    }
    const QRect bannerArea(m_screen.width() / 2 - 300, 40, 600, 120);
    const auto bannerShown = [&] {
        const QImage picture = screenshot();
        if (picture.isNull() || !picture.rect().contains(bannerArea)) {
            return false;
        }
        const QRgb background = picture.pixel(bannerArea.left() - 100, bannerArea.center().y());
        for (int y = bannerArea.top(); y <= bannerArea.bottom(); y += 4) {
            for (int x = bannerArea.left(); x <= bannerArea.right(); x += 4) {
                if (picture.pixel(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    };
    QElapsedTimer sinceLook;
    const auto nowAndThen = [&](const std::function<bool()>& look) {
        return [&sinceLook, look, this] {
            if (sinceLook.isValid() && sinceLook.elapsed() < 250) {
                return false;
            }
            sinceLook.start();
            pressKey(shiftKeysym);
            return look();
        };
    };
    if (waitUntil(nowAndThen(bannerShown), 10'000)) {
        waitUntil(nowAndThen([&] { return !bannerShown(); }), 30'000);
    }
}

bool GnomeSession::remoteInput(const QString& method, const QVariantList& arguments) const {
    if (m_remoteDesktop.isEmpty()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(remoteDesktopService, m_remoteDesktop,
                                                       remoteDesktopSession, method);
    call.setArguments(arguments);
    return m_connection.call(call, QDBus::Block, shellCallBoundMilliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

bool GnomeSession::pressKey(quint32 keysym) {
    return remoteInput(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) &&
           remoteInput(QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
}

bool GnomeSession::movePointer(QPoint at) {
    const QPoint step = at - m_pointer;
    if (!remoteInput(QStringLiteral("NotifyPointerMotionRelative"),
                     {double(step.x()), double(step.y())})) {
        return false;
    }
    m_pointer = at;
    return true;
}

bool GnomeSession::click(QPoint at) {
    return movePointer(at) &&
           remoteInput(QStringLiteral("NotifyPointerButton"), {leftButton, true}) &&
           remoteInput(QStringLiteral("NotifyPointerButton"), {leftButton, false});
}

bool GnomeSession::overviewShown() const {
    const QDBusMessage reply = m_connection.call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive"),
        QDBus::Block, shellCallBoundMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QList<std::pair<QString, QString>> GnomeSession::environment() const {
    return {{QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(shellSocketName)},
            {QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime"))},
            {QStringLiteral("DISPLAY"), QString::fromLatin1(m_display)},
            {QStringLiteral("XAUTHORITY"), m_authority},
            {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
            {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")}};
}

QStringList GnomeSession::launcher() const {
    return {
        QStringLiteral("nsenter"), QStringLiteral("--target"), QString::number(m_shell.processId()),
        QStringLiteral("--mount"), QStringLiteral("--net"),    QStringLiteral("--")};
}

QImage GnomeSession::screenshot() const {
    if (m_shell.state() != QProcess::Running || m_display.isEmpty()) {
        return {};
    }
    // The shell gives pictures only to the clients it trusts, known by a name they own.
    if (!m_connection.interface()
             ->registerService(QStringLiteral("org.gnome.Screenshot"),
                               QDBusConnectionInterface::ReplaceExistingService,
                               QDBusConnectionInterface::AllowReplacement)
             .isValid()) {
        return {};
    }
    const QString path =
        m_folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".png"));
    const QDBusMessage reply = m_connection.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                       QStringLiteral("/org/gnome/Shell/Screenshot"),
                                       QStringLiteral("org.gnome.Shell.Screenshot"),
                                       QStringLiteral("Screenshot"))
            << false << false << path,
        QDBus::Block, shellCallBoundMilliseconds);
    QImage image;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool()) {
        image.load(path);
    }
    QFile::remove(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QString GnomeSession::log(const QString& name) const {
    QFile file(m_folder.filePath(name));
    file.open(QIODevice::ReadOnly);
    // The end tells why; the start is the usual chatter of a desktop without its services.
    return QString::fromUtf8(file.readAll().right(4000));
}

} // namespace orvel::testsupport
