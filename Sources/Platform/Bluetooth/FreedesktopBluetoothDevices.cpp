/*
 * Asks BlueZ for all its objects on each call and reduces the answer to the names of the connected
 * devices. connectedDeviceNames() makes the blocking call, and connectedBlueZDeviceNames() filters
 * plain data without a bus.
 */
#include "Platform/Bluetooth/FreedesktopBluetoothDevices.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace orvel {

QSet<QString> connectedBlueZDeviceNames(const DBusManagedObjects& objects) {
    static const QString device = QStringLiteral("org.bluez.Device1");
    QSet<QString> names;
    for (const auto& interfaces : objects) {
        const auto properties = interfaces.find(device);
        // A device without a Connected property reads as not connected.
        if (properties == interfaces.end() ||
            !properties->value(QStringLiteral("Connected")).toBool()) {
            continue;
        }
        const QString name = properties->value(QStringLiteral("Name")).toString();
        if (!name.isEmpty()) {
            // The result is a set, so two connected devices with the same name appear once.
            names.insert(name);
        }
    }
    return names;
}

FreedesktopBluetoothDevices::FreedesktopBluetoothDevices(QDBusConnection bus,
                                                         int timeoutMilliseconds)
    : m_bus(std::move(bus))
    , m_timeout(timeoutMilliseconds) {
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<DBusManagedObjects>();
}

QSet<QString> FreedesktopBluetoothDevices::connectedDeviceNames() {
    // The call below can hold its thread for up to m_timeout milliseconds, which would freeze the
    // interface.
    assertOffInterfaceThread();
    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                       QStringLiteral("GetManagedObjects")),
        QDBus::Block, m_timeout);
    // An error or a timeout is no ReplyMessage and gives an empty set, which callers cannot tell
    // from nothing being connected.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return connectedBlueZDeviceNames(
        qdbus_cast<DBusManagedObjects>(reply.arguments().constFirst()));
}

std::shared_ptr<BluetoothDevices> BluetoothDevices::system() {
    // Built on the first call; the language makes this initialization happen once even when
    // several threads arrive together.
    static const std::shared_ptr<BluetoothDevices> shared =
        std::make_shared<FreedesktopBluetoothDevices>(QDBusConnection::systemBus());
    return shared;
}

} // namespace orvel
