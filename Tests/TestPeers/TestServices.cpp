// Desktop services for tests, run as a process of their own on a private bus (QtDBus blocks when
// a client calls a service living in its own process). Each mode stands in for one service and
// answers and signals as the real one does; a test drives it through the mode's control object,
// org.orvel.TestControl at /org/orvel/TestControl/<mode, '-' written '_'>, reached at the
// process's unique bus name (printed on start).
//
//   OrvelTestServices [--bus <address>] --mode <name>[=<options>] [--mode ...]
//
//   notifications[=inhibited|no-inhibited-property]   org.freedesktop.Notifications
//   screen-saver[=active]                              org.freedesktop.ScreenSaver (lock, inhibit)
//   logind[=locked]                                    org.freedesktop.login1 (manager with its
//                                                      inhibitor pipes, session)
//   timedate1                                          org.freedesktop.timedate1
//   status-notifier-watcher[=no-host]                  org.kde.StatusNotifierWatcher and a tray
//   secret-service[=locked,dismiss-prompts]          org.freedesktop.secrets (one collection)
//   hold=<file path>                                   keeps the file open (needs no bus)
//   upower                                             org.freedesktop.UPower (display device,
//                                                      devices added and changed by control)
//   geoclue[=deny|silent]                              org.freedesktop.GeoClue2 (one client
//                                                      whose Start reports a fix in Istanbul;
//                                                      deny: the agent refuses; silent: no fix)
//   udisks2=<block device names>[,busy]                org.freedesktop.UDisks2 (resolving,
//                                                      unmounting, deleting loop devices)
//   systemd[=enabled|missing][,deny]                  org.freedesktop.systemd1 (unit file states,
//                                                      enabling and starting units; polkit's
//                                                      answer: calls that change the system
//                                                      without interactive authorisation are
//                                                      refused, and all of them with deny)
//   network-manager[=<ssid>]                           org.freedesktop.NetworkManager (a wired
//                                                      and a Wi-Fi device; SetWifi)
//   bluez[=deny,refuse-connect]                        org.bluez (object manager with its
//                                                      signals, devices' Connect and Disconnect,
//                                                      batteries; SetDevice, SetDeviceProperties,
//                                                      SetBattery, RemoveDevice, Calls)
//   mpris-player[=<name>]                              org.mpris.MediaPlayer2.<name> (testplayer
//                                                      by default): one MPRIS player, metadata
//                                                      as set; SetMetadata, SetPlaybackStatus,
//                                                      SetPosition, SetRefusing, Commands
//   file-manager[=failing]                             org.freedesktop.FileManager1 (ShowItems
//                                                      recorded; ShownItems)
//   idle-monitor                                       org.gnome.Mutter.IdleMonitor (the idle
//                                                      time SetIdleMilliseconds sets)
//   screenshot-portal                                  org.freedesktop.portal.Desktop's
//                                                      Screenshot: each request answered on its
//                                                      Request object as SetAnswer says (response
//                                                      2 until then), or held while SetHeld(true)
//                                                      until ReleaseHeld; Requests, Handles
//   kglobalaccel[=refusing]                            org.kde.kglobalaccel (KDE's shortcut
//                                                      service: doRegister, setShortcut, which
//                                                      gives a key another component holds
//                                                      (TakeElsewhere) to nobody, unregister;
//                                                      Press sends a component's pressed signal;
//                                                      Shortcuts; refusing: setShortcut fails)
//   global-shortcuts[=cancel]                          org.freedesktop.portal.Desktop with the
//                                                      GlobalShortcuts portal (CreateSession,
//                                                      BindShortcuts answered through Request
//                                                      signals; cancel: the user cancels the
//                                                      bind; Refuse leaves an id unbound; Bound,
//                                                      Press sends Activated)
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
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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

    // Inhibition cookies handed out and not given back, with the reason of each.
    QHash<uint, QString> inhibitions;
    uint nextCookie = 1;

public slots:
    bool GetActive() { return active; }
    uint Inhibit(const QString&, const QString& reason) {
        const uint cookie = nextCookie++;
        inhibitions.insert(cookie, reason);
        return cookie;
    }
    void UnInhibit(uint cookie) { inhibitions.remove(cookie); }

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
    // The reasons of the inhibitions still in force, oldest cookie first.
    QStringList Inhibitions() {
        QList<uint> cookies = m_screenSaver.inhibitions.keys();
        std::sort(cookies.begin(), cookies.end());
        QStringList reasons;
        for (const uint cookie : cookies) {
            reasons << m_screenSaver.inhibitions.value(cookie);
        }
        return reasons;
    }

private:
    ScreenSaver m_screenSaver;
};

// MARK: logind

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

class LoginManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~LoginManager() override {
        for (const Inhibitor& inhibitor : inhibitors) {
            ::close(inhibitor.readEnd);
        }
    }

    // One inhibitor handed out: the read end of its pipe, kept here as logind keeps it; the
    // client holds the write end, and the inhibitor lasts until every copy of that is closed.
    struct Inhibitor {
        int readEnd = -1;
        QString description; // "what|who|why|mode"
    };
    std::vector<Inhibitor> inhibitors;
    int handedOut = 0;
    bool refusesInhibit = false;

    // Forgets the inhibitors whose write end is closed everywhere (the read end hangs up).
    void collectReleasedInhibitors() {
        std::erase_if(inhibitors, [](const Inhibitor& inhibitor) {
            pollfd descriptor{inhibitor.readEnd, POLLIN, 0};
            if (::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLHUP) != 0) {
                ::close(inhibitor.readEnd);
                return true;
            }
            return false;
        });
    }

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(sessionPath); }
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        if (refusesInhibit) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibitor refused"));
            return {};
        }
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return {};
        }
        inhibitors.push_back({ends[0], QStringList{what, who, why, mode}.join(QLatin1Char('|'))});
        ++handedOut;
        // The descriptor object keeps a copy of its own; the original is closed here so that
        // the client's copy is the only write end once the answer is sent.
        QDBusUnixFileDescriptor writeEnd(ends[1]);
        ::close(ends[1]);
        return writeEnd;
    }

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
    // How many inhibitors handed out are still held by a client.
    int OpenInhibitors() {
        m_manager.collectReleasedInhibitors();
        return int(m_manager.inhibitors.size());
    }
    // "what|who|why|mode" of each inhibitor still held, oldest first.
    QStringList Inhibitors() {
        m_manager.collectReleasedInhibitors();
        QStringList descriptions;
        for (const auto& inhibitor : m_manager.inhibitors) {
            descriptions << inhibitor.description;
        }
        return descriptions;
    }
    // How many inhibitors were ever handed out.
    int InhibitorsHandedOut() { return m_manager.handedOut; }
    // Makes Inhibit answer with an error, as logind does for a request it refuses.
    void SetRefusesInhibit(bool refuses) { m_manager.refusesInhibit = refuses; }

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

// MARK: secret service

// The Secret Service (org.freedesktop.secrets) with one collection, "login", the default alias. It
// is served by hand (a virtual object) because items and prompts come and go at run time. The
// lock is the whole collection's; unlocking goes through a prompt that the user accepts unless
// prompts are set to be dismissed.
class SecretServiceObjects final : public QDBusVirtualObject {
public:
    static constexpr auto root = "/org/freedesktop/secrets";
    static constexpr auto collection = "/org/freedesktop/secrets/collection/login";

    struct Item {
        QString label;
        QMap<QString, QString> attributes;
        QByteArray secret;
        QString contentType;
    };

    bool locked = false;
    bool dismissesPrompts = false;
    int promptCount = 0;
    QMap<int, Item> items;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString path = message.path();
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        auto reply = [&](const QVariantList& values) {
            connection.send(message.createReply(values));
            return true;
        };
        auto error = [&](const char* name, const QString& text) {
            connection.send(message.createErrorReply(QString::fromLatin1(name), text));
            return true;
        };
        if (path == QLatin1String(root)) {
            if (member == QLatin1String("OpenSession")) {
                if (arguments.value(0).toString() != QLatin1String("plain")) {
                    return error("org.freedesktop.DBus.Error.NotSupported",
                                 QStringLiteral("plain"));
                }
                const QString session =
                    QStringLiteral("/org/freedesktop/secrets/session/s%1").arg(++m_lastSession);
                m_sessions.insert(session);
                return reply({QVariant::fromValue(QDBusVariant(QString())),
                              QVariant::fromValue(QDBusObjectPath(session))});
            }
            if (member == QLatin1String("SearchItems")) {
                const auto wanted = cast<QMap<QString, QString>>(arguments.value(0));
                QList<QDBusObjectPath> found;
                for (auto it = items.cbegin(); it != items.cend(); ++it) {
                    bool matches = true;
                    for (auto attribute = wanted.cbegin(); attribute != wanted.cend();
                         ++attribute) {
                        matches =
                            matches && it->attributes.value(attribute.key()) == attribute.value();
                    }
                    if (matches) {
                        found.append(itemPath(it.key()));
                    }
                }
                const QList<QDBusObjectPath> none;
                return reply({QVariant::fromValue(locked ? none : found),
                              QVariant::fromValue(locked ? found : none)});
            }
            if (member == QLatin1String("Unlock")) {
                const auto objects = cast<QList<QDBusObjectPath>>(arguments.value(0));
                if (!locked) {
                    return reply({QVariant::fromValue(objects),
                                  QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
                }
                const QString prompt =
                    QStringLiteral("/org/freedesktop/secrets/prompt/p%1").arg(++promptCount);
                m_prompts.insert(prompt, objects);
                return reply({QVariant::fromValue(QList<QDBusObjectPath>()),
                              QVariant::fromValue(QDBusObjectPath(prompt))});
            }
            if (member == QLatin1String("ReadAlias")) {
                return reply({QVariant::fromValue(
                    QDBusObjectPath(arguments.value(0).toString() == QLatin1String("default")
                                        ? QString::fromLatin1(collection)
                                        : QStringLiteral("/")))});
            }
        } else if (m_sessions.contains(path) && member == QLatin1String("Close")) {
            m_sessions.remove(path);
            return reply({});
        } else if (path == QLatin1String(collection) && member == QLatin1String("CreateItem")) {
            if (locked) {
                return error("org.freedesktop.Secret.Error.IsLocked", QStringLiteral("locked"));
            }
            const auto properties = cast<QVariantMap>(arguments.value(0));
            Item item;
            item.label =
                properties.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
            item.attributes = cast<QMap<QString, QString>>(
                properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
            const auto secret = arguments.value(1).value<QDBusArgument>();
            QDBusObjectPath session;
            QByteArray parameters;
            secret.beginStructure();
            secret >> session >> parameters >> item.secret >> item.contentType;
            secret.endStructure();
            if (!m_sessions.contains(session.path())) {
                return error("org.freedesktop.Secret.Error.NoSession", session.path());
            }
            int number = ++m_lastItem;
            if (arguments.value(2).toBool()) {
                for (auto it = items.cbegin(); it != items.cend(); ++it) {
                    if (it->attributes == item.attributes) {
                        number = it.key();
                    }
                }
            }
            items.insert(number, item);
            return reply({QVariant::fromValue(itemPath(number)),
                          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
        } else if (path.startsWith(QLatin1String(collection) + QLatin1Char('/'))) {
            const int number = path.section(QLatin1Char('/'), -1).mid(1).toInt(); // "i<n>"
            if (!items.contains(number)) {
                return error("org.freedesktop.Secret.Error.NoSuchObject", path);
            }
            if (locked) {
                return error("org.freedesktop.Secret.Error.IsLocked", QStringLiteral("locked"));
            }
            if (member == QLatin1String("GetSecret")) {
                const auto session = arguments.value(0).value<QDBusObjectPath>();
                if (!m_sessions.contains(session.path())) {
                    return error("org.freedesktop.Secret.Error.NoSession", session.path());
                }
                QDBusArgument secret;
                secret.beginStructure();
                secret << session << QByteArray() << items.value(number).secret
                       << items.value(number).contentType;
                secret.endStructure();
                return reply({QVariant::fromValue(secret)});
            }
            if (member == QLatin1String("Delete")) {
                items.remove(number);
                return reply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
            }
        } else if (m_prompts.contains(path) && member == QLatin1String("Prompt")) {
            const QList<QDBusObjectPath> objects = m_prompts.take(path);
            reply({});
            QDBusMessage completed = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
            if (dismissesPrompts) {
                completed << true << QVariant::fromValue(QDBusVariant(QString()));
            } else {
                locked = false;
                completed << false
                          << QVariant::fromValue(QDBusVariant(QVariant::fromValue(objects)));
            }
            connection.send(completed);
            return true;
        }
        return error("org.freedesktop.DBus.Error.UnknownMethod", member);
    }

private:
    template <typename T> static T cast(const QVariant& value) {
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            return qdbus_cast<T>(value.value<QDBusArgument>());
        }
        return value.value<T>();
    }
    static QDBusObjectPath itemPath(int number) {
        return QDBusObjectPath(QString::fromLatin1(collection) +
                               QStringLiteral("/i%1").arg(number));
    }

    int m_lastSession = 0;
    int m_lastItem = 0;
    QSet<QString> m_sessions;
    QHash<QString, QList<QDBusObjectPath>> m_prompts;
};

// Options: "locked" starts with the collection locked; "dismiss-prompts" has the user dismiss
// every unlock prompt.
class SecretServiceMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    SecretServiceMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        m_objects.locked = hasOption("locked");
        m_objects.dismissesPrompts = hasOption("dismiss-prompts");
        if (!m_bus.registerVirtualObject(QString::fromLatin1(SecretServiceObjects::root),
                                         &m_objects, QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export the secret service"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.secrets")};
    }

public slots:
    void SetLocked(bool locked) { m_objects.locked = locked; }
    void SetDismissesPrompts(bool dismisses) { m_objects.dismissesPrompts = dismisses; }
    int PromptCount() { return m_objects.promptCount; }
    // Every item as JSON: label, attributes, secret (as text) and content type.
    QString Items() {
        QJsonArray array;
        for (const auto& item : std::as_const(m_objects.items)) {
            QJsonObject attributes;
            for (auto it = item.attributes.cbegin(); it != item.attributes.cend(); ++it) {
                attributes.insert(it.key(), it.value());
            }
            array.append(QJsonObject{{QStringLiteral("label"), item.label},
                                     {QStringLiteral("attributes"), attributes},
                                     {QStringLiteral("secret"), QString::fromUtf8(item.secret)},
                                     {QStringLiteral("contentType"), item.contentType}});
        }
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    // Files an item directly, as another program would.
    void PutItem(const QString& service, const QString& account, const QByteArray& secret) {
        m_objects.items.insert(
            m_objects.items.isEmpty() ? 1000 : m_objects.items.lastKey() + 1000,
            {QStringLiteral("put"),
             {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}},
             secret,
             QStringLiteral("text/plain")});
    }

private:
    SecretServiceObjects m_objects;
};

// MARK: udisks2

// The disk manager's objects for the block devices named in the options ("loop7", "loop7p1"):
// the manager resolves a device path to its object; every block object offers
// Filesystem.Unmount and Loop.Delete. Option "busy": unmounting fails as with files in use.
// Calls are recorded as "<method> <device>".
class UDisksObjects final : public QDBusVirtualObject {
public:
    UDisksObjects(QStringList devices, bool busy)
        : m_devices(std::move(devices))
        , m_busy(busy) {}

    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        static const QString blocks = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
        const QString member = message.member();
        if (message.path() == QStringLiteral("/org/freedesktop/UDisks2/Manager") &&
            member == QStringLiteral("ResolveDevice")) {
            // ResolveDevice names the device by a map of properties; its "path" is the device
            // node, whose last part is the block device's name.
            const auto wanted = qdbus_cast<QVariantMap>(message.arguments().value(0));
            const QString device =
                wanted.value(QStringLiteral("path")).toString().section(u'/', -1);
            QList<QDBusObjectPath> found;
            if (m_devices.contains(device)) {
                found.append(QDBusObjectPath(blocks + device));
            }
            connection.send(message.createReply(QVariant::fromValue(found)));
            return true;
        }
        const QString device =
            message.path().startsWith(blocks) ? message.path().mid(blocks.size()) : QString();
        if (!m_devices.contains(device)) {
            return false;
        }
        const bool unmount =
            message.interface() == QStringLiteral("org.freedesktop.UDisks2.Filesystem") &&
            member == QStringLiteral("Unmount");
        const bool remove = message.interface() == QStringLiteral("org.freedesktop.UDisks2.Loop") &&
                            member == QStringLiteral("Delete");
        if (!unmount && !remove) {
            return false;
        }
        calls.append(member + u' ' + device);
        if (unmount && m_busy) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                         QStringLiteral("target is busy")));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

private:
    QStringList m_devices;
    bool m_busy;
};

class UDisksMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    UDisksMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_objects(m_options, hasOption("busy")) {
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &m_objects,
                                         QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export /org/freedesktop/UDisks2"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.UDisks2")};
    }

public slots:
    // Every Unmount and Delete received, oldest first.
    QStringList Calls() { return m_objects.calls; }

private:
    UDisksObjects m_objects;
};

// MARK: upower

const QString upowerDevicePrefix = QStringLiteral("/org/freedesktop/UPower/devices/");

class UPowerDaemon final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
    Q_PROPERTY(QString DaemonVersion MEMBER daemonVersion)

public:
    bool onBattery = false;
    QString daemonVersion = QStringLiteral("1.90.0");
    QStringList devices; // names under /org/freedesktop/UPower/devices, in order of adding

public slots:
    QList<QDBusObjectPath> EnumerateDevices() {
        QList<QDBusObjectPath> paths;
        for (const QString& name : devices) {
            paths << QDBusObjectPath(upowerDevicePrefix + name);
        }
        return paths;
    }
    QDBusObjectPath GetDisplayDevice() {
        return QDBusObjectPath(upowerDevicePrefix + QStringLiteral("DisplayDevice"));
    }

signals:
    void DeviceAdded(const QDBusObjectPath& device);
    void DeviceRemoved(const QDBusObjectPath& device);
};

// The properties of org.freedesktop.UPower.Device that clients read (types as UPower's).
class UPowerDevice final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(QString NativePath MEMBER nativePath)
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool PowerSupply MEMBER powerSupply)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(qlonglong TimeToEmpty MEMBER timeToEmpty)
    Q_PROPERTY(qlonglong TimeToFull MEMBER timeToFull)
    Q_PROPERTY(bool Online MEMBER online)

public:
    QString nativePath;
    uint type = 0;
    bool powerSupply = false;
    bool isPresent = false;
    double percentage = 0;
    uint state = 0;
    qlonglong timeToEmpty = 0;
    qlonglong timeToFull = 0;
    bool online = false; // line-power devices (type 1): the adapter is plugged in
};

// org.freedesktop.UPower with its display device, which starts as UPower shows it on a machine
// without batteries (type 0, not present, powering the machine). Devices are added, changed and
// removed through the control methods, each with the signals UPower sends.
class UPowerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    UPowerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        exportObject(QStringLiteral("/org/freedesktop/UPower"), &m_daemon);
        m_devices[QStringLiteral("DisplayDevice")] = std::make_unique<UPowerDevice>();
        m_devices[QStringLiteral("DisplayDevice")]->powerSupply = true;
        exportObject(upowerDevicePrefix + QStringLiteral("DisplayDevice"),
                     m_devices[QStringLiteral("DisplayDevice")].get());
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.freedesktop.UPower")}; }

public slots:
    void SetOnBattery(bool onBattery) {
        m_daemon.onBattery = onBattery;
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/UPower"),
                              QStringLiteral("org.freedesktop.UPower"),
                              {{QStringLiteral("OnBattery"), onBattery}});
    }
    // Sets properties of a device by their D-Bus names ("DisplayDevice" or any other name),
    // adding the device first when it is new.
    void SetDevice(const QString& name, const QVariantMap& properties) {
        auto& device = m_devices[name];
        const bool added = !device;
        if (added) {
            device = std::make_unique<UPowerDevice>();
            device->nativePath = name;
            exportObject(upowerDevicePrefix + name, device.get());
        }
        for (auto property = properties.begin(); property != properties.end(); ++property) {
            device->setProperty(property.key().toLatin1().constData(), property.value());
        }
        if (added) {
            m_daemon.devices << name;
            emit m_daemon.DeviceAdded(QDBusObjectPath(upowerDevicePrefix + name));
        } else {
            emitPropertiesChanged(m_bus, upowerDevicePrefix + name,
                                  QStringLiteral("org.freedesktop.UPower.Device"), properties);
        }
    }
    void RemoveDevice(const QString& name) {
        if (!m_daemon.devices.removeOne(name)) {
            return;
        }
        m_bus.unregisterObject(upowerDevicePrefix + name);
        m_devices.erase(name);
        emit m_daemon.DeviceRemoved(QDBusObjectPath(upowerDevicePrefix + name));
    }

private:
    UPowerDaemon m_daemon;
    std::map<QString, std::unique_ptr<UPowerDevice>> m_devices;
};

// MARK: geoclue

const QString geoClueClientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString geoClueLocationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");

class GeoClueLocation final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude MEMBER latitude)
    Q_PROPERTY(double Longitude MEMBER longitude)
    Q_PROPERTY(double Accuracy MEMBER accuracy)

public:
    double latitude = 41.0082;
    double longitude = 28.9784;
    double accuracy = 5000;
};

// A client as GeoClue hands it out: the application sets its desktop id and accuracy, starts
// it, and hears of each fix through LocationUpdated.
class GeoClueClient final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QString DesktopId MEMBER desktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel MEMBER requestedAccuracyLevel)
    Q_PROPERTY(bool Active MEMBER active)

public:
    QString desktopId;
    uint requestedAccuracyLevel = 0;
    bool active = false;
    bool denies = false;
    bool silent = false;
    int stops = 0;

public slots:
    void Start() {
        if (denies || desktopId.isEmpty()) {
            // GeoClue refuses clients without a desktop id as well.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("agent refused"));
            return;
        }
        active = true;
        if (!silent) {
            QTimer::singleShot(0, this, [this] {
                emit LocationUpdated(QDBusObjectPath(QStringLiteral("/")),
                                     QDBusObjectPath(geoClueLocationPath));
            });
        }
    }
    void Stop() {
        active = false;
        ++stops;
    }

signals:
    void LocationUpdated(const QDBusObjectPath& old, const QDBusObjectPath& location);
};

class GeoClueManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")

public slots:
    QDBusObjectPath GetClient() { return QDBusObjectPath(geoClueClientPath); }
};

class GeoClueMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    GeoClueMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_client.denies = hasOption("deny");
        m_client.silent = hasOption("silent");
        exportObject(QStringLiteral("/org/freedesktop/GeoClue2/Manager"), &m_manager);
        exportObject(geoClueClientPath, &m_client);
        exportObject(geoClueLocationPath, &m_location);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.GeoClue2")};
    }

public slots:
    QString DesktopId() { return m_client.desktopId; }
    uint AccuracyLevel() { return m_client.requestedAccuracyLevel; }
    int Stops() { return m_client.stops; }

private:
    GeoClueManager m_manager;
    GeoClueClient m_client;
    GeoClueLocation m_location;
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

// MARK: systemd

} // namespace

// One entry of EnableUnitFiles' answer: (type, file name, destination).
struct SystemdUnitFileChange {
    QString type;
    QString file;
    QString destination;
};
Q_DECLARE_METATYPE(SystemdUnitFileChange)

QDBusArgument& operator<<(QDBusArgument& argument, const SystemdUnitFileChange& change) {
    argument.beginStructure();
    argument << change.type << change.file << change.destination;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SystemdUnitFileChange& change) {
    argument.beginStructure();
    argument >> change.type >> change.file >> change.destination;
    argument.endStructure();
    return argument;
}

namespace {

// systemd's manager as far as registering a service goes. Every unit named in the options'
// first word ("enabled", "missing"; otherwise disabled) starts in that state; the calls that
// change the system are authorised the way systemd asks polkit: refused without the message's
// interactive-authorisation flag, and refused as the administrator's "no" with "deny".
class SystemdManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    SystemdManager(QString initialState, bool denies)
        : m_initialState(std::move(initialState))
        , m_denies(denies) {}

    QStringList calls;
    QHash<QString, QString> states;
    QSet<QString> started;

    QString stateOf(const QString& unit) const { return states.value(unit, m_initialState); }

public slots:
    QString GetUnitFileState(const QString& unit) {
        calls << QStringLiteral("GetUnitFileState");
        if (stateOf(unit) == QLatin1String("missing")) {
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                           QStringLiteral("Unit file %1 does not exist.").arg(unit));
            return {};
        }
        return stateOf(unit);
    }

    bool EnableUnitFiles(const QStringList& units, bool, bool,
                         QList<SystemdUnitFileChange>& changes) {
        calls << QStringLiteral("EnableUnitFiles");
        if (!authorised()) {
            return false;
        }
        for (const QString& unit : units) {
            if (stateOf(unit) == QLatin1String("missing")) {
                sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                               QStringLiteral("Unit file %1 does not exist.").arg(unit));
                return false;
            }
            if (stateOf(unit) != QLatin1String("enabled")) {
                states.insert(unit, QStringLiteral("enabled"));
                changes.append({QStringLiteral("symlink"),
                                QStringLiteral("/etc/systemd/system/sockets.target.wants/") + unit,
                                QStringLiteral("/usr/lib/systemd/system/") + unit});
            }
        }
        return true;
    }

    void Reload() {
        calls << QStringLiteral("Reload");
        authorised();
    }

    QDBusObjectPath StartUnit(const QString& unit, const QString&) {
        calls << QStringLiteral("StartUnit");
        if (!authorised()) {
            return {};
        }
        started.insert(unit);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }

private:
    bool authorised() {
        if (!message().isInteractiveAuthorizationAllowed()) {
            sendErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                QStringLiteral("Interactive authentication required."));
            return false;
        }
        if (m_denies) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Access denied"));
            return false;
        }
        return true;
    }

    QString m_initialState;
    bool m_denies;
};

class SystemdMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    SystemdMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), options)
        , m_manager(options.value(0) == QLatin1String("enabled") ||
                            options.value(0) == QLatin1String("missing")
                        ? options.value(0)
                        : QStringLiteral("disabled"),
                    options.contains(QStringLiteral("deny"))) {
        qDBusRegisterMetaType<SystemdUnitFileChange>();
        qDBusRegisterMetaType<QList<SystemdUnitFileChange>>();
        exportObject(QStringLiteral("/org/freedesktop/systemd1"), &m_manager,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.systemd1")};
    }

public slots:
    // The manager methods called so far, in order.
    QStringList Calls() const { return m_manager.calls; }
    QString UnitFileState(const QString& unit) const { return m_manager.stateOf(unit); }
    bool IsStarted(const QString& unit) const { return m_manager.started.contains(unit); }

private:
    SystemdManager m_manager;
};

// MARK: network-manager

// NetworkManager's devices and access points as its clients read them: GetDevices and the
// properties DeviceType, ActiveAccessPoint and Ssid. It has a wired device first and a Wi-Fi
// device second; the Wi-Fi device joins the network named by the option, if any, and the
// control method SetWifi changes it ("" leaves it).
class NetworkManagerObjects final : public QDBusVirtualObject {
public:
    QByteArray ssid;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        static const QString root = QStringLiteral("/org/freedesktop/NetworkManager");
        if (message.path() == root && message.member() == QStringLiteral("GetDevices")) {
            const QList<QDBusObjectPath> devices{
                QDBusObjectPath(root + QStringLiteral("/Devices/1")),
                QDBusObjectPath(root + QStringLiteral("/Devices/2"))};
            connection.send(message.createReply(QVariant::fromValue(devices)));
            return true;
        }
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
            message.member() != QStringLiteral("Get")) {
            return false;
        }
        const QString key = message.path() + u' ' + message.arguments().value(0).toString() + u'.' +
                            message.arguments().value(1).toString();
        const QString device = QStringLiteral(" org.freedesktop.NetworkManager.Device.");
        QVariant value;
        if (key == root + QStringLiteral("/Devices/1") + device + QStringLiteral("DeviceType")) {
            value = 1u;
        } else if (key ==
                   root + QStringLiteral("/Devices/2") + device + QStringLiteral("DeviceType")) {
            value = 2u;
        } else if (key == root + QStringLiteral("/Devices/2") + device +
                              QStringLiteral("Wireless.ActiveAccessPoint")) {
            value = QVariant::fromValue(QDBusObjectPath(
                ssid.isEmpty() ? QStringLiteral("/") : root + QStringLiteral("/AccessPoint/7")));
        } else if (!ssid.isEmpty() &&
                   key ==
                       root + QStringLiteral("/AccessPoint/7 "
                                             "org.freedesktop.NetworkManager.AccessPoint.Ssid")) {
            value = ssid;
        } else {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), key));
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
};

class NetworkManagerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    NetworkManagerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        m_objects.ssid = m_options.value(0).toUtf8();
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"),
                                         &m_objects, QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export /org/freedesktop/NetworkManager"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.NetworkManager")};
    }

public slots:
    void SetWifi(const QString& ssid) { m_objects.ssid = ssid.toUtf8(); }

private:
    NetworkManagerObjects m_objects;
};

// MARK: bluez

using BlueZObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;
using BlueZInterfaces = QMap<QString, QVariantMap>;

const QString blueZDevice = QStringLiteral("org.bluez.Device1");
const QString blueZBattery = QStringLiteral("org.bluez.Battery1");

QString blueZDevicePath(QString address) {
    address.replace(u':', u'_');
    return QStringLiteral("/org/bluez/hci0/dev_") + address;
}

// One device as BlueZ holds it: Device1's properties and, when it reports one, its battery.
struct BlueZDeviceEntry {
    QVariantMap properties;
    std::optional<uchar> battery;

    [[nodiscard]] BlueZInterfaces interfaces() const {
        BlueZInterfaces interfaces{{blueZDevice, properties}};
        if (battery) {
            interfaces[blueZBattery] = {
                {QStringLiteral("Percentage"), QVariant::fromValue(*battery)}};
        }
        return interfaces;
    }
};

// BlueZ's object manager at "/": its adapter and the devices set through the control methods.
// Option "deny": it refuses to tell, as for a user who may not use Bluetooth.
class BlueZRoot final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    std::map<QString, BlueZDeviceEntry> devices; // by address
    bool denies = false;

public slots:
    void GetManagedObjects() {
        setDelayedReply(true);
        if (denies) {
            connection().send(message().createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                QStringLiteral("Rejected send message")));
            return;
        }
        BlueZObjects objects;
        objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0"))]
               [QStringLiteral("org.bluez.Adapter1")] = {
                   {QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")},
                   {QStringLiteral("Alias"), QStringLiteral("orvel-test")},
                   {QStringLiteral("Powered"), true}};
        for (const auto& [address, device] : devices) {
            objects[QDBusObjectPath(blueZDevicePath(address))] = device.interfaces();
        }
        connection().send(message().createReply(QVariant::fromValue(objects)));
    }
};

// The devices' objects: Device1's Connect and Disconnect, which change Connected and announce
// it. Option "refuse-connect": Connect fails as with a device out of reach.
class BlueZDeviceObjects final : public QDBusVirtualObject {
public:
    std::function<void(const QString& address, bool connected)> setConnected;
    std::function<bool(const QString& path)> knows;
    QStringList calls;
    bool refusesConnect = false;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() != blueZDevice ||
            (member != QStringLiteral("Connect") && member != QStringLiteral("Disconnect")) ||
            !knows(message.path())) {
            return false;
        }
        QString address = message.path().section(u'/', -1).mid(4);
        address.replace(u'_', u':');
        calls.append(member + u' ' + address);
        if (member == QStringLiteral("Connect") && refusesConnect) {
            connection.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                     QStringLiteral("Page Timeout")));
            return true;
        }
        setConnected(address, member == QStringLiteral("Connect"));
        connection.send(message.createReply());
        return true;
    }
};

class BlueZMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    BlueZMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<BlueZObjects>();
        m_root.denies = hasOption("deny");
        m_objects.refusesConnect = hasOption("refuse-connect");
        m_objects.knows = [this](const QString& path) {
            return std::any_of(
                m_root.devices.begin(), m_root.devices.end(),
                [&](const auto& entry) { return blueZDevicePath(entry.first) == path; });
        };
        m_objects.setConnected = [this](const QString& address, bool connected) {
            SetDeviceProperties(address, {{QStringLiteral("Connected"), connected}});
        };
        exportObject(QStringLiteral("/"), &m_root, QDBusConnection::ExportAllSlots);
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/bluez"), &m_objects,
                                         QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export /org/bluez"));
        }
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.bluez")}; }

public slots:
    // Adds or changes the paired device with this address (an empty name: it announces none).
    void SetDevice(const QString& address, const QString& name, bool connected) {
        QVariantMap properties{{QStringLiteral("Address"), address},
                               {QStringLiteral("Alias"), name.isEmpty() ? address : name},
                               {QStringLiteral("Connected"), connected},
                               {QStringLiteral("Paired"), true}};
        if (!name.isEmpty()) {
            properties.insert(QStringLiteral("Name"), name);
        }
        const auto existing = m_root.devices.find(address);
        if (existing == m_root.devices.end()) {
            m_root.devices[address].properties = properties;
            announceAdded(address, m_root.devices[address].interfaces());
            return;
        }
        QStringList dropped;
        if (name.isEmpty() && existing->second.properties.remove(QStringLiteral("Name")) > 0) {
            dropped << QStringLiteral("Name");
        }
        SetDeviceProperties(address, properties);
        if (!dropped.isEmpty()) {
            emitPropertiesChanged(m_bus, blueZDevicePath(address), blueZDevice, {}, dropped);
        }
    }
    // Sets Device1 properties of a known device by their D-Bus names ("Icon", "Class",
    // "Paired", "Connected", "Name").
    void SetDeviceProperties(const QString& address, const QVariantMap& properties) {
        const auto device = m_root.devices.find(address);
        if (device == m_root.devices.end()) {
            return;
        }
        for (auto property = properties.begin(); property != properties.end(); ++property) {
            device->second.properties[property.key()] = property.value();
        }
        emitPropertiesChanged(m_bus, blueZDevicePath(address), blueZDevice, properties);
    }
    // The charge a known device reports; a negative one removes its battery.
    void SetBattery(const QString& address, int percentage) {
        const auto device = m_root.devices.find(address);
        if (device == m_root.devices.end()) {
            return;
        }
        const bool had = device->second.battery.has_value();
        if (percentage < 0) {
            device->second.battery.reset();
            if (had) {
                announceRemoved(address, {blueZBattery});
            }
            return;
        }
        device->second.battery = static_cast<uchar>(percentage);
        if (had) {
            emitPropertiesChanged(m_bus, blueZDevicePath(address), blueZBattery,
                                  {{QStringLiteral("Percentage"),
                                    QVariant::fromValue(static_cast<uchar>(percentage))}});
        } else {
            announceAdded(address,
                          {{blueZBattery, device->second.interfaces().value(blueZBattery)}});
        }
    }
    void RemoveDevice(const QString& address) {
        const auto device = m_root.devices.find(address);
        if (device == m_root.devices.end()) {
            return;
        }
        const QStringList interfaces = device->second.interfaces().keys();
        m_root.devices.erase(device);
        announceRemoved(address, interfaces);
    }
    // Every Connect and Disconnect received, as "<method> <address>", oldest first.
    QStringList Calls() { return m_objects.calls; }

private:
    void announceAdded(const QString& address, const BlueZInterfaces& interfaces) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
            QStringLiteral("InterfacesAdded"));
        signal << QVariant::fromValue(QDBusObjectPath(blueZDevicePath(address)))
               << QVariant::fromValue(interfaces);
        m_bus.send(signal);
    }
    void announceRemoved(const QString& address, const QStringList& interfaces) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
            QStringLiteral("InterfacesRemoved"));
        signal << QVariant::fromValue(QDBusObjectPath(blueZDevicePath(address))) << interfaces;
        m_bus.send(signal);
    }

    BlueZRoot m_root;
    BlueZDeviceObjects m_objects;
};

// MARK: mpris player

// One media player at /org/mpris/MediaPlayer2, served by hand so that a test can make it answer
// what real players send, malformed metadata included: the metadata is kept exactly as the test
// set it and goes out with the types it came in. Commands are recorded; PlayPause also toggles
// between playing and paused, as players do.
class MprisPlayerObject final : public QDBusVirtualObject {
public:
    QString identity = QStringLiteral("Test Player");
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    qlonglong position = 0;
    bool refusing = false;
    QStringList commands;
    std::function<void(const QVariantMap&)> onPlayerChanged;

    QString introspect(const QString&) const override { return {}; }

    QVariantMap playerProperties() const {
        return {{QStringLiteral("PlaybackStatus"), status},
                {QStringLiteral("Metadata"), metadata},
                {QStringLiteral("Position"), position},
                {QStringLiteral("CanControl"), true}};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (refusing) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                         QStringLiteral("refused by policy")));
            return true;
        }
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QString interface = arguments.value(0).toString();
            QVariantMap properties;
            if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) {
                properties = playerProperties();
            } else if (interface == QLatin1String("org.mpris.MediaPlayer2")) {
                properties = {{QStringLiteral("Identity"), identity}};
            }
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(properties)));
                return true;
            }
            if (member == QLatin1String("Get") &&
                properties.contains(arguments.value(1).toString())) {
                connection.send(message.createReply(QVariant::fromValue(
                    QDBusVariant(properties.value(arguments.value(1).toString())))));
                return true;
            }
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), member));
            return true;
        }
        if (message.interface() == QLatin1String("org.mpris.MediaPlayer2.Player") &&
            (member == QLatin1String("PlayPause") || member == QLatin1String("Next") ||
             member == QLatin1String("Previous"))) {
            commands << member;
            connection.send(message.createReply());
            if (member == QLatin1String("PlayPause")) {
                status = status == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                            : QStringLiteral("Playing");
                onPlayerChanged({{QStringLiteral("PlaybackStatus"), status}});
            }
            return true;
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        return true;
    }
};

class MprisPlayerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    MprisPlayerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_name =
            QStringLiteral("org.mpris.MediaPlayer2.") +
            (m_options.isEmpty() || m_options.constFirst().isEmpty() ? QStringLiteral("testplayer")
                                                                     : m_options.constFirst());
        m_player.onPlayerChanged = [this](const QVariantMap& changed) {
            emitPropertiesChanged(m_bus, path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                  changed);
        };
        if (!m_bus.registerVirtualObject(path, &m_player)) {
            fail(QStringLiteral("cannot export %1").arg(path));
        }
    }
    QStringList serviceNames() const override { return {m_name}; }

public slots:
    void SetPlaybackStatus(const QString& status) {
        m_player.status = status;
        m_player.onPlayerChanged({{QStringLiteral("PlaybackStatus"), status}});
    }
    // Kept as given, types and all.
    void SetMetadata(const QVariantMap& metadata) {
        m_player.metadata = metadata;
        m_player.onPlayerChanged({{QStringLiteral("Metadata"), metadata}});
    }
    // Players announce a jump with Seeked; a position that just runs on is not announced.
    void SetPosition(qlonglong microseconds, bool seeked) {
        m_player.position = microseconds;
        if (seeked) {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
            signal << microseconds;
            m_bus.send(signal);
        }
    }
    void SetIdentity(const QString& identity) { m_player.identity = identity; }
    // Every call is then answered with AccessDenied, as a bus policy would.
    void SetRefusing(bool refusing) { m_player.refusing = refusing; }
    // The commands received, oldest first.
    QStringList Commands() { return m_player.commands; }

private:
    static inline const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    QString m_name;
    MprisPlayerObject m_player;
};

// MARK: file manager

// The file manager's org.freedesktop.FileManager1: ShowItems records its URIs (one entry per
// call, the URIs joined by line breaks). Option "failing": every call fails.
class FileManagerObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    bool failing = false;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId)
        if (failing) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                           QStringLiteral("cannot show the items"));
            return;
        }
        shown.append(uris.join(u'\n'));
    }
};

class FileManagerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    FileManagerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_manager.failing = hasOption("failing");
        exportObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_manager,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.FileManager1")};
    }

public slots:
    // Every ShowItems received, oldest first.
    QStringList ShownItems() { return m_manager.shown; }

private:
    FileManagerObject m_manager;
};

// MARK: KDE's shortcut service

// The keys each action of each component holds, as org.kde.KGlobalAccel's setShortcut hands
// them out: a key another component holds goes to nobody.
class GlobalAccel final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")

public:
    bool refusing = false;
    // "component/action" to its key, for every registered action.
    QMap<QString, QList<int>> keys;
    QSet<QString> registered;
    QSet<int> heldElsewhere;

public slots:
    void doRegister(const QStringList& actionId) {
        if (actionId.size() >= 2) {
            registered.insert(actionId.at(0) + QLatin1Char('/') + actionId.at(1));
        }
    }
    QList<int> setShortcut(const QStringList& actionId, const QList<int>& requested, uint) {
        if (refusing) {
            sendErrorReply(QStringLiteral("org.kde.kglobalaccel.NoSuchComponent"),
                           QStringLiteral("refused"));
            return {};
        }
        const QString name = actionId.value(0) + QLatin1Char('/') + actionId.value(1);
        if (!registered.contains(name)) {
            return {};
        }
        QList<int> given;
        for (const int key : requested) {
            bool held = heldElsewhere.contains(key);
            for (auto other = keys.cbegin(); other != keys.cend(); ++other) {
                held = held || (other.key() != name && other.value().contains(key));
            }
            if (!held) {
                given.append(key);
            }
        }
        keys.insert(name, given);
        return given;
    }
    bool unregister(const QString& component, const QString& action) {
        const QString name = component + QLatin1Char('/') + action;
        keys.remove(name);
        return registered.remove(name);
    }
};

class GlobalAccelMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    GlobalAccelMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_service.refusing = hasOption("refusing");
        exportObject(QStringLiteral("/kglobalaccel"), &m_service, QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.kde.kglobalaccel")}; }

public slots:
    // A key another application's component holds.
    void TakeElsewhere(int key) { m_service.heldElsewhere.insert(key); }
    // Sends the component's pressed signal for the action, as the service does when its key is
    // pressed; false (and no signal) for an action that holds no key.
    bool Press(const QString& component, const QString& action) {
        if (m_service.keys.value(component + QLatin1Char('/') + action).isEmpty()) {
            return false;
        }
        QString path = component;
        for (QChar& character : path) {
            if (!character.isLetterOrNumber() || character.unicode() > 0x7f) {
                character = QLatin1Char('_');
            }
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/component/") + path, QStringLiteral("org.kde.kglobalaccel.Component"),
            QStringLiteral("globalShortcutPressed"));
        signal << component << action << qlonglong(1);
        return m_bus.send(signal);
    }
    // "component/action=key,key" for every action that holds a key, in name order.
    QStringList Shortcuts() {
        QStringList entries;
        for (auto entry = m_service.keys.cbegin(); entry != m_service.keys.cend(); ++entry) {
            if (entry.value().isEmpty()) {
                continue;
            }
            QStringList keys;
            for (const int key : entry.value()) {
                keys.append(QString::number(key));
            }
            entries.append(entry.key() + QLatin1Char('=') + keys.join(QLatin1Char(',')));
        }
        return entries;
    }

private:
    GlobalAccel m_service;
};

// MARK: the desktop portal's global shortcuts

struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

// org.freedesktop.portal.GlobalShortcuts at /org/freedesktop/portal/desktop: sessions made and
// their shortcuts bound as asked (less those refused), each answer a Response signal on the
// request's path, as the portal sends it.
class GlobalShortcutsPortal final : public QDBusVirtualObject {
public:
    bool cancel = false;
    QSet<QString> refused;
    // The session of the last bind and what it bound: id to trigger.
    QString boundSession;
    QMap<QString, QString> bound;
    int sessions = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (member == QLatin1String("Get") &&
                arguments.value(0).toString() ==
                    QLatin1String("org.freedesktop.portal.GlobalShortcuts") &&
                arguments.value(1).toString() == QLatin1String("version")) {
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            } else {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), member));
            }
            return true;
        }
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(arguments.size() - 1));
        const QString request =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        uint code = 0;
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            ++sessions;
            results.insert(
                QStringLiteral("session_handle"),
                QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                    .arg(sender, options.value(QStringLiteral("session_handle_token")).toString()));
        } else if (member == QLatin1String("BindShortcuts")) {
            QList<PortalShortcutEntry> asked;
            arguments.value(1).value<QDBusArgument>() >> asked;
            QList<PortalShortcutEntry> given;
            for (const PortalShortcutEntry& entry : std::as_const(asked)) {
                if (!refused.contains(entry.id)) {
                    given.append({entry.id,
                                  {{QStringLiteral("description"),
                                    entry.properties.value(QStringLiteral("description"))},
                                   {QStringLiteral("trigger_description"),
                                    entry.properties.value(QStringLiteral("preferred_trigger"))}}});
                }
            }
            if (cancel) {
                code = 1;
            } else {
                boundSession = qdbus_cast<QDBusObjectPath>(arguments.value(0)).path();
                bound.clear();
                for (const PortalShortcutEntry& entry : std::as_const(given)) {
                    bound.insert(
                        entry.id,
                        entry.properties.value(QStringLiteral("trigger_description")).toString());
                }
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(given));
            }
        } else {
            return false;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        connection.send(response);
        return true;
    }
};

class GlobalShortcutsMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    GlobalShortcutsMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
        m_portal.cancel = hasOption("cancel");
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                         &m_portal)) {
            fail(QStringLiteral("cannot export the portal"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.portal.Desktop")};
    }

public slots:
    // The portal binds no shortcut of this id from now on.
    void Refuse(const QString& id) { m_portal.refused.insert(id); }
    // "id=trigger" of each shortcut of the last bind, in id order.
    QStringList Bound() {
        QStringList entries;
        for (auto entry = m_portal.bound.cbegin(); entry != m_portal.bound.cend(); ++entry) {
            entries.append(entry.key() + QLatin1Char('=') + entry.value());
        }
        return entries;
    }
    int Sessions() { return m_portal.sessions; }
    // Sends Activated for a bound shortcut, as the portal does when its trigger is pressed.
    bool Press(const QString& id) {
        if (!m_portal.bound.contains(id)) {
            return false;
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(m_portal.boundSession)) << id << qulonglong(1)
               << QVariantMap();
        return m_bus.send(signal);
    }

private:
    GlobalShortcutsPortal m_portal;
};

// MARK: GNOME's idle monitor

// Mutter's idle monitor: the user's idle time in milliseconds, as the test sets it.
class IdleMonitorObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    quint64 idleMilliseconds = 0;

public slots:
    quint64 GetIdletime() { return idleMilliseconds; }
};

class IdleMonitorMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    IdleMonitorMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        exportObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &m_monitor,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.gnome.Mutter.IdleMonitor")};
    }

public slots:
    void SetIdleMilliseconds(qulonglong milliseconds) { m_monitor.idleMilliseconds = milliseconds; }

private:
    IdleMonitorObject m_monitor;
};

// MARK: screenshot portal

class ScreenshotPortalObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    struct Pending {
        QString handle;
        QString caller;
    };

    explicit ScreenshotPortalObject(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    uint answer = 2;
    QString uri;
    bool held = false;
    std::vector<Pending> waiting;
    // "interactive" or "at once" per request, and its request path, oldest first.
    QStringList requests;
    QStringList handles;

    // Sends the answer now set to a request's caller.
    void respond(const Pending& request) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            request.caller, request.handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        QVariantMap results;
        if (!uri.isEmpty()) {
            results.insert(QStringLiteral("uri"), uri);
        }
        signal << answer << results;
        m_bus.send(signal);
    }

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options) {
        Q_UNUSED(parentWindow);
        requests.append(options.value(QStringLiteral("interactive")).toBool()
                            ? QStringLiteral("interactive")
                            : QStringLiteral("at once"));
        // The request's path, as the portal makes it from the caller and its token.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const Pending request{QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                                  QLatin1Char('/') +
                                  options.value(QStringLiteral("handle_token")).toString(),
                              message().service()};
        handles.append(request.handle);
        if (held) {
            waiting.push_back(request);
        } else {
            // After the reply, as the portal answers once its backend has the picture.
            QTimer::singleShot(0, this, [this, request] { respond(request); });
        }
        return QDBusObjectPath(request.handle);
    }

private:
    QDBusConnection m_bus;
};

class ScreenshotPortalMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    ScreenshotPortalMode(QDBusConnection bus, QStringList options)
        : Mode(bus, std::move(options))
        , m_portal(bus) {
        exportObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.portal.Desktop")};
    }

public slots:
    // How the following requests are answered: the response code, and the uri in its results
    // (none when empty).
    void SetAnswer(uint response, const QString& uri) {
        m_portal.answer = response;
        m_portal.uri = uri;
    }
    // While held, requests wait for ReleaseHeld.
    void SetHeld(bool held) { m_portal.held = held; }
    void ReleaseHeld() {
        for (const ScreenshotPortalObject::Pending& request : std::exchange(m_portal.waiting, {})) {
            m_portal.respond(request);
        }
    }
    QStringList Requests() { return m_portal.requests; }
    QStringList Handles() { return m_portal.handles; }

private:
    ScreenshotPortalObject m_portal;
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
    {"secret-service", make<SecretServiceMode>()},
    {"hold", make<HoldMode>()},
    {"upower", make<UPowerMode>()},
    {"geoclue", make<GeoClueMode>()},
    {"udisks2", make<UDisksMode>()},
    {"systemd", make<SystemdMode>()},
    {"network-manager", make<NetworkManagerMode>()},
    {"bluez", make<BlueZMode>()},
    {"mpris-player", make<MprisPlayerMode>()},
    {"file-manager", make<FileManagerMode>()},
    {"idle-monitor", make<IdleMonitorMode>()},
    {"screenshot-portal", make<ScreenshotPortalMode>()},
    {"kglobalaccel", make<GlobalAccelMode>()},
    {"global-shortcuts", make<GlobalShortcutsMode>()},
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
