#pragma once

#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace orvel {

class NotchText;

// One connected device as the module shows it.
struct BluetoothDeviceItem {
    // The address, or "bilinmeyen" for a device without one.
    QString id;
    // The announced name, or the id.
    QString name;
    QString symbolName;

    friend bool operator==(const BluetoothDeviceItem&, const BluetoothDeviceItem&) = default;
};

// What the expanded notch's Bluetooth row shows, as the module publishes it after each change.
struct BluetoothSnapshot {
    // Why Bluetooth cannot be read; shown in place of everything else.
    std::optional<QString> unavailable;
    // The devices are read every few seconds, not followed.
    bool isPolling = false;
    QList<BluetoothDeviceItem> devices;

    friend bool operator==(const BluetoothSnapshot&, const BluetoothSnapshot&) = default;
};

// The expanded notch's Bluetooth row: why Bluetooth cannot be read, the connected devices
// centred in a row, a note that they are only polled while there are none, or nothing.
class BluetoothExpandedView final : public QWidget {
    Q_OBJECT
public:
    explicit BluetoothExpandedView(const BluetoothSnapshot& snapshot, QWidget* parent = nullptr);
    void setSnapshot(const BluetoothSnapshot& snapshot);

private:
    QWidget* m_unavailable;
    NotchText* m_reason;
    NotchText* m_polling;
    QWidget* m_devices;
    QHBoxLayout* m_deviceRow;
    NotchKeyedWidgets<BluetoothDeviceItem> m_deviceItems;
};

} // namespace orvel
