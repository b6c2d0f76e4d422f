// Stands in for logind and timedated on a private bus given as DBUS_SYSTEM_BUS_ADDRESS. Tests
// drive it through the control object, and it answers and signals as the real services do.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <cstdio>

namespace {

// Both session lookups of Manager answer with this path, and main registers the Session object
// there, so the two must stay the same.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// Qt does not announce changes of exported properties by itself, so the standard signal is built
// by hand. The value travels in the map of changed properties and the list of invalidated names
// stays empty.
void emitPropertyChange(const QString& path, const QString& interface, const QString& name,
                        const QVariant& value) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interface << QVariantMap{{name, value}} << QStringList{};
    QDBusConnection::systemBus().send(signal);
}

// Whatever process id or session name is asked for, the answer is the one fake session.
class Manager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kSessionPath); }
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(kSessionPath); }
signals:
    // Emitting this in the process is enough to send it on the bus, because main exports the
    // object with its signals.
    void PrepareForSleep(bool start);
};

class Session final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    bool active() const { return m_active; }
    // Changes what a property read returns without telling anyone. InvalidateSessionActive uses it
    // to announce the change in its own way.
    void setActiveQuietly(bool active) { m_active = active; }
    void setActive(bool active) {
        m_active = active;
        emitPropertyChange(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                           QStringLiteral("Active"), active);
    }

private:
    bool m_active = true;
};

class Timedate final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
    Q_PROPERTY(QString Timezone READ timezone)
public:
    QString timezone() const { return m_zone; }
public slots:
    // Like timedated, announces the property even when the zone stays the same.
    void SetTimezone(const QString& zone, bool) {
        // Stored before the signal goes out, so a client that reads the property on receiving it
        // gets the new zone. The second argument has no effect here.
        m_zone = zone;
        emitPropertyChange(QStringLiteral("/org/freedesktop/timedate1"),
                           QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("Timezone"),
                           zone);
    }

private:
    QString m_zone = QStringLiteral("Etc/UTC");
};

// The tests' handle on the fake services, reached over the bus like the services themselves. It
// keeps references, so the manager and the session must outlive it; main declares them first.
class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.qelvoran.OrvelTest.Control")
public:
    Control(Manager& manager, Session& session)
        : m_manager(manager)
        , m_session(session) {}
public slots:
    void EmitPrepareForSleep(bool start) { emit m_manager.PrepareForSleep(start); }
    void SetSessionActive(bool active) { m_session.setActive(active); }
    void InvalidateSessionActive(bool active) {
        // The value is in place before the signal, since a client that is told of a change without
        // its value will come back to read it.
        m_session.setActiveQuietly(active);
        QDBusMessage signal = QDBusMessage::createSignal(
            kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // The map is empty and Active stands in the list of invalidated names, the other form in
        // which PropertiesChanged may report a change.
        signal << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{}
               << QStringList{QStringLiteral("Active")};
        QDBusConnection::systemBus().send(signal);
    }

private:
    Manager& m_manager;
    Session& m_session;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake services: no bus\n");
        return 1;
    }
    Manager manager;
    Session session;
    Timedate timedate;
    Control control(manager, session);
    // Slots become callable methods, signals are relayed to the bus and properties can be read
    // through the standard Properties interface.
    const auto exports = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                         QDBusConnection::ExportAllProperties;
    // The chain stops at the first object that fails, and then no service name is requested
    // either.
    bool registered =
        bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, exports) &&
        bus.registerObject(kSessionPath, &session, exports) &&
        bus.registerObject(QStringLiteral("/org/freedesktop/timedate1"), &timedate, exports) &&
        bus.registerObject(QStringLiteral("/control"), &control, exports);
    // The service names last: a test that sees them may use every object.
    registered = registered && bus.registerService(QStringLiteral("org.freedesktop.timedate1")) &&
                 bus.registerService(QStringLiteral("org.freedesktop.login1"));
    if (!registered) {
        std::fprintf(stderr, "fake services: registration failed\n");
        return 1;
    }
    // Nothing in the program quits the loop, so it serves until its process is ended from outside.
    return application.exec();
}

#include "FakeSystemServices.moc"
