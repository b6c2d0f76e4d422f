/*
 * Turns a changing set of hot key registrations into portal sessions without waiting on the bus.
 * Registering or unregistering edits m_registrations and schedules bind(), which closes the old
 * session, asks for a new one and, once that is granted, sends the whole set through
 * bindInSession(). Both steps go through request(), which files a callback in m_pending under the
 * request's path; responded() or a failed call takes it out and runs it. A generation number ties
 * these callbacks to the bind that made them. activated() matches a press by session and shortcut
 * name before it calls the handler.
 */
#include "Platform/HotKeys/PortalHotKeyCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/DBus/BusNameOwner.h"
#include "Platform/HotKeys/KeyCodes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

namespace orvel {

namespace {

// One shortcut as the portal's methods and answers carry it: its id and properties.
struct PortalShortcut {
    // The registration's unique name. The portal sends it back in the list of bound shortcuts and
    // in Activated, where it is matched as text.
    QString id;
    QVariantMap properties;
};

} // namespace
} // namespace orvel

// The macro specialises a Qt template and has to stand at global scope, which is why the
// namespaces are closed above and opened again below.
Q_DECLARE_METATYPE(orvel::PortalShortcut)

namespace orvel {

namespace {

// Writes the D-Bus structure (sa{sv}). The reading operator below must take the fields in the same
// order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// QtDBus can marshal the structure and its list only once both are registered. The static's
// initialiser runs once per process, however many centers are made.
void registerPortalTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)registered;
}

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A text of the results as the portal gives an object path, either as a path or as text.
QString pathText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    // A missing value gives an empty text, which bind() treats as a session that was not created.
    return value.toString();
}

} // namespace

// Reads the interface's version property. An error reply, an empty one or a version that does not
// convert to at least 1 all answer false. The watcher and the connection belong to `context`, so
// nothing is answered once that is destroyed.
void PortalHotKeyCenter::askOffered(const QDBusConnection& bus, QObject* context,
                                    std::function<void(bool offered)> answer) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(interfaceName) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            const bool offered =
                reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt() >= 1;
            if (answer) {
                answer(offered);
            }
        });
}

PortalHotKeyCenter::PortalHotKeyCenter(QDBusConnection bus,
                                       std::function<ActionNames(HotKeyID)> names, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_names(std::move(names))
    , m_portal(new BusNameOwner(m_bus, QString::fromLatin1(serviceName), this)) {
    registerPortalTypes();
    // Without the portal's name, which QtDBus would wait for the bus to resolve: the sender is
    // checked for each signal instead. Every request's answer comes as a Response on a path of
    // its own; one hook takes them all.
    // The slots take the whole message and read its arguments themselves: a slot with the
    // signal's argument types makes QtDBus look their signatures up as it connects, which can
    // fail while another thread registers D-Bus types, and the hook is then silently missing.
    m_bus.connect(QString(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
                  QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
    // With neither sender nor path given, this also matches Responses to requests that are not
    // ours; responded() sorts them out by sender and path.
    m_bus.connect(QString(), QString(), requestInterface, QStringLiteral("Response"), this,
                  SLOT(responded(QDBusMessage)));
}

PortalHotKeyCenter::~PortalHotKeyCenter() {
    // Gone from QtDBus before this object is, so that a centre made later at the same address
    // neither finds these hooks nor loses its own with them.
    m_bus.disconnect(
        QString(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("Activated"), this,
        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage)));
    m_bus.disconnect(QString(), QString(), requestInterface, QStringLiteral("Response"), this,
                     SLOT(responded(uint, QVariantMap, QDBusMessage)));
    closeSession();
}

std::expected<HotKeyReference, HotKeyFailure>
PortalHotKeyCenter::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    assertInterfaceThread();
    const std::optional<QString> trigger = keycodes::portalTrigger(keyCode, modifiers);
    if (!trigger) {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard});
    }
    Registration registration{id, m_names ? m_names(id) : ActionNames{}, *trigger};
    // Without a name the id stands in, so id 7 becomes "hotkey-7". The shortcut needs some name,
    // as answers and presses are matched by it.
    if (registration.names.unique.isEmpty()) {
        registration.names.unique = QStringLiteral("hotkey-%1").arg(id.id);
    }
    // Success here means only that the registration is noted. The portal decides later, and a
    // refusal then reaches the failure handler with this reference.
    const HotKeyReference reference = m_nextReference++;
    m_registrations.emplace(reference, registration);
    scheduleBind();
    return reference;
}

void PortalHotKeyCenter::unregisterHotKey(HotKeyReference reference) {
    assertInterfaceThread();
    // An unknown reference, or one already refused and erased, leaves the current session alone.
    if (m_registrations.erase(reference) > 0) {
        scheduleBind();
    }
}

void PortalHotKeyCenter::scheduleBind() {
    if (m_bindScheduled) {
        return;
    }
    m_bindScheduled = true;
    // The registry registers one binding after another: they are bound as one set.
    QTimer::singleShot(0, this, [this] {
        // Reset before bind() runs, so that a change made from then on schedules another bind
        // instead of being lost.
        m_bindScheduled = false;
        bind();
    });
}

void PortalHotKeyCenter::closeSession() {
    if (m_session.isEmpty()) {
        return;
    }
    m_bus.send(QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), m_session,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")));
    // The call above expects no reply, so the session counts as gone at once. While this is empty,
    // activated() ignores presses.
    m_session.clear();
}

void PortalHotKeyCenter::bind() {
    // Raised even when no registrations are left, so that answers still on their way to an earlier
    // bind are outdated too.
    const quint64 generation = ++m_generation;
    // A session's shortcuts are bound once: a changed set goes to a new session.
    closeSession();
    if (m_registrations.empty()) {
        return;
    }
    // Sessions and requests draw on one counter: a center's first bind names its session orvel1,
    // the CreateSession request orvel2 and the BindShortcuts request orvel3.
    const QString token = QStringLiteral("orvel%1").arg(m_nextToken++);
    QPointer<PortalHotKeyCenter> self(this);
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), token}}},
            [self, generation](uint code, const QVariantMap& results) {
                if (!self || generation != self->m_generation) {
                    return;
                }
                const QString session = pathText(results.value(QStringLiteral("session_handle")));
                if (code != 0 || session.isEmpty()) {
                    // The references are collected first because refuse() erases from
                    // m_registrations, which must not happen while that map is being walked.
                    std::vector<HotKeyReference> all;
                    for (const auto& [reference, registration] : self->m_registrations) {
                        all.push_back(reference);
                    }
                    self->refuse(all, HotKeyFailure{HotKeyFailure::Reason::refused,
                                                    hotkeystatus::serviceUnavailable});
                    self->tellBinding(false);
                    return;
                }
                self->m_session = session;
                self->bindInSession(generation);
            });
}

void PortalHotKeyCenter::bindInSession(quint64 generation) {
    QList<PortalShortcut> shortcuts;
    std::map<QString, HotKeyReference> byName;
    for (const auto& [reference, registration] : m_registrations) {
        // The description falls back to the unique name, so the portal is given a text for the
        // shortcut in any case.
        shortcuts.append({registration.names.unique,
                          {{QStringLiteral("description"), registration.names.description.isEmpty()
                                                               ? registration.names.unique
                                                               : registration.names.description},
                           {QStringLiteral("preferred_trigger"), registration.trigger}}});
        byName.emplace(registration.names.unique, reference);
    }
    QPointer<PortalHotKeyCenter> self(this);
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
             QString(), QVariantMap()},
            [self, generation, byName](uint code, const QVariantMap& results) {
                if (!self || generation != self->m_generation) {
                    return;
                }
                QList<PortalShortcut> bound;
                const QVariant value = results.value(QStringLiteral("shortcuts"));
                // QtDBus hands over a nested list of structures still marshalled. If the value is
                // missing or has another type, `bound` stays empty and every shortcut counts as
                // refused.
                if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
                    value.value<QDBusArgument>() >> bound;
                }
                std::vector<HotKeyReference> refused;
                bool anyBound = false;
                // With A and B asked for and only B returned under code 0, A is refused as already
                // taken, B stays registered and the binding handler hears true. Any other code
                // refuses both, and it hears false.
                for (const auto& [name, reference] : byName) {
                    const bool isBound =
                        code == 0 && std::any_of(bound.cbegin(), bound.cend(),
                                                 [&name](const PortalShortcut& shortcut) {
                                                     return shortcut.id == name;
                                                 });
                    if (!isBound) {
                        refused.push_back(reference);
                    }
                    anyBound = anyBound || isBound;
                }
                // Cancelled by the user (1) or not bound: the portal gave the key to nobody.
                self->refuse(refused, code == 0 || code == 1
                                          ? HotKeyFailure{HotKeyFailure::Reason::alreadyTaken, 0}
                                          : HotKeyFailure{HotKeyFailure::Reason::refused,
                                                          hotkeystatus::serviceUnavailable});
                if (self) {
                    self->tellBinding(anyBound);
                }
            });
}

void PortalHotKeyCenter::tellBinding(bool bound) {
    if (m_bindingHandler) {
        // The copy keeps the function alive if the handler sets another binding handler while it
        // runs.
        const std::function<void(bool)> handler = m_bindingHandler;
        handler(bound);
    }
}

void PortalHotKeyCenter::refuse(const std::vector<HotKeyReference>& references,
                                HotKeyFailure failure) {
    for (const HotKeyReference reference : references) {
        // Erased before it is reported, so the handler finds the reference already gone. One that
        // an earlier handler call has unregistered meanwhile is skipped without a report. No new
        // bind is scheduled: the shortcuts that were bound keep their session.
        if (m_registrations.erase(reference) == 0) {
            continue;
        }
        if (m_failureHandler) {
            const FailureHandler handler = m_failureHandler;
            handler(reference, failure);
        }
    }
}

void PortalHotKeyCenter::request(
    const QString& method, QVariantList arguments,
    std::function<void(uint code, const QVariantMap& results)> response) {
    const QString token = QStringLiteral("orvel%1").arg(m_nextToken++);
    // The last argument must be the options map, since it is taken off, given the token and put
    // back. A value of another type there would be lost.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // The answer comes as a signal on a path made of our name and the token.
    QString sender = m_bus.baseService().mid(1);
    // A bus name of :1.42 loses its colon and becomes 1_42, so with token orvel2 the path ends in
    // request/1_42/orvel2.
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Filed before the call goes out, so the callback is in place whichever comes first, the
    // Response or an error reply.
    m_pending[path] = std::move(response);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                       QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const auto pending = m_pending.find(path);
                // A successful reply only says that the request was accepted; its outcome comes as
                // a Response, so the entry stays. After an error no Response is awaited, and the
                // callback gets code 2 with no results, which bind() and bindInSession() report as
                // an unavailable service.
                if (!finished->isError() || pending == m_pending.end()) {
                    return;
                }
                const auto answer = std::move(pending->second);
                m_pending.erase(pending);
                answer(2, {});
            });
}

void PortalHotKeyCenter::responded(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!m_portal->isOwner(message) || arguments.size() != 2) {
        return;
    }
    const uint code = arguments.at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));
    const auto pending = m_pending.find(message.path());
    if (pending == m_pending.end()) {
        return;
    }
    // Taken out before it is called, so it runs once at most. The callback may itself file a new
    // request, as the CreateSession answer does for BindShortcuts.
    const auto answer = std::move(pending->second);
    m_pending.erase(pending);
    answer(code, results);
}

void PortalHotKeyCenter::activated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty() || !m_handler || !m_portal->isOwner(message)) {
        return;
    }
    const QString shortcut = arguments.at(1).toString();
    // A press that belongs to a session since replaced is dropped, even if a shortcut of the same
    // name exists in the new one.
    if (qdbus_cast<QDBusObjectPath>(arguments.at(0)).path() != m_session) {
        return;
    }
    for (const auto& [reference, registration] : m_registrations) {
        if (registration.names.unique == shortcut) {
            const Handler handler = m_handler;
            handler(registration.id);
            // Leaves at once, because the handler may have registered or unregistered hot keys and
            // so changed the map this loop walks.
            return;
        }
    }
}

} // namespace orvel
