// The test services' secret-service mode: org.freedesktop.secrets.

#include "Modes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QVariantMap>

#include <utility>

namespace {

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
    // Counts the prompts Unlock has created, shown or not, and numbers their paths.
    int promptCount = 0;
    // Keyed by the number in the item's path, so key 3 is ".../login/i3"; the map's order makes
    // searches and listings run by ascending number.
    QMap<int, Item> items;

    QString introspect(const QString&) const override { return {}; }

    // Dispatches on the object path first and the member second. Each branch sends a reply or an
    // error and returns true, so QtDBus never has to answer for a path below the root.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString path = message.path();
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        // Both helpers return true so that a branch can send its answer and leave in one
        // statement.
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
                // Only the unencrypted "plain" algorithm is offered; a client that asks for
                // another gets NotSupported and can fall back to it.
                if (arguments.value(0).toString() != QLatin1String("plain")) {
                    return error("org.freedesktop.DBus.Error.NotSupported",
                                 QStringLiteral("plain"));
                }
                // Session paths count up from s1 and are not reused after Close, so a closed
                // session stays invalid.
                const QString session =
                    QStringLiteral("/org/freedesktop/secrets/session/s%1").arg(++m_lastSession);
                m_sessions.insert(session);
                // The first output is the algorithm's own, for which plain has nothing to say; the
                // variant must still hold some value to be sent.
                return reply({QVariant::fromValue(QDBusVariant(QString())),
                              QVariant::fromValue(QDBusObjectPath(session))});
            }
            if (member == QLatin1String("SearchItems")) {
                const auto wanted = cast<QMap<QString, QString>>(arguments.value(0));
                QList<QDBusObjectPath> found;
                // An item matches when it has every wanted attribute with the same value; further
                // attributes do not matter, and an empty request matches all items.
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
                // The reply has two lists, unlocked then locked. The lock covers the whole
                // collection, so all matches go into one and the other stays empty.
                const QList<QDBusObjectPath> none;
                return reply({QVariant::fromValue(locked ? none : found),
                              QVariant::fromValue(locked ? found : none)});
            }
            if (member == QLatin1String("Unlock")) {
                const auto objects = cast<QList<QDBusObjectPath>>(arguments.value(0));
                // Nothing to unlock: the objects come back as unlocked at once, and the path "/"
                // says that no prompt is needed.
                if (!locked) {
                    return reply({QVariant::fromValue(objects),
                                  QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
                }
                const QString prompt =
                    QStringLiteral("/org/freedesktop/secrets/prompt/p%1").arg(++promptCount);
                // The objects are kept under the prompt's path, because the later Prompt call
                // names only that path and Completed has to return them.
                m_prompts.insert(prompt, objects);
                return reply({QVariant::fromValue(QList<QDBusObjectPath>()),
                              QVariant::fromValue(QDBusObjectPath(prompt))});
            }
            if (member == QLatin1String("ReadAlias")) {
                // An alias other than "default" gives "/", the protocol's way to say that no
                // collection has it.
                return reply({QVariant::fromValue(
                    QDBusObjectPath(arguments.value(0).toString() == QLatin1String("default")
                                        ? QString::fromLatin1(collection)
                                        : QStringLiteral("/")))});
            }
        } else if (m_sessions.contains(path) && member == QLatin1String("Close")) {
            m_sessions.remove(path);
            return reply({});
        } else if (path == QLatin1String(collection) && member == QLatin1String("CreateItem")) {
            // Checked before anything is read, so a locked collection takes in no part of the
            // item.
            if (locked) {
                return error("org.freedesktop.Secret.Error.IsLocked", QStringLiteral("locked"));
            }
            const auto properties = cast<QVariantMap>(arguments.value(0));
            Item item;
            item.label =
                properties.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
            item.attributes = cast<QMap<QString, QString>>(
                properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
            // The secret arrives as a structure and must be read in its wire order: session,
            // parameters, value, content type. The parameters are read only to reach the value
            // behind them.
            const auto secret = arguments.value(1).value<QDBusArgument>();
            QDBusObjectPath session;
            QByteArray parameters;
            secret.beginStructure();
            secret >> session >> parameters >> item.secret >> item.contentType;
            secret.endStructure();
            // The session is known only once the structure is read. Failing here stores nothing
            // and uses up no item number.
            if (!m_sessions.contains(session.path())) {
                return error("org.freedesktop.Secret.Error.NoSession", session.path());
            }
            int number = ++m_lastItem;
            // With the replace flag set, an item with exactly the same attributes keeps its number
            // and path. The number taken above is spent all the same: if i1 is replaced, the next
            // new item is i3.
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
            // Takes the last path segment and drops its first letter: ".../login/i12" gives "i12",
            // then 12. Text that is no number gives 0, which is never a key, so it ends in
            // NoSuchObject.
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
                // Built by hand in the order CreateItem reads it. The parameters are empty because
                // a plain session carries the secret unencrypted.
                QDBusArgument secret;
                secret.beginStructure();
                secret << session << QByteArray() << items.value(number).secret
                       << items.value(number).contentType;
                secret.endStructure();
                return reply({QVariant::fromValue(secret)});
            }
            if (member == QLatin1String("Delete")) {
                items.remove(number);
                // The path "/" means that the deletion needs no prompt.
                return reply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
            }
        } else if (m_prompts.contains(path) && member == QLatin1String("Prompt")) {
            // Taken out of the map, so a prompt runs once; a second Prompt call on its path gets
            // UnknownMethod.
            const QList<QDBusObjectPath> objects = m_prompts.take(path);
            // Sent first so that the caller's Prompt call is answered before Completed arrives.
            reply({});
            QDBusMessage completed = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
            // Completed carries a dismissed flag and a result. A dismissed prompt leaves the
            // collection locked; an accepted one unlocks it before the signal goes out, so a
            // client may fetch secrets as soon as it hears.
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
    // QtDBus hands over compound types it does not unpack itself, such as a string map, as a
    // QDBusArgument still to be read; other values are already in the variant. This accepts both.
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
        // QtDBus has to know the attribute map's type to convert it to and from D-Bus.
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
    // Applies from the next call on, without a signal; prompts handed out earlier stay usable.
    void SetLocked(bool locked) { m_objects.locked = locked; }
    // Read when a prompt runs, not when Unlock creates it, so it also decides prompts already
    // handed out.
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
        // Numbers these items 1000 past the highest key, apart from CreateItem's own count: with
        // i1 and i2 present the new item is i1002, and the next CreateItem still makes i3. The
        // lock is not consulted and no session is needed.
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

} // namespace

// The mode's class is local to this source file, so the rest of the program creates it through
// this function and sees only a Mode.
std::unique_ptr<Mode> makeSecretServiceMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<SecretServiceMode>(std::move(bus), std::move(options));
}

#include "SecretServiceMode.moc"
