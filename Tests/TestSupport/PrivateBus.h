#pragma once

#include "TestSupport/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace orvel::testsupport {

class PrivateBus;

// One run of the test services program (Tests/TestPeers/TestServices/TestServices.cpp) with the
// modes given, e.g. {"logind=locked", "timedate1"}. The object owns the process and kills it, by
// its process id, when destroyed; the process also ends with the test process (PeerProcess.h).
class TestServices final {
public:
    // On `bus` (its address and role), or without a bus for modes that need none ("hold=<file>").
    explicit TestServices(const QStringList& modes, const PrivateBus* bus = nullptr);
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // True once every mode is up and every service name is owned.
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }
    // The process's unique name on the bus.
    [[nodiscard]] const QString& uniqueName() const { return m_uniqueName; }
    // Ends the process now (as a crash would), before the object goes away.
    void kill();

    // Calls a control method of `mode` (see the top of TestServices.cpp) and waits for the
    // answer on the event loop, so that a service calling back into this process is answered.
    QDBusMessage control(const QString& mode, const QString& method,
                         const QVariantList& arguments = {}) const;
    // The first value of a control method's answer; invalid when the call failed.
    QVariant controlValue(const QString& mode, const QString& method,
                          const QVariantList& arguments = {}) const;
    // Every Notify call the notifications mode has received, oldest first.
    [[nodiscard]] QJsonArray notifyCalls() const;

private:
    const PrivateBus* m_bus;
    QProcess m_process;
    QString m_uniqueName;
    bool m_ready = false;
};

// A dbus-daemon of the test's own, so that tests running in parallel never meet on one bus and
// never reach the user's. It runs with a configuration of its own that activates no service, so
// a service is there only when a test starts it. As the system bus, DBUS_SYSTEM_BUS_ADDRESS
// points at it in this process and in every process it starts while it lives. The fixture owns
// the daemon and every services process started through it, and kills them by their process id
// when destroyed; they also end with the test process if it dies first (PeerProcess.h).
class PrivateBus final {
public:
    enum class Role { session, system };

    explicit PrivateBus(Role role = Role::session);
    // A bus that also starts, on demand, the services whose D-Bus service files lie in
    // `serviceFolders` (e.g. /usr/share/dbus-1/services for a real desktop service). They run
    // with this process's environment as it is when the bus starts, are not this process's
    // children, and end when the bus goes.
    PrivateBus(Role role, const QStringList& serviceFolders);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool isRunning() const { return m_connection.isConnected(); }
    [[nodiscard]] Role role() const { return m_role; }
    [[nodiscard]] const QString& address() const { return m_address; }
    // The test's own connection to the bus.
    [[nodiscard]] QDBusConnection connection() const { return m_connection; }

    // Starts the test services program with `modes` on this bus and waits until it is ready.
    // The bus keeps the process and kills it when it goes; kill() ends it earlier.
    TestServices& startServices(const QStringList& modes);
    // Waits (processing events) until `name` has an owner on the bus, or stops having one.
    bool waitForName(const QString& name, bool owned = true, int boundMilliseconds = 5000) const;

private:
    Role m_role;
    QTemporaryDir m_configFolder;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_connection;
    std::optional<EnvironmentGuard> m_systemBusVariable;
    std::vector<std::unique_ptr<TestServices>> m_services;
};

} // namespace orvel::testsupport
