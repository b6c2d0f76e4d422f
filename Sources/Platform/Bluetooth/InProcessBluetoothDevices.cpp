/*
 * Keeps one set of device names behind a mutex; it is replaced whole and handed out by value.
 */
#include "Platform/Bluetooth/InProcessBluetoothDevices.h"

namespace orvel {

void InProcessBluetoothDevices::setConnected(QSet<QString> names) {
    const std::lock_guard lock(m_mutex);
    m_names = std::move(names);
}

QSet<QString> InProcessBluetoothDevices::connectedDeviceNames() {
    const std::lock_guard lock(m_mutex);
    return m_names;
}

} // namespace orvel
