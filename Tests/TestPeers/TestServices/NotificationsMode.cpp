// The test services' notifications mode: org.freedesktop.Notifications.

#include "Modes.h"

#include <QDBusContext>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace {

// Plays a desktop notification server on D-Bus and lets a test inspect and steer it through a
// second, control interface. NotificationServer turns each accepted Notify call into a JSON
// record, its hints converted by hintValue, and NotificationsMode owns that server, exports it and
// hands the records out as JSON text. The control slots act on the same server object: they emit
// its signals at once, or store settings that a later Notify reads, so those must be set before
// the call they are meant for.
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
    // Other types are kept as text: a double 0.5 becomes "0.5", and a value with no string
    // conversion, such as a D-Bus structure, becomes an empty string.
    default:
        return value.toString();
    }
}

// QDBusContext supplies sendErrorReply, which works only while a slot is running for a D-Bus call.
class NotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)

public:
    explicit NotificationServer(bool inhibited)
        : m_inhibited(inhibited) {}

    bool inhibited() const { return m_inhibited; }
    // Changes the value only; the mode's SetInhibited also announces it on the bus.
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
        // A refused call takes no id, leaves no record and does not use up the early action or
        // close reason. QtDBus sends the error in place of the returned 0.
        if (refusesNotify) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
            return 0;
        }
        // Incremented before use, so the first accepted notification gets 1; the notification
        // specification never uses 0 as an id.
        const uint id = ++m_lastID;
        QJsonObject hintObject;
        for (auto it = hints.begin(); it != hints.end(); ++it) {
            hintObject.insert(it.key(), hintValue(it.value()));
        }
        // QJsonValue has no constructor for uint, so ids are cast to qint64, which also keeps
        // those above 2147483647 positive.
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
        // std::exchange empties each setting as it is read, so it affects one notification only.
        // With both set, the action is invoked first and the same id is closed after it.
        if (const auto reason = std::exchange(earlyCloseReason, std::nullopt)) {
            emit NotificationClosed(id, *reason);
        }
        return id;
    }
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                QStringLiteral("sound")};
    }
    // QtDBus sends the return value as the first output and the reference parameters after it, so
    // the caller gets name, vendor, version and specification version in that order.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Orvel tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("test-notifications");
    }
    // Records the id without checking that Notify ever gave it out, then reports it closed with 3,
    // the specification's reason for a closure requested by this call.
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
    // The base class is initialised before m_server, so hasOption can already be used in the
    // initialiser list.
    NotificationsMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_server(hasOption("inhibited")) {
        // Inhibited is the server's one declared property, so exporting only slots and signals
        // hides just that.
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
    // Emits the server's signal for whatever id is given, with no look at the recorded calls.
    void InvokeAction(uint id, const QString& key) { emit m_server.ActionInvoked(id, key); }
    // Stands for a closure by the user or the server, so it adds nothing to CloseCalls.
    void Close(uint id, uint reason) { emit m_server.NotificationClosed(id, reason); }
    void SetInhibited(bool inhibited) {
        // Stored before the change is announced, so a client that reads the property on receiving
        // the signal gets the new value.
        m_server.setInhibited(inhibited);
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/Notifications"),
                              QStringLiteral("org.freedesktop.Notifications"),
                              {{QStringLiteral("Inhibited"), inhibited}});
    }
    // Stays in force until set back to false, unlike the two settings for the next reply.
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

} // namespace

std::unique_ptr<Mode> makeNotificationsMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<NotificationsMode>(std::move(bus), std::move(options));
}

#include "NotificationsMode.moc"
