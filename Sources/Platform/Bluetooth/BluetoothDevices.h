#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace orvel {

// The Bluetooth devices connected right now. The question may block for a short while (a round
// trip to the Bluetooth service), so callers ask from a worker thread; an implementation may be
// asked from any thread.
class BluetoothDevices {
public:
    virtual ~BluetoothDevices() = default;

    // The names of the connected devices; devices without a name are left out. Empty when none
    // is connected or the Bluetooth service does not answer.
    [[nodiscard]] virtual QSet<QString> connectedDeviceNames() = 0;

    // The desktop's: BlueZ on the system bus.
    static std::shared_ptr<BluetoothDevices> system();
};

} // namespace orvel
