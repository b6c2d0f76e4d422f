// Desktop services for tests, run as a process of their own on a private bus (QtDBus blocks when
// a client calls a service living in its own process). Each mode stands in for one service and
// answers and signals as the real one does; a test drives it through the mode's control object,
// org.orvel.TestControl at /org/orvel/TestControl/<mode, '-' written '_'>, reached at the
// process's unique bus name (printed on start).
//
//   OrvelTestServices [--bus <address>] --mode <name>[=<options>] [--mode ...]
//
//   notifications[=inhibited|no-inhibited-property]   org.freedesktop.Notifications
//   screen-saver[=active]                              org.freedesktop.ScreenSaver
//   logind[=locked]                                    org.freedesktop.login1 (manager, session)
//   timedate1                                          org.freedesktop.timedate1
//   status-notifier-watcher[=no-host]                  org.kde.StatusNotifierWatcher and a tray
//   hold=<file path>                                   keeps the file open (needs no bus)
//
// Once every mode is up and every service name is owned it prints "ready <unique name>" (or
// "ready" without a bus) on its own line.
//
// Adding a mode: write one class derived from Mode (its constructor exports the service's objects
// on the bus; its public slots are the control methods; serviceNames() lists the names it owns)
// and add one line to the `modes` table at the end of this file.

#include "Platform/StatusItem/StatusNotifierTypes.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace orvel;

namespace {

constexpr auto exportEverything = QDBusConnection::ExportAllSlots |
                                  QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties;

void emitPropertiesChanged(const QDBusConnection& bus, const QString& path,
                           const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated = {}) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    bus.send(signal);
}

// One stand-in service. The object itself is the control object: its public slots are exported
// as org.orvel.TestControl (every subclass names that interface in its Q_CLASSINFO).
class Mode : public QObject {
    Q_OBJECT

public:
    Mode(QDBusConnection bus, QStringList options)
        : m_bus(std::move(bus))
        , m_options(std::move(options)) {}

    // The well-known names the mode owns, claimed once every mode's objects are exported.
    [[nodiscard]] virtual QStringList serviceNames() const = 0;
    // Whether the mode needs a bus at all.
    [[nodiscard]] virtual bool needsBus() const { return true; }
    // Why the mode could not start, if it could not.
    [[nodiscard]] QString error() const { return m_error; }

protected:
    [[nodiscard]] bool hasOption(const char* option) const {
        return m_options.contains(QString::fromLatin1(option));
    }
    void exportObject(const QString& path, QObject* object,
                      QDBusConnection::RegisterOptions options = exportEverything) {
        if (!m_bus.registerObject(path, object, options)) {
            m_error = QStringLiteral("cannot export %1").arg(path);
        }
    }
    void fail(const QString& error) { m_error = error; }

    QDBusConnection m_bus;
    QStringList m_options;

private:
    QString m_error;
};

// MARK: notifications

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
    explicit NotificationServer(bool inhibited)
        : m_inhibited(inhibited) {}

    bool inhibited() const { return m_inhibited; }
    void setInhibited(bool inhibited) { m_inhibited = inhibited; }
    QJsonArray calls() const { return m_calls; }
    QJsonArray closeCalls() const { return m_closeCalls; }
    bool refusesNotify = false;
    // Signals about the next notification, sent before the answer to its Notify call, as a
    // busy server may: an action key to invoke and a reason to close it with.
    std::optional<QString> earlyAction;
    std::optional<uint> earlyCloseReason;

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
        // Emitted before this slot returns, so they reach the caller ahead of the reply.
        if (const auto action = std::exchange(earlyAction, std::nullopt)) {
            emit ActionInvoked(id, *action);
        }
        if (const auto reason = std::exchange(earlyCloseReason, std::nullopt)) {
            emit NotificationClosed(id, *reason);
        }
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
    void CloseNotification(uint id) {
        m_closeCalls.append(static_cast<qint64>(id));
        emit NotificationClosed(id, 3);
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    bool m_inhibited;
    uint m_lastID = 0;
    QJsonArray m_calls;
    QJsonArray m_closeCalls;
};

// Options: "inhibited" starts with do-not-disturb on; "no-inhibited-property" leaves the
// Inhibited property out, as older servers do.
class NotificationsMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    NotificationsMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_server(hasOption("inhibited")) {
        const auto objectOptions =
            hasOption("no-inhibited-property")
                ? QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                : exportEverything;
        exportObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server, objectOptions);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.Notifications")};
    }

public slots:
    // Every Notify call received, oldest first, as a JSON array.
    QString Calls() {
        return QString::fromUtf8(QJsonDocument(m_server.calls()).toJson(QJsonDocument::Compact));
    }
    void InvokeAction(uint id, const QString& key) { emit m_server.ActionInvoked(id, key); }
    void Close(uint id, uint reason) { emit m_server.NotificationClosed(id, reason); }
    void SetInhibited(bool inhibited) {
        m_server.setInhibited(inhibited);
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/Notifications"),
                              QStringLiteral("org.freedesktop.Notifications"),
                              {{QStringLiteral("Inhibited"), inhibited}});
    }
    void SetRefusesNotify(bool refuses) { m_server.refusesNotify = refuses; }
    // The ids of every CloseNotification call received, oldest first, as a JSON array.
    QString CloseCalls() {
        return QString::fromUtf8(
            QJsonDocument(m_server.closeCalls()).toJson(QJsonDocument::Compact));
    }
    // The next notification is answered (action) or closed (reason) before its Notify call is.
    void InvokeActionBeforeNextReply(const QString& key) { m_server.earlyAction = key; }
    void CloseBeforeNextReply(uint reason) { m_server.earlyCloseReason = reason; }

private:
    NotificationServer m_server;
};

// MARK: screen saver

class ScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

public slots:
    bool GetActive() { return active; }

signals:
    void ActiveChanged(bool active);
};

// Option: "active" starts with the screen locked.
class ScreenSaverMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    ScreenSaverMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_screenSaver.active = hasOption("active");
        exportObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.ScreenSaver")};
    }

public slots:
    void SetActive(bool active) {
        m_screenSaver.active = active;
        emit m_screenSaver.ActiveChanged(active);
    }

private:
    ScreenSaver m_screenSaver;
};

// MARK: logind

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

class LoginManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(sessionPath); }

signals:
    void PrepareForSleep(bool start);
};

class LoginSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool active() const { return m_active; }
    bool lockedHint() const { return m_locked; }
    bool m_active = true;
    bool m_locked = false;
};

// The manager and the user's session (always _31). Option: "locked" starts with LockedHint set.
class LogindMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    LogindMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_session.m_locked = hasOption("locked");
        exportObject(QStringLiteral("/org/freedesktop/login1"), &m_manager);
        exportObject(sessionPath, &m_session);
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.freedesktop.login1")}; }

public slots:
    void EmitPrepareForSleep(bool start) { emit m_manager.PrepareForSleep(start); }
    void SetSessionActive(bool active) {
        m_session.m_active = active;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface,
                              {{QStringLiteral("Active"), active}});
    }
    // Changes Active but announces only that it changed, without the value.
    void InvalidateSessionActive(bool active) {
        m_session.m_active = active;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface, {}, {QStringLiteral("Active")});
    }
    void SetLockedHint(bool locked) {
        m_session.m_locked = locked;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface,
                              {{QStringLiteral("LockedHint"), locked}});
    }

private:
    LoginManager m_manager;
    LoginSession m_session;
};

// MARK: timedate1

class Timedate final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
    Q_PROPERTY(QString Timezone READ timezone)

public:
    explicit Timedate(QDBusConnection bus)
        : m_bus(std::move(bus)) {}
    QString timezone() const { return m_zone; }

public slots:
    // Like timedated, announces the property even when the zone stays the same.
    void SetTimezone(const QString& zone, bool) {
        m_zone = zone;
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/timedate1"),
                              QStringLiteral("org.freedesktop.timedate1"),
                              {{QStringLiteral("Timezone"), zone}});
    }

private:
    QDBusConnection m_bus;
    QString m_zone = QStringLiteral("Etc/UTC");
};

// Driven through timedated's own SetTimezone; no control methods of its own.
class TimedateMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    TimedateMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_timedate(m_bus) {
        exportObject(QStringLiteral("/org/freedesktop/timedate1"), &m_timedate);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.timedate1")};
    }

private:
    Timedate m_timedate;
};

// MARK: status notifier watcher

constexpr auto itemInterface = "org.kde.StatusNotifierItem";

// The tray: hosts the items registered with the watcher, reading their properties after every
// change signal, as a tray does.
class Tray final : public QObject {
    Q_OBJECT

public:
    Tray(QDBusConnection bus, bool hostRegistered)
        : m_bus(std::move(bus))
        , m_hostRegistered(hostRegistered)
        , m_owners(new QDBusServiceWatcher(this)) {
        m_owners->setConnection(m_bus);
        m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &Tray::dropItem);
        for (const char* name :
             {"NewTitle", "NewIcon", "NewToolTip", "NewStatus", "XAyatanaNewLabel"}) {
            m_bus.connect(QString(), QString(), QString::fromLatin1(itemInterface),
                          QString::fromLatin1(name), this, SLOT(onItemChanged()));
        }
    }

    QStringList items;
    bool hostRegistered() const { return m_hostRegistered; }

    void registerItem(const QString& service) {
        if (!items.contains(service)) {
            items.append(service);
            m_owners->addWatchedService(service);
        }
        emit itemRegistered(service);
        fetch(service);
    }

    void setHostRegistered(bool registered) {
        m_hostRegistered = registered;
        emit hostChanged(registered);
    }

    QDBusVariant property(const QString& service, const QString& name) const {
        QVariant value = m_properties.value(service).value(name);
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (name == QStringLiteral("ToolTip")) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierToolTip>(argument));
            } else if (name.endsWith(QStringLiteral("Pixmap"))) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierIconPixmaps>(argument));
            }
        }
        if (!value.isValid()) {
            value = QString();
        }
        return QDBusVariant(value);
    }

    int fetchCount(const QString& service) const { return m_fetchCounts.value(service); }

    void activate(const QString& service, int x, int y) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"), QString::fromLatin1(itemInterface),
            QStringLiteral("Activate"));
        call << x << y;
        m_bus.call(call, QDBus::NoBlock);
    }

signals:
    void itemRegistered(const QString& service);
    void itemUnregistered(const QString& service);
    void hostChanged(bool registered);

private slots:
    void onItemChanged() {
        for (const QString& service : items) {
            fetch(service);
        }
    }

private:
    void fetch(const QString& service) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << QString::fromLatin1(itemInterface);
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, service](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    QDBusPendingReply<QVariantMap> reply = *finished;
                    if (reply.isError()) {
                        std::fprintf(stderr, "fake tray: GetAll of %s failed: %s\n",
                                     qPrintable(service), qPrintable(reply.error().message()));
                        return;
                    }
                    m_properties.insert(service, reply.value());
                    ++m_fetchCounts[service];
                });
    }

    void dropItem(const QString& service) {
        items.removeAll(service);
        m_properties.remove(service);
        m_owners->removeWatchedService(service);
        emit itemUnregistered(service);
    }

    QDBusConnection m_bus;
    bool m_hostRegistered;
    QDBusServiceWatcher* m_owners;
    QHash<QString, QVariantMap> m_properties;
    QHash<QString, int> m_fetchCounts;
};

class WatcherAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    WatcherAdaptor(QObject* parent, Tray* tray)
        : QDBusAbstractAdaptor(parent)
        , m_tray(tray) {
        connect(tray, &Tray::itemRegistered, this, &WatcherAdaptor::StatusNotifierItemRegistered);
        connect(tray, &Tray::itemUnregistered, this,
                &WatcherAdaptor::StatusNotifierItemUnregistered);
        connect(tray, &Tray::hostChanged, this, [this](bool registered) {
            if (registered) {
                emit StatusNotifierHostRegistered();
            } else {
                emit StatusNotifierHostUnregistered();
            }
        });
    }

    QStringList registeredItems() const { return m_tray->items; }
    bool isHostRegistered() const { return m_tray->hostRegistered(); }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) { m_tray->registerItem(service); }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    Tray* m_tray;
};

// Option: "no-host" starts with no tray host registered (the watcher alone).
class StatusNotifierWatcherMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    StatusNotifierWatcherMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_tray(m_bus, !hasOption("no-host")) {
        registerStatusNotifierTypes();
        new WatcherAdaptor(&m_watcherObject, &m_tray);
        exportObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcherObject,
                     QDBusConnection::ExportAdaptors);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.kde.StatusNotifierWatcher")};
    }

public slots:
    // The services of the items the tray shows.
    QStringList Items() { return m_tray.items; }
    // A property of an item as the tray last read it.
    QDBusVariant Property(const QString& service, const QString& name) {
        return m_tray.property(service, name);
    }
    // How many times the tray has read the item's properties.
    int FetchCount(const QString& service) { return m_tray.fetchCount(service); }
    // A click on the item at (x, y).
    void Activate(const QString& service, int x, int y) { m_tray.activate(service, x, y); }
    void SetHostRegistered(bool registered) { m_tray.setHostRegistered(registered); }

private:
    Tray m_tray;
    QObject m_watcherObject;
};

// MARK: hold

// Keeps a file open for as long as it runs: another process holding a device. The option is the
// file's path.
class HoldMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    HoldMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_file(m_options.join(QLatin1Char(','))) {
        if (!m_file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot open %1").arg(m_file.fileName()));
        }
    }
    QStringList serviceNames() const override { return {}; }
    bool needsBus() const override { return false; }

private:
    QFile m_file;
};

// MARK: the process

// Present in every process: things no single mode owns.
class ProcessControl final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    explicit ProcessControl(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

public slots:
    // Gives up a well-known name, as a service does when it quits.
    void ReleaseName(const QString& name) { m_bus.unregisterService(name); }

private:
    QDBusConnection m_bus;
};

using ModeFactory = std::function<std::unique_ptr<Mode>(QDBusConnection, QStringList)>;

template <typename T> ModeFactory make() {
    return [](QDBusConnection bus, QStringList options) {
        return std::make_unique<T>(std::move(bus), std::move(options));
    };
}

struct ModeEntry {
    const char* name;
    ModeFactory make;
};

// Every mode, by the name given to --mode.
const ModeEntry modes[] = {
    {"notifications", make<NotificationsMode>()},
    {"screen-saver", make<ScreenSaverMode>()},
    {"logind", make<LogindMode>()},
    {"timedate1", make<TimedateMode>()},
    {"status-notifier-watcher", make<StatusNotifierWatcherMode>()},
    {"hold", make<HoldMode>()},
};

int fail(const QString& message) {
    std::fprintf(stderr, "OrvelTestServices: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QString address;
    QList<std::pair<QString, QStringList>> requested;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (index + 1 >= arguments.size()) {
            return fail(QStringLiteral("%1 needs a value").arg(argument));
        }
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--bus")) {
            address = value;
        } else if (argument == QStringLiteral("--mode")) {
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            requested.append(
                {value.left(equals),
                 equals < 0 ? QStringList() : value.mid(equals + 1).split(QLatin1Char(','))});
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(argument));
        }
    }
    if (requested.isEmpty()) {
        return fail(QStringLiteral("usage: [--bus <address>] --mode <name>[=<options>] ..."));
    }

    QDBusConnection bus(QString{});
    if (!address.isEmpty()) {
        bus = QDBusConnection::connectToBus(address, QStringLiteral("services"));
        if (!bus.isConnected()) {
            return fail(QStringLiteral("cannot connect to %1").arg(address));
        }
    }

    std::vector<std::unique_ptr<Mode>> running;
    for (const auto& [name, options] : requested) {
        const auto entry = std::find_if(std::begin(modes), std::end(modes), [&](const auto& mode) {
            return name == QLatin1String(mode.name);
        });
        if (entry == std::end(modes)) {
            return fail(QStringLiteral("unknown mode %1").arg(name));
        }
        auto mode = entry->make(bus, options);
        if (mode->needsBus() && !bus.isConnected()) {
            return fail(QStringLiteral("mode %1 needs --bus").arg(name));
        }
        if (!mode->error().isEmpty()) {
            return fail(QStringLiteral("%1: %2").arg(name, mode->error()));
        }
        if (bus.isConnected()) {
            QString controlPath = QStringLiteral("/org/orvel/TestControl/") + name;
            controlPath.replace(QLatin1Char('-'), QLatin1Char('_'));
            bus.registerObject(controlPath, mode.get(), QDBusConnection::ExportAllSlots);
        }
        running.push_back(std::move(mode));
    }

    ProcessControl processControl(bus);
    if (!bus.isConnected()) {
        std::printf("ready\n");
        std::fflush(stdout);
        return application.exec();
    }
    bus.registerObject(QStringLiteral("/org/orvel/TestControl"), &processControl,
                       QDBusConnection::ExportAllSlots);
    // The service names last: a client that sees a name may use every object behind it.
    for (const auto& mode : running) {
        for (const QString& name : mode->serviceNames()) {
            if (!bus.registerService(name)) {
                return fail(
                    QStringLiteral("cannot own %1: %2").arg(name, bus.lastError().message()));
            }
        }
    }
    std::printf("ready %s\n", qPrintable(bus.baseService()));
    std::fflush(stdout);
    return application.exec();
}

#include "TestServices.moc"
