// The test services' status-notifier-watcher mode: org.kde.StatusNotifierWatcher and a tray.

#include "Platform/StatusItem/StatusNotifierTypes.h"

#include "Modes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QVariantMap>

#include <cstdio>
#include <utility>

using namespace orvel;

namespace {

constexpr auto itemInterface = "org.kde.StatusNotifierItem";

// The tray: hosts the items registered with the watcher, reading their properties after every
// change signal, as a tray does.
class Tray final : public QObject {
    Q_OBJECT

public:
    // Subscribes before any item exists, so a change signal sent right after registration is not
    // missed.
    Tray(QDBusConnection bus, bool hostRegistered)
        : m_bus(std::move(bus))
        , m_hostRegistered(hostRegistered)
        , m_owners(new QDBusServiceWatcher(this)) {
        m_owners->setConnection(m_bus);
        // Only the loss of an owner matters here: a client that quits or crashes never unregisters
        // its item itself.
        m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &Tray::dropItem);
        for (const char* name :
             {"NewTitle", "NewIcon", "NewToolTip", "NewStatus", "XAyatanaNewLabel"}) {
            // The empty service and path match every sender, so one subscription per signal serves
            // items registered later too. The slot takes no arguments, which lets it accept
            // signals with different parameter lists.
            m_bus.connect(QString(), QString(), QString::fromLatin1(itemInterface),
                          QString::fromLatin1(name), this, SLOT(onItemChanged()));
        }
    }

    QStringList items;
    bool hostRegistered() const { return m_hostRegistered; }

    // A repeated registration keeps one list entry and one watch, but is still announced and still
    // triggers a fresh read.
    void registerItem(const QString& service) {
        if (!items.contains(service)) {
            items.append(service);
            m_owners->addWatchedService(service);
        }
        emit itemRegistered(service);
        fetch(service);
    }

    // Emits even when the value is unchanged, so a test can repeat the announcement at will.
    void setHostRegistered(bool registered) {
        m_hostRegistered = registered;
        emit hostChanged(registered);
    }

    // Answers from the cache without contacting the item, so the value is as old as the last
    // successful read.
    QDBusVariant property(const QString& service, const QString& name) const {
        QVariant value = m_properties.value(service).value(name);
        // QtDBus leaves structures and arrays of structures inside a variant map undecoded, while
        // plain strings and numbers arrive ready to use. The property name picks the type to
        // decode: "ToolTip" becomes a tooltip, "IconPixmap" a list of pixmaps.
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (name == QStringLiteral("ToolTip")) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierToolTip>(argument));
            } else if (name.endsWith(QStringLiteral("Pixmap"))) {
                value = QVariant::fromValue(qdbus_cast<StatusNotifierIconPixmaps>(argument));
            }
        }
        // An invalid variant cannot be sent over D-Bus, so an unknown item or property reads as an
        // empty string.
        if (!value.isValid()) {
            value = QString();
        }
        return QDBusVariant(value);
    }

    // Counts successful reads only, and is 0 for a service never read. Dropping an item keeps its
    // count, so registering the same name again continues from there.
    int fetchCount(const QString& service) const { return m_fetchCounts.value(service); }

    void activate(const QString& service, int x, int y) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"), QString::fromLatin1(itemInterface),
            QStringLiteral("Activate"));
        call << x << y;
        // Sent without waiting: the item's reply, or its error, is discarded.
        m_bus.call(call, QDBus::NoBlock);
    }

signals:
    void itemRegistered(const QString& service);
    void itemUnregistered(const QString& service);
    void hostChanged(bool registered);

private slots:
    // The slot is not told which item changed, so it reads them all again. With two items, one
    // NewTitle raises both fetch counts.
    void onItemChanged() {
        for (const QString& service : items) {
            fetch(service);
        }
    }

private:
    // Must not block: it runs inside the item's registration call, and the client may be waiting
    // for that reply before it can answer GetAll.
    void fetch(const QString& service) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << QString::fromLatin1(itemInterface);
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, service](QDBusPendingCallWatcher* finished) {
                    // The watcher is still emitting its signal here, so it is deleted later from
                    // the event loop rather than at once.
                    finished->deleteLater();
                    QDBusPendingReply<QVariantMap> reply = *finished;
                    // A failed read leaves the earlier properties and the count as they were.
                    if (reply.isError()) {
                        std::fprintf(stderr, "fake tray: GetAll of %s failed: %s\n",
                                     qPrintable(service), qPrintable(reply.error().message()));
                        return;
                    }
                    // Replaces the whole map, so a property absent from the new answer disappears
                    // from the cache.
                    m_properties.insert(service, reply.value());
                    // Raised after the store, so a test that sees the count grow can already read
                    // the new values.
                    ++m_fetchCounts[service];
                });
    }

    // Runs when the watched name loses its owner. The list is updated before the signal, so a
    // listener that reads the registered items in response no longer finds this one.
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

// The bus face of the tray. It holds no state: properties read straight from the tray, and its
// signals repeat the tray's under the names of the protocol.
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
        // The tray reports one boolean, but the protocol has two signals without arguments, so the
        // value chooses between them.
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
    // Accepted and ignored. Whether a host is registered is decided by the "no-host" option and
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

// Option: "no-host" starts with no tray host registered (the watcher alone).
class StatusNotifierWatcherMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    // The base class is built first, so the tray can use its connection and options; the
    // parameters have been moved from by then.
    StatusNotifierWatcherMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_tray(m_bus, !hasOption("no-host")) {
        // The types must be known to QtDBus before a Property call can send tooltips or pixmaps
        // back.
        registerStatusNotifierTypes();
        // Owned by the watcher object through its parent, and created before the export that
        // publishes that object's adaptors.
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
    // Declared before the watcher object so that it is destroyed after it: the adaptor keeps a
    // plain pointer to the tray.
    Tray m_tray;
    QObject m_watcherObject;
};

} // namespace

std::unique_ptr<Mode> makeStatusNotifierWatcherMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<StatusNotifierWatcherMode>(std::move(bus), std::move(options));
}

#include "StatusNotifierWatcherMode.moc"
