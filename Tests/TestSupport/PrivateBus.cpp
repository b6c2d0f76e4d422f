/*
 * Starts a D-Bus daemon from a generated configuration, connects to it, and runs service programs
 * that report over their standard output when they are up. The bus comes first, because each
 * program started on it is given its address; control calls then travel over the bus's connection
 * to the program's unique name. A failed start step leaves the object in place but not ready or
 * not connected, so callers check before use. Teardown goes the other way: programs, connection,
 * daemon.
 */
#include "TestSupport/PrivateBus.h"

#include "TestSupport/PeerProcess.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QUuid>

namespace orvel::testsupport {

namespace {

// Applied to each wait separately: process start, line reading, control call and process end.
constexpr int startBoundMilliseconds = 10000;

// Reads lines from `process` until one satisfies `wanted` or the bound passes. Blocks on the
// pipe, which is what a fixture setting up a peer process should do.
QByteArray readLineUntil(QProcess& process, const std::function<bool(const QByteArray&)>& wanted) {
    // One deadline for all lines together, so a process that keeps printing unwanted lines cannot
    // extend the wait.
    QDeadlineTimer deadline(startBoundMilliseconds);
    while (!deadline.hasExpired()) {
        // Buffered lines are drained before the state check below, so a line printed just before
        // the process exited is still found.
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

// Dispatches the messages that have reached this process, and what handling them posts in turn.
void deliverArrivedMessages() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        // The wait after the kill lets QProcess reap the process, so none is left as a zombie.
        process.kill();
        process.waitForFinished(startBoundMilliseconds);
    }
}

// A bus that activates nothing but what the service folders name: only the services a test
// starts, or asks for, are on it.
QByteArray configuration(const QString& folder, const QStringList& serviceFolders) {
    QByteArray services;
    for (const QString& serviceFolder : serviceFolders) {
        services += "  <servicedir>" + serviceFolder.toUtf8() + "</servicedir>\n";
    }
    // The daemon picks the socket's name inside the folder, which is why its address has to be
    // read from its output. The policy lets any connection own any name, so test services can take
    // well-known ones.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:tmpdir=" +
           folder.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n" +
           services +
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

// MARK: services

TestServices::TestServices(const QStringList& modes, const PrivateBus* bus)
    : m_bus(bus) {
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (bus != nullptr) {
        arguments << QStringLiteral("--bus") << bus->address();
        // Only the variable matching the bus's role is replaced; the other keeps the value
        // inherited from this process.
        environment.insert(bus->role() == PrivateBus::Role::system
                               ? QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")
                               : QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           bus->address());
    }
    for (const QString& mode : modes) {
        arguments << QStringLiteral("--mode") << mode;
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    // Standard error goes to the test's own output, while standard output stays a pipe for the
    // ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(m_process);
    m_process.start(QStringLiteral(ORVEL_TEST_SERVICES_PATH), arguments);
    if (!m_process.waitForStarted(startBoundMilliseconds)) {
        return;
    }
    const QByteArray ready = readLineUntil(m_process, [](const QByteArray& line) {
        return line == "ready" || line.startsWith("ready ");
    });
    m_ready = !ready.isEmpty();
    // Skips the six characters of "ready ": "ready :1.5" gives ":1.5", while a bare "ready" or a
    // failed read gives an empty name.
    m_uniqueName = QString::fromUtf8(ready.mid(6));
}

TestServices::~TestServices() {
    kill();
}

void TestServices::kill() {
    stop(m_process);
    m_ready = false;
}

QDBusMessage TestServices::control(const QString& mode, const QString& method,
                                   const QVariantList& arguments) const {
    if (m_bus == nullptr) {
        return QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("no bus"));
    }
    QString path = QStringLiteral("/org/orvel/TestControl/") + mode;
    // D-Bus object paths allow no hyphen, so a mode "a-b" is reached at ".../a_b".
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_uniqueName, path, QStringLiteral("org.orvel.TestControl"), method);
    call.setArguments(arguments);
    // Whatever reached this process before the call is handled first: an answer to a call of
    // the code under test can take more than one pass of the event loop, and a signal the
    // service sends in response to this call must not overtake it.
    deliverArrivedMessages();
    // Sent asynchronously because a blocking call would keep this thread from answering the
    // service if it calls back before replying.
    const QDBusPendingCall pending = m_bus->connection().asyncCall(call, startBoundMilliseconds);
    waitUntil([&] { return pending.isFinished(); }, startBoundMilliseconds);
    // Handles signals that arrived along with the answer, so their effects are visible when the
    // caller goes on.
    deliverArrivedMessages();
    return pending.reply();
}

QVariant TestServices::controlValue(const QString& mode, const QString& method,
                                    const QVariantList& arguments) const {
    const QDBusMessage reply = control(mode, method, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QVariant value = reply.arguments().constFirst();
    // A D-Bus variant arrives wrapped in QDBusVariant; callers get the plain value inside.
    return value.userType() == qMetaTypeId<QDBusVariant>() ? value.value<QDBusVariant>().variant()
                                                           : value;
}

QJsonArray TestServices::notifyCalls() const {
    // The calls come as JSON text. A failed control call gives an invalid value, hence empty text
    // and an empty array.
    return QJsonDocument::fromJson(
               controlValue(QStringLiteral("notifications"), QStringLiteral("Calls"))
                   .toString()
                   .toUtf8())
        .array();
}

// MARK: bus

PrivateBus::PrivateBus(Role role)
    : PrivateBus(role, {}) {}

PrivateBus::PrivateBus(Role role, const QStringList& serviceFolders)
    : m_role(role)
    , m_connectionName(QStringLiteral("orvel-private-bus-") +
                       QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(m_connectionName) {
    if (!m_configFolder.isValid()) {
        return;
    }
    const QString configPath = m_configFolder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(configuration(m_configFolder.path(), serviceFolders)) < 0) {
        return;
    }
    // Closing flushes the text to disk before the daemon reads it.
    config.close();
    // --nofork keeps the daemon our own child, so its process id is the QProcess's.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    endWithThisProcess(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(startBoundMilliseconds)) {
        return;
    }
    // The daemon prints its address to descriptor 1, its standard output, once it listens; an
    // empty result means that it ended or the bound passed.
    m_address = QString::fromUtf8(
        readLineUntil(m_daemon, [](const QByteArray& line) { return !line.isEmpty(); }));
    if (m_address.isEmpty()) {
        return;
    }
    if (m_role == Role::system) {
        // Set before any service program starts, and only for the system role; a session bus
        // leaves this process's environment alone.
        m_systemBusVariable.emplace("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    }
    m_connection = QDBusConnection::connectToBus(m_address, m_connectionName);
}

PrivateBus::~PrivateBus() {
    // Services go while the daemon still runs. The member's own reference to the connection is
    // then dropped before the name is removed from Qt's list, and the daemon ends last.
    m_services.clear();
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
    stop(m_daemon);
}

TestServices& PrivateBus::startServices(const QStringList& modes) {
    // Held by pointer, so the returned reference stays valid as the vector grows, until the bus is
    // destroyed. A program that failed to start is returned too; isReady() tells.
    m_services.push_back(std::make_unique<TestServices>(modes, this));
    return *m_services.back();
}

bool PrivateBus::waitForName(const QString& name, bool owned, int boundMilliseconds) const {
    // Null without a connection, in which case the result is false at once, also when waiting for
    // a name to vanish.
    QDBusConnectionInterface* daemon = m_connection.interface();
    return daemon != nullptr &&
           waitUntil([&] { return daemon->isServiceRegistered(name).value() == owned; },
                     boundMilliseconds);
}

} // namespace orvel::testsupport
