/*
 * Filters a device list down to the entries that are both paired and connected, copied in their
 * original order.
 */
#include "Platform/Bluetooth/BluetoothCenter.h"

#include <algorithm>
#include <iterator>

namespace orvel {

QList<BluetoothDevice> connectedPairedDevices(const QList<BluetoothDevice>& devices) {
    QList<BluetoothDevice> connected;
    std::copy_if(
        devices.begin(), devices.end(), std::back_inserter(connected),
        [](const BluetoothDevice& device) { return device.isPaired && device.isConnected; });
    return connected;
}

} // namespace orvel
