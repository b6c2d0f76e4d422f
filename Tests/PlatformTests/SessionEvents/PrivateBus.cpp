/*
 * Starts a private dbus-daemon and the fake services program as child processes, and calls into
 * the latter. The bus must be ready before the services are started on it: its constructor reads
 * the daemon's address from standard output, and that address goes to the helper through its
 * environment. A failed step leaves the object not ready instead of throwing, so callers check
 * isReady() before they use a connection.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcessEnvironment>

#include <atomic>

namespace orvel::testsupport {

namespace {
std::atomic<int> g_connectionCounter{0};

// Asks the process to end and kills it if it is still there after three seconds, so a stuck child
// cannot hold up the test run for long. A process that was never started returns at once.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
} // namespace

PrivateSystemBus::PrivateSystemBus() {
    // --nofork keeps the daemon our own child, so its process id is the QProcess's.
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) {
        return;
    }
    // The address arrives as the daemon's first line. Watching for its exit as well ends the wait
    // early when it could not start up.
    if (!waitUntil([this] {
            return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning;
        })) {
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        return;
    }
    m_environment =
        std::make_unique<EnvironmentGuard>("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    // Qt looks up connections by name, so a second bus under the same name would get the first
    // one's connection.
    m_connectionName = QStringLiteral("orvel-private-system-bus-%1").arg(++g_connectionCounter);
    m_connection = QDBusConnection::connectToBus(m_address, m_connectionName);
}

PrivateSystemBus::~PrivateSystemBus() {
    // The own handle goes first, then Qt's named one, so the connection is released before the
    // daemon is stopped.
    m_connection.reset();
    if (!m_connectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    stop(m_daemon);
}

FakeSystemServices::FakeSystemServices(const PrivateSystemBus& bus)
    : m_bus(bus) {
    if (!bus.isReady()) {
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral(ORVEL_FAKE_SYSTEM_SERVICES));
    // Passes the helper's error output through, so its message about a failed registration shows
    // up in the test log.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        return;
    }
    QDBusConnectionInterface* daemon = bus.connection().interface();
    // Waiting for this one name is enough, because the helper requests it last, after its objects
    // and the timedated name.
    m_ready = waitUntil([&] {
        return m_process.state() == QProcess::Running &&
               daemon->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value();
    });
}

FakeSystemServices::~FakeSystemServices() {
    stop(m_process);
}

bool FakeSystemServices::control(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/control"),
        QStringLiteral("com.qelvoran.OrvelTest.Control"), method);
    call.setArguments(arguments);
    // An error reply, or none within five seconds, gives false.
    return m_bus.connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool FakeSystemServices::setTimezone(const QString& zone) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTimezone"));
    // The slot takes a zone and a bool, so both must be sent for the call to match it.
    call << zone << false;
    return m_bus.connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace orvel::testsupport
