// The test services' global-shortcuts mode: the desktop portal's GlobalShortcuts.

#include "Modes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QVariantMap>

#include <utility>

namespace {

// Plays the portal's GlobalShortcuts by handling raw D-Bus messages on one path. A CreateSession
// or BindShortcuts call is answered with a request path, and its outcome follows in a Response
// signal on that path. The portal object remembers the session and triggers of the last successful
// bind; the control object reads them for Bound and needs them for Press, which sends Activated to
// that session. The entry type and its stream operators carry the shortcut lists in both
// directions, once the mode's constructor has registered them.
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

// Writes one entry as the D-Bus structure (sa{sv}). The fields must go out in the order in which
// operator>> reads them, and the begin and end calls keep them together as one list element.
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

    // Returning true tells QtDBus that the message has been answered here; false leaves it to
    // QtDBus to send the error for an unknown call.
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
        // Turns the caller's unique name into the form used in portal paths: ":1.42" loses its
        // colon and becomes "1_42".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        // The options are the last argument of both calls, whatever comes before them. With no
        // arguments the index is -1, for which value() gives an empty variant and so an empty map.
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(arguments.size() - 1));
        // Sender "1_42" with handle_token "t1" gives ".../request/1_42/t1". A client can work this
        // out before calling and so listen for the Response in time.
        const QString request =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The portal's response codes: 0 for success, 1 for a request the user cancelled.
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
            // QtDBus delivers the list still marshalled, as a QDBusArgument, so it is unpacked
            // here with the operator>> above.
            arguments.value(1).value<QDBusArgument>() >> asked;
            QList<PortalShortcutEntry> given;
            for (const PortalShortcutEntry& entry : std::as_const(asked)) {
                if (!refused.contains(entry.id)) {
                    // A refused id is simply missing from the answer, without an error. For the
                    // others the preferred trigger comes back as the trigger description, as if
                    // the user had accepted it.
                    given.append({entry.id,
                                  {{QStringLiteral("description"),
                                    entry.properties.value(QStringLiteral("description"))},
                                   {QStringLiteral("trigger_description"),
                                    entry.properties.value(QStringLiteral("preferred_trigger"))}}});
                }
            }
            if (cancel) {
                // Only the code changes: the results stay empty, and the earlier bind stays in
                // place for Bound and Press.
                code = 1;
            } else {
                boundSession = qdbus_cast<QDBusObjectPath>(arguments.value(0)).path();
                // A bind replaces the previous one whole, even one made by another session.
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
        // The reply with the request path goes out before the Response, the order a client
        // expects.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The code must stay a uint, since Response has the signature (ua{sv}) and an int would go
        // out as another type.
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
        // Both types have to be known to QtDBus before the first bind: the list is what travels in
        // the results, and its signature is built from that of its element.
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
    // Counts the CreateSession calls; nothing lowers it.
    int Sessions() { return m_portal.sessions; }
    // Sends Activated for a bound shortcut, as the portal does when its trigger is pressed.
    bool Press(const QString& id) {
        if (!m_portal.bound.contains(id)) {
            return false;
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        // The arguments are session, shortcut id, timestamp and options. The timestamp is always
        // 1, as an unsigned 64-bit value to match the signal's signature.
        signal << QVariant::fromValue(QDBusObjectPath(m_portal.boundSession)) << id << qulonglong(1)
               << QVariantMap();
        // True means that the signal was queued for sending, not that a client received it.
        return m_bus.send(signal);
    }

private:
    GlobalShortcutsPortal m_portal;
};

} // namespace

std::unique_ptr<Mode> makeGlobalShortcutsMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<GlobalShortcutsMode>(std::move(bus), std::move(options));
}

#include "GlobalShortcutsMode.moc"
