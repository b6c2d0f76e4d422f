#include "TestPeers.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QUuid>

namespace orvel::testpeers {

namespace {
// Limits each wait separately, so a constructor may spend 10000 ms on the start and another 10000
// ms on the first line.
constexpr int startBoundMilliseconds = 10000;

// Reads lines from `process` until one equals `wanted` or the bound passes. Blocks on the pipe,
// which is what a fixture setting up a peer process should do.
QByteArray readLineUntil(QProcess& process, const std::function<bool(const QByteArray&)>& wanted) {
    QDeadlineTimer deadline(startBoundMilliseconds);
    while (!deadline.hasExpired()) {
        // Buffered lines are drained before the state is checked, so a line written just before
        // the process exited still counts. Lines that don't match are discarded.
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (wanted(line)) {
                return line;
            }
        }
        if (process.state() == QProcess::NotRunning ||
            !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    return {};
}
} // namespace

// QtDBus keeps connections by name for the whole process, so a fresh UUID keeps two fixtures in
// one test apart. Until connectToBus() succeeds, m_connection is a disconnected placeholder.
PrivateBus::PrivateBus()
    : m_connectionName(QStringLiteral("orvel-test-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(m_connectionName) {
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon stays our direct child, so killing m_daemon ends the bus itself.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(startBoundMilliseconds)) {
        return;
    }
    m_address = QString::fromUtf8(
        readLineUntil(m_daemon, [](const QByteArray& line) { return !line.isEmpty(); }));
    if (!m_address.isEmpty()) {
        m_connection = QDBusConnection::connectToBus(m_address, m_connectionName);
    }
}

PrivateBus::~PrivateBus() {
    // Drops the fixture's own reference first, since QtDBus closes a named connection only once no
    // QDBusConnection object refers to it.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(startBoundMilliseconds);
    }
}

TestServiceProcess::TestServiceProcess(const QStringList& arguments) {
    // Errors go to the test's own error output, while standard output stays readable here for the
    // ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ORVEL_TEST_SERVICES_PATH), arguments);
    if (m_process.waitForStarted(startBoundMilliseconds)) {
        m_ready = readLineUntil(m_process,
                                [](const QByteArray& line) { return line == "ready"; }) == "ready";
    }
}

TestServiceProcess::~TestServiceProcess() {
    kill();
}

// May be called repeatedly: the destructor calls it again after an explicit kill, and then finds
// nothing running.
void TestServiceProcess::kill() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(startBoundMilliseconds);
    }
    m_ready = false;
}

VirtualDisplay::VirtualDisplay() {
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd picks a free display number and writes it to the given descriptor.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(startBoundMilliseconds)) {
        return;
    }
    const QByteArray number =
        readLineUntil(m_server, [](const QByteArray& line) { return !line.isEmpty(); });
    if (!number.isEmpty()) {
        // A server that writes "99" gives the name ":99".
        m_name = ":" + number;
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(startBoundMilliseconds);
    }
}

QDBusMessage control(const QDBusConnection& bus, const QString& service, const QString& method,
                     const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/orvel/TestControl"),
                                       QStringLiteral("org.orvel.TestControl"), method);
    call.setArguments(arguments);
    // On failure or timeout this returns an error message, so callers must check the reply's type.
    return bus.call(call, QDBus::Block, startBoundMilliseconds);
}

QJsonArray notifyCalls(const QDBusConnection& bus) {
    const QDBusMessage reply =
        control(bus, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Calls"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).array();
}

} // namespace orvel::testpeers
