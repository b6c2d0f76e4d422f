/*
 * Starts a dbus-daemon, reads its address from standard output and hands that address to peer
 * processes through their environment. The constructor does not throw or report a failed start;
 * the address stays empty, so isRunning() has to be checked before the bus is used. Destruction
 * goes from the outside in: peers first, then this process's connection, then the daemon they all
 * talk to.
 */
#include "PrivateSessionBus.h"

#include "TestSupport/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>

#include <atomic>

namespace orvel::testsupport {

PrivateSessionBus::PrivateSessionBus() {
    // QtDBus keeps connections in a process-wide table by name, so a second fixture reusing a name
    // would get the first one's bus.
    static std::atomic<int> counter{0};
    m_connectionName = QStringLiteral("orvel-private-session-bus-%1").arg(++counter);
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays the direct child of this QProcess; a forked one would escape
    // terminate() and kill() in the destructor.
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) {
        return;
    }
    // waitForReadyRead() can return after part of a line, so the loop goes on until a whole line
    // is buffered or five seconds have passed in total.
    QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired()) {
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (auto& peer : m_peers) {
        stopPeer(peer.get());
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateSessionBus::connection() const {
    // Connecting again under a known name returns the existing connection, so repeated calls share
    // one.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

QProcess* PrivateSessionBus::startPeer(const QString& program, const QStringList& arguments) {
    auto peer = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer->setProcessEnvironment(environment);
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(program, arguments);
    peer->waitForStarted(5000);
    // The vector holds pointers, so the returned one stays valid when later peers make it grow.
    m_peers.push_back(std::move(peer));
    return m_peers.back().get();
}

void PrivateSessionBus::stopPeer(QProcess* peer) {
    // Makes a second stop harmless, which the destructor needs because stopped peers stay in the
    // list.
    if (peer == nullptr || peer->state() == QProcess::NotRunning) {
        return;
    }
    peer->kill();
    peer->waitForFinished(5000);
}

bool PrivateSessionBus::waitForName(const QString& name, bool owned, int boundMilliseconds) {
    const QDBusConnection bus = connection();
    return waitUntil([&] { return bus.interface()->isServiceRegistered(name).value() == owned; },
                     boundMilliseconds);
}

} // namespace orvel::testsupport
