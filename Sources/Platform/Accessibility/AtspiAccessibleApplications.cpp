/*
 * Keeps track of which application on the accessibility bus has its window in front, by listening
 * to window events and asking about each sender. The constructor finds the bus's address,
 * connectTo opens the connection in the background, and follow, back on the interface thread,
 * subscribes and starts the search for a window that was active beforehand. The signal slots and
 * that search both end in activate or deactivate, which move m_active, while learn fills
 * m_applications with answers that arrive later. The getters read only this state, so they do not
 * wait, and changed() tells a listener to read them again.
 */
#include "Platform/Accessibility/AtspiAccessibleApplications.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QUuid>

namespace orvel {

namespace {

// Serves both as the registry's bus name and as the interface of its RegisterEvent call.
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString windowEvents = QStringLiteral("org.a11y.atspi.Event.Window");
const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// The events the registry is asked to have the applications send; an application's bridge sends
// an event only while some listener asked for it.
const QStringList followedEvents{QStringLiteral("window:activate"),
                                 QStringLiteral("window:deactivate"),
                                 QStringLiteral("object:state-changed:active")};

// An accessible object: its application's connection and its path there.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Reads the fields in wire order: the pair has the D-Bus signature (so), a string and then an
// object path, so swapping the two would no longer match what the bus sends.
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// Qt needs this direction as well to register the type, because it works out the D-Bus signature
// by marshalling a value; the code here only ever reads references.
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

// The bit of a state set that says a window is active.
constexpr uint activeState = 1U << 1;

} // namespace

} // namespace orvel

// Has to stand outside the namespace, and ahead of the code that registers the type and reads
// replies holding it.
Q_DECLARE_METATYPE(orvel::ObjectReference)

namespace orvel {

AtspiAccessibleApplications::AtspiAccessibleApplications(const QDBusConnection& sessionBus,
                                                         Scheduler& scheduler, qint64 ownProcess,
                                                         BackgroundExecutor executor,
                                                         QObject* parent)
    : QObject(parent)
    , m_sessionBus(sessionBus)
    , m_ownProcess(ownProcess)
    , m_runner(scheduler, std::move(executor)) {
    // With the environment variable set, the session bus is not asked at all. When the question to
    // it fails, nothing tries again: isFollowing() stays false and no application is ever active.
    assertInterfaceThread();
    const QString given = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!given.isEmpty()) {
        connectTo(given);
        return;
    }
    // The bus's launcher may have to be started first: the answer comes when it has.
    const QDBusPendingCall asked = m_sessionBus.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    // A child of this object, so a reply that comes after the object's destruction reaches no one.
    auto* watcher = new QDBusPendingCallWatcher(asked, this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            // Deleted later and not on the spot, because the watcher is still emitting its signal
            // and its reply is read on the next line.
            call->deleteLater();
            const QDBusPendingReply<QString> reply = *call;
            if (reply.isError() || reply.value().isEmpty()) {
                qInfo().noquote() << "clipboard: no accessibility bus:" << reply.error().message();
                return;
            }
            connectTo(reply.value());
        });
}

// The name belongs to this object alone (connectTo makes it with a fresh UUID), so closing it
// takes the bus away from no one else. Our own reference is dropped before the named connection is
// closed.
AtspiAccessibleApplications::~AtspiAccessibleApplications() {
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

void AtspiAccessibleApplications::connectTo(const QString& address) {
    // Connecting waits for the bus's greeting: not on the interface thread.
    const QString name = QStringLiteral("orvel-a11y-") + QUuid::createUuid().toString();
    // The first function runs in the background and captures only copied strings, not this object;
    // the second gets its result on the interface thread. Just the name crosses over, since Qt
    // finds the connection again by it, and an empty name stands for failure.
    m_runner.run(
        [address, name] {
            const QDBusConnection made = QDBusConnection::connectToBus(address, name);
            if (!made.isConnected()) {
                qInfo().noquote() << "clipboard: the accessibility bus at" << address
                                  << "refused the connection:" << made.lastError().message();
                // Qt keeps the name registered even for a connection that failed, so the entry is
                // taken out here.
                QDBusConnection::disconnectFromBus(name);
                return QString();
            }
            return name;
        },
        [this](const QString& connected) {
            if (!connected.isEmpty()) {
                follow(connected);
            }
        });
}

// The order matters: the signals are subscribed to before the registry is asked for events and
// before the search for the active window starts, so an activation that happens while those
// questions are out is still heard.
void AtspiAccessibleApplications::follow(const QString& connectionName) {
    assertInterfaceThread();
    m_connectionName = connectionName;
    // Looks up the connection already opened under this name; no second one is made. From here on
    // isFollowing() is true.
    m_bus = std::make_unique<QDBusConnection>(connectionName);
    // Empty service and path match every sender and object; the slots tell the applications apart
    // by the message's sender.
    m_bus->connect(QString(), QString(), windowEvents, QStringLiteral("Activate"), this,
                   SLOT(windowActivated(QDBusMessage)));
    m_bus->connect(QString(), QString(), windowEvents, QStringLiteral("Deactivate"), this,
                   SLOT(windowDeactivated(QDBusMessage)));
    // The list becomes a match on the signal's first argument, so the bus holds back changes of
    // other states. The empty string after it leaves the signature open.
    m_bus->connect(QString(), QString(), objectEvents, QStringLiteral("StateChanged"),
                   {QStringLiteral("active")}, QString(), this, SLOT(stateChanged(QDBusMessage)));
    // An application that goes away leaves no window active.
    m_watcher = new QDBusServiceWatcher(QString(), *m_bus,
                                        QDBusServiceWatcher::WatchForUnregistration, this);
    // A bus does not hand out a unique connection name twice, so the entry can be forgotten: an
    // application that comes back has a new name and is learned afresh by activate. Dropping the
    // watch too keeps the list from growing with each application that was ever seen.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& gone) {
                m_watcher->removeWatchedService(gone);
                m_applications.remove(gone);
                if (gone == m_active) {
                    m_active.clear();
                    emit changed();
                }
            });
    for (const QString& event : followedEvents) {
        // Not waited for: the registry is started by the bus when first asked.
        m_bus->asyncCall(QDBusMessage::createMethodCall(
                             registryService, QStringLiteral("/org/a11y/atspi/registry"),
                             registryService, QStringLiteral("RegisterEvent"))
                         << event);
    }
    qInfo().noquote() << "clipboard: following the active application on the accessibility bus";
    findActiveWindow();
    emit changed();
}

// Walks three levels without waiting: the registry root's children are the applications, their
// children are the windows, and each window is asked for its state set. Three applications with
// two windows each make 1 + 3 + 6 = 10 calls. An error on one level ends only that branch.
void AtspiAccessibleApplications::findActiveWindow() {
    // A window active before this process listened sent its activation to no one: the
    // applications' windows are asked for their state once, and an event that comes meanwhile
    // wins.
    qDBusRegisterMetaType<ObjectReference>();
    // The list is registered in addition to its element, since the replies to GetChildren are read
    // as such lists.
    qDBusRegisterMetaType<QList<ObjectReference>>();
    const auto children = [this](const QString& service, const QString& path) {
        return m_bus->asyncCall(QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.a11y.atspi.Accessible"),
            QStringLiteral("GetChildren")));
    };
    // The handler's type is left open because each level passes a different lambda. Those lambdas
    // capture the two local helpers by value: the locals are gone by the time a reply arrives.
    const auto answered = [this](const QDBusPendingCall& call, auto handle) {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [handle = std::move(handle)](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    handle(*finished);
                });
    };
    answered(children(registryService, QStringLiteral("/org/a11y/atspi/accessible/root")),
             [this, children, answered](const QDBusPendingCall& call) {
                 const QDBusPendingReply<QList<ObjectReference>> applications = call;
                 if (applications.isError()) {
                     return;
                 }
                 for (const ObjectReference& application : applications.value()) {
                     answered(
                         children(application.service, application.path.path()),
                         [this, answered](const QDBusPendingCall& windowsCall) {
                             const QDBusPendingReply<QList<ObjectReference>> windows = windowsCall;
                             if (windows.isError()) {
                                 return;
                             }
                             for (const ObjectReference& window : windows.value()) {
                                 answered(m_bus->asyncCall(QDBusMessage::createMethodCall(
                                              window.service, window.path.path(),
                                              QStringLiteral("org.a11y.atspi.Accessible"),
                                              QStringLiteral("GetState"))),
                                          [this, service = window.service](
                                              const QDBusPendingCall& state) {
                                              const QDBusPendingReply<QList<uint>> bits = state;
                                              // The state set comes as 32-bit words with the
                                              // lowest states first, so the active bit is in the
                                              // first word: 0x0A & 0x02 is 2, active, while 0x08 &
                                              // 0x02 is 0. The test of m_active comes last and
                                              // lets an application that an event, or an earlier
                                              // reply, has already named stay in place.
                                              if (!bits.isError() && !bits.value().isEmpty() &&
                                                  (bits.value().constFirst() & activeState) != 0 &&
                                                  m_active.isEmpty()) {
                                                  activate(service);
                                              }
                                          });
                             }
                         });
                 }
             });
}

// Only follow sets m_bus, so a connection that was refused or is still being made counts as not
// following.
bool AtspiAccessibleApplications::isFollowing() const {
    assertInterfaceThread();
    return m_bus != nullptr;
}

std::optional<AccessibleApplications::Application>
AtspiAccessibleApplications::activeApplication() const {
    assertInterfaceThread();
    if (m_active.isEmpty()) {
        return std::nullopt;
    }
    // An application turns active before learn's answers are in, and is held back until one of
    // them is. Either is enough: a name with process 0 is returned, an empty name with process 0
    // is not. Each answer emits changed(), so a listener gets to ask again.
    const auto found = m_applications.constFind(m_active);
    if (found == m_applications.constEnd() || (found->name.isEmpty() && found->processID == 0)) {
        return std::nullopt;
    }
    return *found;
}

// The event's arguments are not needed: m_active names a connection and not a window, so the
// sender is all there is to know.
void AtspiAccessibleApplications::windowActivated(const QDBusMessage& message) {
    activate(message.service());
}

void AtspiAccessibleApplications::windowDeactivated(const QDBusMessage& message) {
    deactivate(message.service());
}

void AtspiAccessibleApplications::stateChanged(const QDBusMessage& message) {
    // (state name, 1 when set and 0 when cleared, …): only "active" reaches here.
    const QList<QVariant> arguments = message.arguments();
    // The second argument is read below; a shorter message is ignored so that the list is not
    // indexed past its end.
    if (arguments.size() < 2) {
        return;
    }
    if (arguments.at(1).toInt() != 0) {
        activate(message.service());
    } else {
        deactivate(message.service());
    }
}

void AtspiAccessibleApplications::activate(const QString& sender) {
    assertInterfaceThread();
    if (sender.isEmpty()) {
        return;
    }
    if (!m_applications.contains(sender)) {
        // The empty entry goes in before the questions are asked, because learn's replies fill
        // only an entry that exists. It also keeps a second activation from asking again while the
        // first answers are still out.
        m_applications.insert(sender, Application{});
        m_watcher->addWatchedService(sender);
        learn(sender);
    }
    // This process's own window is no other application's: nothing else is active then.
    const bool own = m_applications.value(sender).processID == m_ownProcess;
    // On an application's first event its process is still 0, so even this process is not
    // recognised yet; learn clears m_active once the id shows whose window it was.
    const QString active = own ? QString() : sender;
    // Switching between two windows of one application, or hearing of the same activation through
    // both kinds of event, changes nothing and emits nothing.
    if (active != m_active) {
        m_active = active;
        emit changed();
    }
}

// Only the active connection can clear m_active. When the front passes from A to B and B's
// activation arrives first, A's late deactivation finds B there and is ignored.
void AtspiAccessibleApplications::deactivate(const QString& sender) {
    assertInterfaceThread();
    if (!sender.isEmpty() && sender == m_active) {
        m_active.clear();
        emit changed();
    }
}

// Asks two independent questions whose answers may come in either order; each fills its own field
// and emits changed(). One that fails leaves its field at the default, and the other still counts.
void AtspiAccessibleApplications::learn(const QString& sender) {
    // Its process, as the bus knows the connection's…
    const QDBusPendingCall process = m_bus->asyncCall(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
        << sender);
    auto* processWatcher = new QDBusPendingCallWatcher(process, this);
    connect(processWatcher, &QDBusPendingCallWatcher::finished, this,
            [this, sender](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                // Looked up again by name, because the application may have left the bus since the
                // question, and a reference into the hash would not outlast later inserts and
                // removals.
                const auto found = m_applications.find(sender);
                if (reply.isError() || found == m_applications.end()) {
                    return;
                }
                found->processID = qint64(reply.value());
                // The activation came before the process was known and was taken for another
                // application's; it is withdrawn now.
                if (found->processID == m_ownProcess && m_active == sender) {
                    m_active.clear();
                }
                emit changed();
            });
    // …and the name it gives itself, on its root object.
    const QDBusPendingCall name = m_bus->asyncCall(
        QDBusMessage::createMethodCall(sender, QStringLiteral("/org/a11y/atspi/accessible/root"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
        << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name"));
    auto* nameWatcher = new QDBusPendingCallWatcher(name, this);
    connect(nameWatcher, &QDBusPendingCallWatcher::finished, this,
            [this, sender](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                const auto found = m_applications.find(sender);
                if (reply.isError() || found == m_applications.end()) {
                    return;
                }
                // The property arrives wrapped in a D-Bus variant, which is unwrapped before the
                // string is read.
                found->name = reply.value().variant().toString();
                emit changed();
            });
}

} // namespace orvel
