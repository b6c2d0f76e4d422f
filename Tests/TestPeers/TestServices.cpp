// Desktop services for tests, run as a separate process on a private bus: a notification server,
// a screen saver, logind's session lock hint, and a process that holds a file open. A test
// drives them through the control object (org.orvel.TestControl at /org/orvel/TestControl).
//
//   PlatformTestServices notifications <bus address> [inhibited|not-inhibited|no-inhibited]
//   PlatformTestServices screensaver <bus address> <active: 0|1>
//   PlatformTestServices logind <bus address> <locked: 0|1>
//   PlatformTestServices hold <file path>
//
// Each prints "ready" on its own line once it can be used.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cstdio>

namespace {

void emitPropertiesChanged(QDBusConnection& bus, const QString& path, const QString& interface,
                           const QString& property, const QVariant& value) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interface << QVariantMap{{property, value}} << QStringList();
    bus.send(signal);
}

QJsonValue hintValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool();
    default:
        return value.toString();
    }
}

class NotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)

public:
    explicit NotificationServer(QDBusConnection bus, bool inhibited)
        : m_bus(std::move(bus))
        , m_inhibited(inhibited) {}

    bool inhibited() const { return m_inhibited; }
    QJsonArray calls() const { return m_calls; }
    bool refusesNotify = false;

    void setInhibited(bool inhibited) {
        m_inhibited = inhibited;
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/Notifications"),
                              QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("Inhibited"), inhibited);
    }

public slots:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        if (refusesNotify) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
            return 0;
        }
        const uint id = ++m_lastID;
        QJsonObject hintObject;
        for (auto it = hints.begin(); it != hints.end(); ++it) {
            hintObject.insert(it.key(), hintValue(it.value()));
        }
        m_calls.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(id)},
                                   {QStringLiteral("appName"), appName},
                                   {QStringLiteral("replacesID"), static_cast<qint64>(replacesID)},
                                   {QStringLiteral("appIcon"), appIcon},
                                   {QStringLiteral("summary"), summary},
                                   {QStringLiteral("body"), body},
                                   {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                                   {QStringLiteral("hints"), hintObject},
                                   {QStringLiteral("expireTimeout"), expireTimeout}});
        return id;
    }
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                QStringLiteral("sound")};
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Orvel tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("test-notifications");
    }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_inhibited;
    uint m_lastID = 0;
    QJsonArray m_calls;
};

class ScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit ScreenSaver(bool active)
        : m_active(active) {}
    void setActive(bool active) {
        m_active = active;
        emit ActiveChanged(active);
    }

public slots:
    bool GetActive() { return m_active; }

signals:
    void ActiveChanged(bool active);

private:
    bool m_active;
};

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

class LoginManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(sessionPath); }
};

class LoginSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    LoginSession(QDBusConnection bus, bool locked)
        : m_bus(std::move(bus))
        , m_locked(locked) {}
    bool lockedHint() const { return m_locked; }
    void setLockedHint(bool locked) {
        m_locked = locked;
        emitPropertiesChanged(m_bus, sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                              QStringLiteral("LockedHint"), locked);
    }

private:
    QDBusConnection m_bus;
    bool m_locked;
};

class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    NotificationServer* notifications = nullptr;
    ScreenSaver* screenSaver = nullptr;
    LoginSession* session = nullptr;
    QDBusConnection* bus = nullptr;

public slots:
    QString Calls() {
        return QString::fromUtf8(
            QJsonDocument(notifications->calls()).toJson(QJsonDocument::Compact));
    }
    void InvokeAction(uint id, const QString& key) { emit notifications->ActionInvoked(id, key); }
    void Close(uint id, uint reason) { emit notifications->NotificationClosed(id, reason); }
    void SetInhibited(bool inhibited) { notifications->setInhibited(inhibited); }
    void SetRefusesNotify(bool refuses) { notifications->refusesNotify = refuses; }
    void SetActive(bool active) { screenSaver->setActive(active); }
    void SetLockedHint(bool locked) { session->setLockedHint(locked); }
    // Gives up a well-known name, as a service does when it quits.
    void ReleaseName(const QString& name) { bus->unregisterService(name); }
};

int fail(const char* message) {
    std::fprintf(stderr, "PlatformTestServices: %s\n", message);
    return 2;
}

void announceReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        return fail("usage: <mode> <bus address or path> [option]");
    }
    const QString mode = arguments.at(1);
    const QString option = arguments.value(3);

    if (mode == QStringLiteral("hold")) {
        QFile file(arguments.at(2));
        if (!file.open(QIODevice::ReadOnly)) {
            return fail("cannot open the file to hold");
        }
        announceReady();
        return application.exec();
    }

    QDBusConnection bus = QDBusConnection::connectToBus(arguments.at(2), QStringLiteral("peer"));
    if (!bus.isConnected()) {
        return fail("cannot connect to the bus");
    }
    Control control;
    control.bus = &bus;
    const auto exportAll = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    QString serviceName;
    std::unique_ptr<QObject> service;
    std::unique_ptr<QObject> secondService;

    if (mode == QStringLiteral("notifications")) {
        auto server =
            std::make_unique<NotificationServer>(bus, option == QStringLiteral("inhibited"));
        const bool hasProperty = option != QStringLiteral("no-inhibited");
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), server.get(),
                           hasProperty ? exportAll | QDBusConnection::ExportAllProperties
                                       : exportAll);
        control.notifications = server.get();
        service = std::move(server);
        serviceName = QStringLiteral("org.freedesktop.Notifications");
    } else if (mode == QStringLiteral("screensaver")) {
        auto screenSaver = std::make_unique<ScreenSaver>(option == QStringLiteral("1"));
        bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver.get(),
                           exportAll);
        control.screenSaver = screenSaver.get();
        service = std::move(screenSaver);
        serviceName = QStringLiteral("org.freedesktop.ScreenSaver");
    } else if (mode == QStringLiteral("logind")) {
        auto manager = std::make_unique<LoginManager>();
        auto session = std::make_unique<LoginSession>(bus, option == QStringLiteral("1"));
        bus.registerObject(QStringLiteral("/org/freedesktop/login1"), manager.get(), exportAll);
        bus.registerObject(sessionPath, session.get(),
                           exportAll | QDBusConnection::ExportAllProperties);
        control.session = session.get();
        service = std::move(manager);
        secondService = std::move(session);
        serviceName = QStringLiteral("org.freedesktop.login1");
    } else {
        return fail("unknown mode");
    }

    bus.registerObject(QStringLiteral("/org/orvel/TestControl"), &control,
                       QDBusConnection::ExportAllSlots);
    if (!bus.registerService(serviceName)) {
        return fail("cannot own the service name");
    }
    announceReady();
    return application.exec();
}

#include "TestServices.moc"
