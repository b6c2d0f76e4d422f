// A stand-in for a desktop tray on the test's private session bus: it owns
// org.kde.StatusNotifierWatcher, hosts the items registered with it (reading their properties
// after every change signal, as a tray does) and answers the test on a control interface.
//
// Usage: FakeStatusNotifierWatcher [--no-host]

#include "Platform/StatusItem/StatusNotifierTypes.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QVariantMap>

#include <cstdio>

using namespace orvel;

namespace {

constexpr auto itemInterface = "org.kde.StatusNotifierItem";

// Holds the state that both adaptors below expose. A registration or a change signal leads to
// fetch, whose reply fills m_properties, and property and fetchCount read what has arrived so far.
class Tray final : public QObject {
    Q_OBJECT

public:
    Tray(QDBusConnection bus, bool hostRegistered)
        : m_bus(std::move(bus))
        , m_hostRegistered(hostRegistered)
        , m_owners(new QDBusServiceWatcher(this)) {
        m_owners->setConnection(m_bus);
        // An item that goes away without a word, for example because its process ended, is noticed
        // when its bus name disappears.
        m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &Tray::dropItem);
        for (const char* name :
             {"NewTitle", "NewIcon", "NewToolTip", "NewStatus", "XAyatanaNewLabel"}) {
            // The empty service and path match any sender, so items need no subscription of their
            // own. The slot takes no arguments, so whatever a signal carries is dropped.
            m_bus.connect(QString(), QString(), QString::fromLatin1(itemInterface),
                          QString::fromLatin1(name), this, SLOT(onItemChanged()));
        }
    }

    QStringList items;
    bool hostRegistered() const { return m_hostRegistered; }

    void registerItem(const QString& service) {
        // Registering the same service again adds no second entry or watch, but it is still
        // announced and its properties are fetched anew.
        if (!items.contains(service)) {
            items.append(service);
            m_owners->addWatchedService(service);
        }
        // Sent before the properties have arrived; a test that needs them has to wait until
        // FetchCount rises.
        emit itemRegistered(service);
        fetch(service);
    }

    void setHostRegistered(bool registered) {
        m_hostRegistered = registered;
        emit hostChanged(registered);
    }

    // Answers from the last fetched properties and does not ask the item itself.
    QDBusVariant property(const QString& service, const QString& name) const {
        QVariant value = m_properties.value(service).value(name);
        // Structured values inside a GetAll reply arrive still marshalled, as QDBusArgument. They
        // are converted to their registered types here so that they can be sent on to the test;
        // simple values such as strings pass through unchanged.
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (name == QStringLiteral("ToolTip")) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierToolTip>(argument));
            } else if (name.endsWith(QStringLiteral("Pixmap"))) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierIconPixmaps>(argument));
            }
        }
        // An invalid QVariant cannot be sent over D-Bus, so an unknown service or property is
        // answered with an empty string.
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
        // NoBlock sends the call without waiting for a reply, so the tray keeps serving the bus
        // while the item handles the click.
        m_bus.call(call, QDBus::NoBlock);
    }

signals:
    void itemRegistered(const QString& service);
    void itemUnregistered(const QString& service);
    void hostChanged(bool registered);

private slots:
    void onItemChanged() {
        // The slot does not know which item sent the signal, so it fetches them all: with two
        // items registered, one signal leads to two fetches.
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
        // The call is asynchronous so that the event loop keeps running. Several fetches of one
        // service may be under way together, each with its own watcher.
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, service](QDBusPendingCallWatcher* finished) {
                    // Deferred, because the watcher is still emitting the signal that runs this
                    // lambda.
                    finished->deleteLater();
                    QDBusPendingReply<QVariantMap> reply = *finished;
                    // On failure the previously stored properties and the count stay as they were.
                    if (reply.isError()) {
                        std::fprintf(stderr, "fake tray: GetAll of %s failed: %s\n",
                                     qPrintable(service), qPrintable(reply.error().message()));
                        return;
                    }
                    m_properties.insert(service, reply.value());
                    // Raised after the properties are stored, so a test that sees a higher count
                    // reads values at least that recent.
                    ++m_fetchCounts[service];
                });
    }

    // The fetch count is kept: a service that registers again under the same name continues from
    // its old number, so tests should compare counts and not expect 1.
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

// Qt exports an adaptor's slots, signals and properties under their C++ names, so renaming one
// changes the D-Bus interface that items talk to.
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
        // The protocol has separate signals for a host coming and going, so the flag is split into
        // two.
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
    // Accepted and ignored: whether a host is present is decided by --no-host and
    // SetHostRegistered.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    Tray* m_tray;
};

// The test's side of the tray, on an interface and object path of its own. Its slots forward to
// the same Tray, so it sees the state that the items' registrations produced.
class ControlAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.qelvoran.Orvel.Test.Tray")

public:
    ControlAdaptor(QObject* parent, Tray* tray)
        : QDBusAbstractAdaptor(parent)
        , m_tray(tray) {}

public slots:
    QStringList Items() { return m_tray->items; }
    // Returning a QDBusVariant lets one method answer with strings, tooltips or pixmaps alike.
    QDBusVariant Property(const QString& service, const QString& name) {
        return m_tray->property(service, name);
    }
    int FetchCount(const QString& service) { return m_tray->fetchCount(service); }
    void Activate(const QString& service, int x, int y) { m_tray->activate(service, x, y); }
    void SetHostRegistered(bool registered) { m_tray->setHostRegistered(registered); }

private:
    Tray* m_tray;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Comes before any bus traffic, since the tooltip and pixmap types must be known to Qt D-Bus
    // before they can be converted or sent.
    registerStatusNotifierTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake tray: no session bus\n");
        return 2;
    }
    const bool hostRegistered = !application.arguments().contains(QStringLiteral("--no-host"));
    // Declared before the two exported objects and so destroyed after them; the adaptors they own
    // hold plain pointers to it.
    Tray tray(bus, hostRegistered);
    // Two objects, because the adaptors of one object would share its path. Each owns its adaptor
    // as a child, which is why the results of new are not kept.
    QObject watcherObject;
    new WatcherAdaptor(&watcherObject, &tray);
    QObject controlObject;
    new ControlAdaptor(&controlObject, &tray);
    // The name is claimed last: once a client sees the watcher on the bus, both objects already
    // answer.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcherObject) ||
        !bus.registerObject(QStringLiteral("/Test"), &controlObject) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "fake tray: cannot register on the bus\n");
        return 3;
    }
    return application.exec();
}

#include "FakeStatusNotifierWatcher.moc"
