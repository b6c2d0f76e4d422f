// The test services' bluez mode: org.bluez.

#include "Modes.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

using BlueZObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;
using BlueZInterfaces = QMap<QString, QVariantMap>;

const QString blueZDevice = QStringLiteral("org.bluez.Device1");
const QString blueZBattery = QStringLiteral("org.bluez.Battery1");

// The address is taken by value, so the replacement edits a copy: "00:1A:7D:DA:71:13" gives
// "/org/bluez/hci0/dev_00_1A_7D_DA_71_13". handleMessage undoes this mapping, so the two must
// change together.
QString blueZDevicePath(QString address) {
    address.replace(u':', u'_');
    return QStringLiteral("/org/bluez/hci0/dev_") + address;
}

// One device as BlueZ holds it: Device1's properties and, when it reports one, its battery.
struct BlueZDeviceEntry {
    QVariantMap properties;
    std::optional<uchar> battery;

    // Built afresh on each call from the stored state. The battery's key is absent when there is
    // none, so the keys also tell which interfaces the object has at that moment.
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
    // The one store of device state, shared by the object listing, the control methods and the
    // path check for Connect and Disconnect. Keys are compared exactly as given, so the same
    // address in another letter case is a second device.
    std::map<QString, BlueZDeviceEntry> devices; // by address
    bool denies = false;

public slots:
    void GetManagedObjects() {
        // Turns off QtDBus's automatic reply, so each way out of this method has to send its own,
        // or the caller waits until its timeout.
        setDelayedReply(true);
        if (denies) {
            connection().send(message().createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                QStringLiteral("Rejected send message")));
            return;
        }
        BlueZObjects objects;
        // The adapter is listed even when no device is set, so a reply that isn't a refusal is
        // never an empty map.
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
    // Both callbacks must be set before a message arrives, as calling an empty std::function
    // throws.
    std::function<void(const QString& address, bool connected)> setConnected;
    std::function<bool(const QString& path)> knows;
    QStringList calls;
    bool refusesConnect = false;

    QString introspect(const QString&) const override { return {}; }

    // Returning false leaves the message to QtDBus as unhandled; true means that a reply, which
    // may be an error, has been sent here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() != blueZDevice ||
            (member != QStringLiteral("Connect") && member != QStringLiteral("Disconnect")) ||
            !knows(message.path())) {
            return false;
        }
        // Takes the last path segment and drops the four characters of "dev_":
        // ".../dev_00_1A_7D_DA_71_13" gives "00_1A_7D_DA_71_13", then the colons return. The
        // result matches the key in the device map only for addresses that were set with colons.
        QString address = message.path().section(u'/', -1).mid(4);
        address.replace(u'_', u':');
        // Recorded before the refusal check, so refused Connect calls are listed too, while calls
        // to unknown paths are not.
        calls.append(member + u' ' + address);
        if (member == QStringLiteral("Connect") && refusesConnect) {
            connection.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                     QStringLiteral("Page Timeout")));
            return true;
        }
        // The state changes before the reply goes out, so a caller that asks for the objects after
        // its reply finds the new Connected value. Connecting a connected device goes the same way
        // and is announced again.
        setConnected(address, member == QStringLiteral("Connect"));
        connection.send(message.createReply());
        return true;
    }
};

// Control methods change the entry in m_root first and announce it on the bus afterwards, so a
// client that reacts to a signal by listing the objects gets the state it was told about.
class BlueZMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    BlueZMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        // QtDBus can only marshal these nested maps once they are registered, so this comes before
        // the objects are exported and any signal is sent.
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<BlueZObjects>();
        m_root.denies = hasOption("deny");
        m_objects.refusesConnect = hasOption("refuse-connect");
        // Compares paths built from the current devices instead of decoding the one received, so a
        // removed device stops answering at once.
        m_objects.knows = [this](const QString& path) {
            return std::any_of(
                m_root.devices.begin(), m_root.devices.end(),
                [&](const auto& entry) { return blueZDevicePath(entry.first) == path; });
        };
        m_objects.setConnected = [this](const QString& address, bool connected) {
            SetDeviceProperties(address, {{QStringLiteral("Connected"), connected}});
        };
        exportObject(QStringLiteral("/"), &m_root, QDBusConnection::ExportAllSlots);
        // SubPath hands this one object the calls for all paths below /org/bluez, so devices can
        // come and go without being registered one by one.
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
        // A new device is announced with InterfacesAdded; a known one keeps its battery and its
        // other properties, such as "Icon", and gets PropertiesChanged.
        if (existing == m_root.devices.end()) {
            m_root.devices[address].properties = properties;
            announceAdded(address, m_root.devices[address].interfaces());
            return;
        }
        // SetDeviceProperties only adds or overwrites, so a name that is no longer announced must
        // be removed here and reported separately as invalidated.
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
        // Read before the battery changes, as it decides the signal: a battery that appears or
        // goes is an interface added or removed, and one that stays is a property change. A
        // negative charge without a battery announces nothing.
        const bool had = device->second.battery.has_value();
        if (percentage < 0) {
            device->second.battery.reset();
            if (had) {
                announceRemoved(address, {blueZBattery});
            }
            return;
        }
        // The cast keeps the low eight bits: 80 stays 80, while 300 would be stored as 44.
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
        // The interface names are collected before the erase, which invalidates the iterator. With
        // a battery set, both Battery1 and Device1 are announced as removed.
        const QStringList interfaces = device->second.interfaces().keys();
        m_root.devices.erase(device);
        announceRemoved(address, interfaces);
    }
    // Every Connect and Disconnect received, as "<method> <address>", oldest first.
    QStringList Calls() { return m_objects.calls; }

private:
    // The signal is sent from "/", where the object manager lives, and the device's own path
    // travels as the first argument. Only the interfaces passed in are announced, so a new battery
    // doesn't repeat Device1.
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

    // Declared before m_objects and so destroyed after it, as the callbacks held there read this
    // object's devices.
    BlueZRoot m_root;
    BlueZDeviceObjects m_objects;
};

} // namespace

// The class is local to this file, so callers get it only through this function, as a Mode they
// own.
std::unique_ptr<Mode> makeBlueZMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<BlueZMode>(std::move(bus), std::move(options));
}

#include "BlueZMode.moc"
