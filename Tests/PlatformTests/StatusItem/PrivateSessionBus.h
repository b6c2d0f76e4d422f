#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvel::testsupport {

// A dbus-daemon of our own for one test, so that tests never touch the user's session bus. The
// fixture owns the daemon's process and ends it (by its id) on destruction.
class PrivateSessionBus final {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    [[nodiscard]] QString address() const { return m_address; }
    // A connection of this process to the bus.
    [[nodiscard]] QDBusConnection connection() const;
    // Starts `program` with this bus as its session bus; the fixture ends it on destruction.
    QProcess* startPeer(const QString& program, const QStringList& arguments = {});
    // Ends a peer started with startPeer() and waits for it.
    void stopPeer(QProcess* peer);
    // Waits (processing events) until `name` has an owner on the bus, or stops having one.
    bool waitForName(const QString& name, bool owned = true, int boundMilliseconds = 5000);

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    std::vector<std::unique_ptr<QProcess>> m_peers;
};

} // namespace orvel::testsupport
