#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

// One Bluetooth controller of the machine.
struct BluetoothAdapter {
    QString path;
    QString address;
    QString name;
    bool isPowered = false;

    friend bool operator==(const BluetoothAdapter&, const BluetoothAdapter&) = default;
};

// One device the Bluetooth service knows (paired, or seen nearby).
struct BluetoothDevice {
    // The service's handle on the device.
    QString path;
    QString address;
    // The name the device announces; empty when it announces none.
    QString name;
    // The desktop's icon name for the kind of device ("audio-headset", "input-keyboard"), or
    // empty.
    QString icon;
    // The class-of-device field; 0 when the device has none (low-energy devices).
    quint32 deviceClass = 0;
    bool isPaired = false;
    bool isConnected = false;
    // The charge the device reports, 0 to 100; none when it reports no battery.
    std::optional<int> batteryPercentage;

    friend bool operator==(const BluetoothDevice&, const BluetoothDevice&) = default;
};

// The machine's Bluetooth adapters and devices as the Bluetooth service tells them. Reading
// never waits: an implementation keeps what the service last said and announces every change
// with `changed()` while it observes. Interface thread only.
class BluetoothCenter : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool succeeded)>;

    ~BluetoothCenter() override = default;

    [[nodiscard]] virtual QList<BluetoothAdapter> adapters() const = 0;
    // Every known device, in the service's order.
    [[nodiscard]] virtual QList<BluetoothDevice> devices() const = 0;
    // Whether the service refused to tell (the user may not use Bluetooth).
    [[nodiscard]] virtual bool isAccessDenied() const = 0;

    // Follows the service's changes from now on; false when they cannot be followed, so the
    // caller has to ask again now and then with refresh().
    virtual bool startObserving() = 0;
    virtual void stopObserving() = 0;
    // Asks the service afresh; `done` runs once the answer (or its failure) is in.
    virtual void refresh(std::function<void()> done) = 0;

    // Connects or disconnects the device with this address; `done` tells whether the service
    // did it. An unknown address fails.
    virtual void connectDevice(const QString& address, Completion done) = 0;
    virtual void disconnectDevice(const QString& address, Completion done) = 0;

signals:
    void changed();

protected:
    explicit BluetoothCenter(QObject* parent = nullptr)
        : QObject(parent) {}
};

// The devices of `devices` that are paired and connected, in order.
[[nodiscard]] QList<BluetoothDevice> connectedPairedDevices(const QList<BluetoothDevice>& devices);

} // namespace orvel
