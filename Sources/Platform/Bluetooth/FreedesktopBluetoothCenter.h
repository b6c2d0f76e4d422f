#pragma once

#include "Platform/Bluetooth/BluetoothCenter.h"
#include "Platform/Bluetooth/FreedesktopBluetoothDevices.h"

#include <QDBusConnection>

class QDBusMessage;

namespace orvel {

class BusNameOwner;

// The adapters (org.bluez.Adapter1) and devices (org.bluez.Device1 with the charge of
// org.bluez.Battery1) among BlueZ's objects, each list in object order.
[[nodiscard]] QList<BluetoothAdapter> blueZAdapters(const DBusManagedObjects& objects);
[[nodiscard]] QList<BluetoothDevice> blueZDevices(const DBusManagedObjects& objects);

// BlueZ on the system bus. It keeps a copy of BlueZ's objects: read whole with the object
// manager's GetManagedObjects (on refresh, and whenever the service appears), then kept current
// from InterfacesAdded, InterfacesRemoved and every object's PropertiesChanged while it observes.
// When BlueZ goes away every adapter and device goes with it. Without a system bus there is
// nothing, for good, and observing that is followed as well (no change will ever come). Nothing
// here blocks: every call to the service is asynchronous, and its signals are taken from any sender
// (naming the service would make the bus be asked for its owner, and waited for) and kept only from
// the connection that owns BlueZ's name.
class FreedesktopBluetoothCenter final : public BluetoothCenter {
    Q_OBJECT
public:
    explicit FreedesktopBluetoothCenter(QDBusConnection bus, QObject* parent = nullptr);
    ~FreedesktopBluetoothCenter() override;

    [[nodiscard]] QList<BluetoothAdapter> adapters() const override;
    [[nodiscard]] QList<BluetoothDevice> devices() const override;
    [[nodiscard]] bool isAccessDenied() const override { return m_accessDenied; }
    bool startObserving() override;
    void stopObserving() override;
    void refresh(std::function<void()> done) override;
    void connectDevice(const QString& address, Completion done) override;
    void disconnectDevice(const QString& address, Completion done) override;

    // Whether an answer to GetManagedObjects is still on its way (for tests).
    [[nodiscard]] bool isRefreshing() const { return m_pendingRefreshes > 0; }

private slots:
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void callDevice(const QString& address, const QString& method, Completion done);
    void replaceObjects(DBusManagedObjects objects);

    QDBusConnection m_bus;
    BusNameOwner* m_blueZ = nullptr;
    DBusManagedObjects m_objects;
    bool m_accessDenied = false;
    bool m_isObserving = false;
    int m_pendingRefreshes = 0;
    // Answers to refreshes older than the service's last coming or going are out of date.
    int m_generation = 0;
};

} // namespace orvel
