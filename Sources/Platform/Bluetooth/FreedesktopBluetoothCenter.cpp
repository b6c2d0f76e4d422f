/*
 * Mirrors BlueZ's object tree in m_objects and answers adapters() and devices() from that copy,
 * without a bus call. refresh() replaces the copy with a whole read; while observing, three signal
 * slots patch it. The signals are subscribed without a sender, so each slot first checks that its
 * message comes from BlueZ's owner. m_generation goes up when that owner changes during observing,
 * which makes answers to earlier reads stale. Connecting and disconnecting only send a call: the
 * new state reaches the copy through signals or a refresh.
 */
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/DBus/BusNameOwner.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace orvel {

namespace {
const QString service = QStringLiteral("org.bluez");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString batteryInterface = QStringLiteral("org.bluez.Battery1");
const QString accessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
// A connection attempt waits for the device to answer over the air.
constexpr int connectTimeoutMilliseconds = 30'000;
} // namespace

QList<BluetoothAdapter> blueZAdapters(const DBusManagedObjects& objects) {
    QList<BluetoothAdapter> adapters;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        const auto properties = object->find(adapterInterface);
        if (properties == object->end()) {
            continue;
        }
        BluetoothAdapter adapter;
        adapter.path = object.key().path();
        adapter.address = properties->value(QStringLiteral("Address")).toString();
        // Name counts only when there is no Alias at all; an Alias that is present but empty is
        // kept. Properties that are absent read as an empty string or false.
        adapter.name =
            properties->value(QStringLiteral("Alias"), properties->value(QStringLiteral("Name")))
                .toString();
        adapter.isPowered = properties->value(QStringLiteral("Powered")).toBool();
        adapters.append(adapter);
    }
    return adapters;
}

QList<BluetoothDevice> blueZDevices(const DBusManagedObjects& objects) {
    QList<BluetoothDevice> devices;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        const auto properties = object->find(deviceInterface);
        if (properties == object->end()) {
            continue;
        }
        BluetoothDevice device;
        device.path = object.key().path();
        device.address = properties->value(QStringLiteral("Address")).toString();
        // There is no step to Alias here as there is for adapters, so a device without a Name
        // keeps an empty name.
        device.name = properties->value(QStringLiteral("Name")).toString();
        device.icon = properties->value(QStringLiteral("Icon")).toString();
        device.deviceClass = properties->value(QStringLiteral("Class")).toUInt();
        device.isPaired = properties->value(QStringLiteral("Paired")).toBool();
        device.isConnected = properties->value(QStringLiteral("Connected")).toBool();
        // The battery is a second interface on the same object as the device, so no search by path
        // is needed.
        if (const auto battery = object->find(batteryInterface); battery != object->end()) {
            bool isNumber = false;
            const int percentage = battery->value(QStringLiteral("Percentage")).toInt(&isNumber);
            // A charge of 0 is a real value and kept. A missing property fails the conversion, and
            // 101 fails the range; both leave the charge unset.
            if (isNumber && percentage >= 0 && percentage <= 100) {
                device.batteryPercentage = percentage;
            }
        }
        devices.append(device);
    }
    return devices;
}

FreedesktopBluetoothCenter::FreedesktopBluetoothCenter(QDBusConnection bus, QObject* parent)
    : BluetoothCenter(parent)
    , m_bus(std::move(bus)) {
    // QtDBus can only unpack these nested maps once their types are registered, so this comes
    // before any call or signal that carries them.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<DBusManagedObjects>();
    // Without a bus m_blueZ stays null. The slots use it unchecked, which holds because
    // startObserving() then returns before it subscribes them.
    if (!m_bus.isConnected()) {
        return;
    }
    // Followed from the start, so that the owner is known by the time observing begins.
    m_blueZ = new BusNameOwner(m_bus, service, this);
    connect(m_blueZ, &BusNameOwner::ownerChanged, this,
            [this](const QString&, const QString& newOwner) {
                if (!m_isObserving) {
                    return;
                }
                // Raised before the copy is emptied or read again. A refresh sent at generation 0
                // whose answer comes after BlueZ left finds generation 1 and cannot bring the old
                // objects back, while the refresh below already carries the new number.
                ++m_generation;
                if (newOwner.isEmpty()) {
                    replaceObjects({});
                } else {
                    refresh({});
                }
            });
    // A device announced before the bus named BlueZ's owner was dropped with the signal, as a
    // forgery would be; reading the objects once the owner is known brings it back.
    connect(m_blueZ, &BusNameOwner::known, this, [this](const QString& owner) {
        if (m_isObserving && !owner.isEmpty()) {
            refresh({});
        }
    });
}

FreedesktopBluetoothCenter::~FreedesktopBluetoothCenter() {
    // stopObserving() asserts the interface thread, so the object has to be destroyed there too.
    stopObserving();
}

QList<BluetoothAdapter> FreedesktopBluetoothCenter::adapters() const {
    assertInterfaceThread();
    return blueZAdapters(m_objects);
}

QList<BluetoothDevice> FreedesktopBluetoothCenter::devices() const {
    assertInterfaceThread();
    return blueZDevices(m_objects);
}

// Only subscribes. Objects that BlueZ already has come with a refresh(), either the caller's or
// the one made when the owner becomes known during observing.
bool FreedesktopBluetoothCenter::startObserving() {
    assertInterfaceThread();
    if (m_isObserving) {
        return true;
    }
    if (!m_bus.isConnected()) {
        // Without the system bus no service can ever be reached: nothing will change, and
        // asking again now and then would only wake the program for the same empty answer.
        m_isObserving = true;
        return true;
    }
    // The chain stops at the first subscription that fails, and so does the loop below, so a
    // failure can leave some rules in place and others never made.
    bool subscribed = m_bus.connect(QString(), QStringLiteral("/"), objectManager,
                                    QStringLiteral("InterfacesAdded"), this,
                                    SLOT(onInterfacesAdded(QDBusMessage))) &&
                      m_bus.connect(QString(), QStringLiteral("/"), objectManager,
                                    QStringLiteral("InterfacesRemoved"), this,
                                    SLOT(onInterfacesRemoved(QDBusMessage)));
    // Every object's changes of the interfaces read: with no sender in the rule, naming them
    // keeps the bus from sending every property change on the system bus.
    for (const QString& interface : {adapterInterface, deviceInterface, batteryInterface}) {
        subscribed =
            subscribed && m_bus.connect(QString(), QString(), propertiesInterface,
                                        QStringLiteral("PropertiesChanged"), QStringList{interface},
                                        QString(), this, SLOT(onPropertiesChanged(QDBusMessage)));
    }
    m_isObserving = true; // so that stopObserving() undoes a partial subscription
    if (!subscribed) {
        // Also clears m_isObserving, so a later startObserving() tries again from the beginning.
        stopObserving();
        return false;
    }
    return true;
}

void FreedesktopBluetoothCenter::stopObserving() {
    assertInterfaceThread();
    if (!m_isObserving) {
        return;
    }
    m_isObserving = false;
    if (!m_bus.isConnected()) {
        return;
    }
    // The arguments have to match those in startObserving(), or the subscription stays. A rule
    // that was never made only yields false here, so a partial subscription can be undone the same
    // way.
    m_bus.disconnect(QString(), QStringLiteral("/"), objectManager,
                     QStringLiteral("InterfacesAdded"), this,
                     SLOT(onInterfacesAdded(QDBusMessage)));
    m_bus.disconnect(QString(), QStringLiteral("/"), objectManager,
                     QStringLiteral("InterfacesRemoved"), this,
                     SLOT(onInterfacesRemoved(QDBusMessage)));
    for (const QString& interface : {adapterInterface, deviceInterface, batteryInterface}) {
        m_bus.disconnect(QString(), QString(), propertiesInterface,
                         QStringLiteral("PropertiesChanged"), QStringList{interface}, QString(),
                         this, SLOT(onPropertiesChanged(QDBusMessage)));
    }
}

void FreedesktopBluetoothCenter::refresh(std::function<void()> done) {
    assertInterfaceThread();
    if (!m_bus.isConnected()) {
        // Without a bus `done` runs before refresh() returns; otherwise it runs later, when the
        // answer arrives. Callers have to cope with both.
        replaceObjects({});
        if (done) {
            done();
        }
        return;
    }
    const int generation = m_generation;
    ++m_pendingRefreshes;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(service, QStringLiteral("/"), objectManager,
                                                       QStringLiteral("GetManagedObjects"))),
        this);
    // `this` is the context object and the watcher's parent: if the center is destroyed first, the
    // handler never runs, and neither does `done`.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, done = std::move(done)](QDBusPendingCallWatcher* pending) {
                // The watcher is still emitting its signal at this point, so it is deleted later
                // rather than at once.
                pending->deleteLater();
                --m_pendingRefreshes;
                const QDBusPendingReply<DBusManagedObjects> reply = *pending;
                // An outdated answer leaves the copy alone but still counts as finished and runs
                // `done`, so the caller is not left waiting.
                if (generation == m_generation) {
                    // Set before replaceObjects(), whose changed() may lead a listener straight to
                    // isAccessDenied(). Any error empties the copy.
                    m_accessDenied = reply.isError() && reply.error().name() == accessDenied;
                    replaceObjects(reply.isError() ? DBusManagedObjects() : reply.value());
                }
                if (done) {
                    done();
                }
            });
}

void FreedesktopBluetoothCenter::replaceObjects(DBusManagedObjects objects) {
    // Compared before the move, so reading the same objects again stays silent. The signal comes
    // last, because listeners may read the lists at once.
    const bool differs = objects != m_objects;
    m_objects = std::move(objects);
    if (differs) {
        emit changed();
    }
}

void FreedesktopBluetoothCenter::onInterfacesAdded(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!m_blueZ->isOwner(message) || arguments.size() < 2) {
        return;
    }
    const auto path = qdbus_cast<QDBusObjectPath>(arguments.at(0));
    const auto interfaces = qdbus_cast<QMap<QString, QVariantMap>>(arguments.at(1));
    // Creates the object if it is new and otherwise adds to it: Battery1 arriving on a known
    // device leaves its Device1 in place. An interface that is already there is replaced with all
    // its properties.
    auto& object = m_objects[path];
    for (auto interface = interfaces.begin(); interface != interfaces.end(); ++interface) {
        object[interface.key()] = interface.value();
    }
    emit changed();
}

void FreedesktopBluetoothCenter::onInterfacesRemoved(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!m_blueZ->isOwner(message) || arguments.size() < 2) {
        return;
    }
    const auto path = qdbus_cast<QDBusObjectPath>(arguments.at(0));
    const auto object = m_objects.find(path);
    if (object == m_objects.end()) {
        return;
    }
    for (const QString& interface : qdbus_cast<QStringList>(arguments.at(1))) {
        object->remove(interface);
    }
    // Losing Battery1 alone keeps the device, now without a charge; only an object with no
    // interface left is dropped.
    if (object->isEmpty()) {
        m_objects.erase(object);
    }
    emit changed();
}

void FreedesktopBluetoothCenter::onPropertiesChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!m_blueZ->isOwner(message) || arguments.size() < 2) {
        return;
    }
    const QString interface = arguments.at(0).toString();
    // The signal is sent by the changed object itself, so the path comes from the message and not
    // from its arguments.
    const auto object = m_objects.find(QDBusObjectPath(message.path()));
    // Only objects BlueZ has told about; a change of one not yet known arrives with its own
    // InterfacesAdded or the next full read.
    if (object == m_objects.end() || !object->contains(interface)) {
        return;
    }
    // A reference into m_objects, so the writes below change the copy directly. The check above
    // ensures that [] does not add an interface here.
    QVariantMap& properties = (*object)[interface];
    const auto changedValues = qdbus_cast<QVariantMap>(arguments.at(1));
    for (auto value = changedValues.begin(); value != changedValues.end(); ++value) {
        properties[value.key()] = value.value();
    }
    if (arguments.size() > 2) {
        // The third argument names properties that changed without their new value being sent.
        // Removing them makes them read as absent instead of keeping an old value.
        for (const QString& name : qdbus_cast<QStringList>(arguments.at(2))) {
            properties.remove(name);
        }
    }
    emit changed();
}

void FreedesktopBluetoothCenter::connectDevice(const QString& address, Completion done) {
    assertInterfaceThread();
    callDevice(address, QStringLiteral("Connect"), std::move(done));
}

void FreedesktopBluetoothCenter::disconnectDevice(const QString& address, Completion done) {
    assertInterfaceThread();
    callDevice(address, QStringLiteral("Disconnect"), std::move(done));
}

// Finds the object path by address in the local copy, ignoring case, so a device BlueZ knows but
// the copy lacks fails at once with done(false).
void FreedesktopBluetoothCenter::callDevice(const QString& address, const QString& method,
                                            Completion done) {
    QString path;
    for (const BluetoothDevice& device : devices()) {
        if (device.address.compare(address, Qt::CaseInsensitive) == 0) {
            path = device.path;
            break;
        }
    }
    if (path.isEmpty() || !m_bus.isConnected()) {
        if (done) {
            done(false);
        }
        return;
    }
    // The timeout replaces QtDBus's default and holds for Disconnect as well. Running out of time
    // arrives as an error, so `done` gets false.
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(service, path, deviceInterface, method),
                        connectTimeoutMilliseconds),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* pending) {
                pending->deleteLater();
                if (done) {
                    done(!pending->isError());
                }
            });
}

} // namespace orvel
