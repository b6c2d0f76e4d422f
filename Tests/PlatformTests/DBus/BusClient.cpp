/*
 * Gives D-Bus tests a second client on a private bus and a way to freeze the bus daemon. A sent
 * signal is followed by a ping to the receiver, so a successful send means the signal has been
 * handled. Freezing uses SIGSTOP, with a watchdog thread sharing the state under a mutex, so that
 * either the test or the time limit resumes the daemon, whichever comes first.
 */
#include "PlatformTests/DBus/BusClient.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <signal.h>

namespace orvel::testsupport {

// Qt shares connections by name, so a random name gives each client a connection, and a unique bus
// name, of its own.
BusClient::BusClient(const PrivateBus& bus)
    : m_name(QStringLiteral("orvel-bus-client-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(QDBusConnection::connectToBus(bus.address(), m_name)) {}

BusClient::~BusClient() {
    // Drops this object's reference first, because Qt keeps a connection open while any
    // QDBusConnection still refers to it. Copies from connection() have the same effect.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_name);
}

bool BusClient::send(const QDBusMessage& signal, const QDBusConnection& receiver) {
    if (!m_connection.send(signal)) {
        return false;
    }
    // Sent on the same connection as the signal, since the bus keeps the order of messages only
    // per sender.
    const QDBusPendingCall ping = m_connection.asyncCall(QDBusMessage::createMethodCall(
        receiver.baseService(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping")));
    // Any answer will do, an error about the path included: it is sent only after the receiving
    // connection has dispatched what came before it.
    if (!waitUntil([&] { return ping.isFinished(); }) ||
        (ping.isError() && (ping.error().type() == QDBusError::NoReply ||
                            ping.error().type() == QDBusError::Disconnected))) {
        return false;
    }
    // Runs what the dispatch queued for this thread, so callers can check results straight away.
    QCoreApplication::processEvents();
    return true;
}

bool BusClient::send(const QString& path, const QString& interface, const QString& member,
                     const QVariantList& arguments, const QDBusConnection& receiver) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, member);
    signal.setArguments(arguments);
    return send(signal, receiver);
}

qint64 busDaemonProcessID(const QDBusConnection& connection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << QStringLiteral("org.freedesktop.DBus");
    const QDBusReply<uint> reply = connection.call(call);
    return reply.isValid() ? qint64(reply.value()) : -1;
}

// The watchdog uses this through a plain pointer, so it must outlive that thread; the destructor
// joins before it is freed.
struct StoppedBus::State {
    qint64 daemon = -1;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    bool released = false;
    bool byWatchdog = false;
    std::thread watchdog;
};

StoppedBus::StoppedBus(const QDBusConnection& connection, int boundMilliseconds)
    : m_state(std::make_unique<State>()) {
    m_state->daemon = busDaemonProcessID(connection);
    // The check for a positive id matters: kill() with -1 would signal every process it may, and
    // with 0 the caller's own group.
    if (m_state->daemon <= 0 || ::kill(pid_t(m_state->daemon), SIGSTOP) != 0) {
        return;
    }
    m_state->stopped = true;
    m_state->watchdog = std::thread([state = m_state.get(), boundMilliseconds] {
        std::unique_lock lock(state->mutex);
        // The condition is tested before waiting too, so a resume() that comes before the thread
        // gets here is not missed. False means the time ran out unreleased.
        if (!state->wake.wait_for(lock, std::chrono::milliseconds(boundMilliseconds),
                                  [&] { return state->released; })) {
            state->released = true;
            state->byWatchdog = true;
            ::kill(pid_t(state->daemon), SIGCONT);
        }
    });
}

StoppedBus::~StoppedBus() {
    resume();
    // There is no thread to join when the daemon could not be stopped.
    if (m_state->watchdog.joinable()) {
        m_state->watchdog.join();
    }
}

bool StoppedBus::isStopped() const {
    // Needs no lock: the flag is written only before the watchdog starts. It stays true after the
    // daemon resumes.
    return m_state->stopped;
}

bool StoppedBus::resume() {
    std::lock_guard lock(m_state->mutex);
    // The released flag, changed only under the mutex, lets just one side send SIGCONT, so
    // repeated calls do nothing more.
    if (m_state->stopped && !m_state->released) {
        m_state->released = true;
        ::kill(pid_t(m_state->daemon), SIGCONT);
    }
    m_state->wake.notify_all();
    return m_state->byWatchdog;
}

bool StoppedBus::wasReleasedByWatchdog() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->byWatchdog;
}

} // namespace orvel::testsupport
