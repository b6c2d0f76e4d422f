#pragma once

#include "TestSupport/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace orvel::testsupport {

// A dbus-daemon of the test's own, standing in for the system bus: DBUS_SYSTEM_BUS_ADDRESS
// points at it while the object lives. The daemon is this object's child process and is stopped
// by its process id when the object goes.
class PrivateSystemBus final {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    [[nodiscard]] bool isReady() const {
        return m_connection.has_value() && m_connection->isConnected();
    }
    [[nodiscard]] const QString& address() const { return m_address; }
    // A connection of the test process to the bus.
    [[nodiscard]] QDBusConnection connection() const { return *m_connection; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    std::optional<QDBusConnection> m_connection;
    std::unique_ptr<EnvironmentGuard> m_environment;
};

// The fake logind and timedated (a helper program built with the tests) on a private bus.
class FakeSystemServices final {
public:
    explicit FakeSystemServices(const PrivateSystemBus& bus);
    ~FakeSystemServices();
    FakeSystemServices(const FakeSystemServices&) = delete;
    FakeSystemServices& operator=(const FakeSystemServices&) = delete;

    [[nodiscard]] bool isReady() const { return m_ready; }
    // Calls a method of the helper's control object and waits for its answer.
    bool control(const QString& method, const QVariantList& arguments);
    // Calls timedated's SetTimezone.
    bool setTimezone(const QString& zone);

private:
    const PrivateSystemBus& m_bus;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace orvel::testsupport
