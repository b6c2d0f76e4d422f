#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace orvel::testpeers {

// A D-Bus daemon of the test's own, so tests running in parallel never meet on one bus. The
// fixture owns the daemon's process and kills it when destroyed.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool isRunning() const { return m_connection.isConnected(); }
    [[nodiscard]] const QString& address() const { return m_address; }
    // The test's own connection to the bus.
    [[nodiscard]] QDBusConnection connection() const { return m_connection; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_connection;
};

// One PlatformTestServices process (see TestServices.cpp), killed when the fixture is destroyed.
class TestServiceProcess final {
public:
    explicit TestServiceProcess(const QStringList& arguments);
    ~TestServiceProcess();
    TestServiceProcess(const TestServiceProcess&) = delete;
    TestServiceProcess& operator=(const TestServiceProcess&) = delete;

    // True once the service has announced that it is ready.
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }
    // Ends the service now (as a crash would), before the fixture goes away.
    void kill();

private:
    QProcess m_process;
    bool m_ready = false;
};

// An X server of the test's own (Xvfb on a free display number), killed when destroyed.
class VirtualDisplay final {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    [[nodiscard]] bool isRunning() const { return !m_name.isEmpty(); }
    // ":<number>", for xcb_connect or DISPLAY.
    [[nodiscard]] const QByteArray& name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

// Calls a method of the service's control object (org.orvel.TestControl) and waits for the
// answer. Safe: the service lives in another process.
QDBusMessage control(const QDBusConnection& bus, const QString& service, const QString& method,
                     const QVariantList& arguments = {});

// Every Notify call the test notification server has received, oldest first.
QJsonArray notifyCalls(const QDBusConnection& bus);

} // namespace orvel::testpeers
