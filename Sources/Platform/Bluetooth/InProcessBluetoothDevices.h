#pragma once

#include "Platform/Bluetooth/BluetoothDevices.h"

#include <mutex>

namespace orvel {

// Connected devices that tests set; safe to set and ask from different threads.
class InProcessBluetoothDevices final : public BluetoothDevices {
public:
    void setConnected(QSet<QString> names);
    [[nodiscard]] QSet<QString> connectedDeviceNames() override;

private:
    std::mutex m_mutex;
    QSet<QString> m_names;
};

} // namespace orvel
