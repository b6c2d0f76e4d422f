#pragma once

#include "TestSupport/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace orvel::testsupport {

// Another client of a private bus. It sends signals under its own unique name: a service's own
// when it owns the service's name, forged ones when it imitates a service (same path, interface,
// member and arguments), as any program on the bus can. Receivers that listen without naming the
// service must drop the forged ones.
class BusClient final {
public:
    explicit BusClient(const PrivateBus& bus);
    // Owns `name` on the bus while it lives, or until release().
    bool claim(const QString& name) { return m_connection.registerService(name); }
    bool release(const QString& name) { return m_connection.unregisterService(name); }
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    [[nodiscard]] bool isConnected() const { return m_connection.isConnected(); }
    [[nodiscard]] QString uniqueName() const { return m_connection.baseService(); }
    [[nodiscard]] QDBusConnection connection() const { return m_connection; }

    // Sends the signal, then waits until `receiver` has handled it: a ping sent after it is
    // answered by the receiving connection only once the signal has been dispatched, and the
    // events it posted to this thread are then processed.
    bool send(const QDBusMessage& signal, const QDBusConnection& receiver);
    bool send(const QString& path, const QString& interface, const QString& member,
              const QVariantList& arguments, const QDBusConnection& receiver);

private:
    QString m_name;
    QDBusConnection m_connection;
};

// The process id of the bus's daemon (it reports its own), for stopping it with SIGSTOP.
qint64 busDaemonProcessID(const QDBusConnection& connection);

// Stops a bus daemon while it lives (SIGSTOP), so that any call that waits for the bus would
// hang. A watchdog thread lets the daemon go on after `boundMilliseconds` should the test's own
// thread be stuck waiting for it; wasReleasedByWatchdog() then tells the test that it was.
class StoppedBus final {
public:
    explicit StoppedBus(const QDBusConnection& connection, int boundMilliseconds = 20000);
    ~StoppedBus();
    StoppedBus(const StoppedBus&) = delete;
    StoppedBus& operator=(const StoppedBus&) = delete;

    [[nodiscard]] bool isStopped() const;
    // Lets the daemon go on now; returns whether the watchdog had already done it.
    bool resume();
    [[nodiscard]] bool wasReleasedByWatchdog() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace orvel::testsupport
