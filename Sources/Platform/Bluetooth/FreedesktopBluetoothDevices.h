#pragma once

#include "Platform/Bluetooth/BluetoothDevices.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace orvel {

// What an object manager's GetManagedObjects answers: object → interface → property → value.
using DBusManagedObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

// The names of the org.bluez.Device1 objects whose Connected is true; a device without a Name
// (or with an empty one) is left out.
[[nodiscard]] QSet<QString> connectedBlueZDeviceNames(const DBusManagedObjects& objects);

// BlueZ's view: one GetManagedObjects call on its object manager, a blocking round trip of at
// most `timeoutMilliseconds`. A service that is missing or vanishes answers at once with an
// error, which reads as no device.
class FreedesktopBluetoothDevices final : public BluetoothDevices {
public:
    explicit FreedesktopBluetoothDevices(QDBusConnection bus, int timeoutMilliseconds = 1000);

    [[nodiscard]] QSet<QString> connectedDeviceNames() override;

private:
    QDBusConnection m_bus;
    int m_timeout;
};

} // namespace orvel
