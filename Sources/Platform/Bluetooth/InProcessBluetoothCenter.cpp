/*
 * Plays the Bluetooth service from lists held in memory. The setters replace a list, and
 * connecting or disconnecting flips isConnected on the matching device; changed() goes out only
 * during observing. A refresh count and a call log record what was asked.
 */
#include "Platform/Bluetooth/InProcessBluetoothCenter.h"

#include "OrvelBase/InterfaceThread.h"

#include <algorithm>

namespace orvel {

InProcessBluetoothCenter::InProcessBluetoothCenter(QObject* parent)
    : BluetoothCenter(parent) {}

QList<BluetoothAdapter> InProcessBluetoothCenter::adapters() const {
    assertInterfaceThread();
    return m_adapters;
}

QList<BluetoothDevice> InProcessBluetoothCenter::devices() const {
    assertInterfaceThread();
    return m_devices;
}

bool InProcessBluetoothCenter::isAccessDenied() const {
    assertInterfaceThread();
    return m_accessDenied;
}

bool InProcessBluetoothCenter::startObserving() {
    assertInterfaceThread();
    // When m_canObserve is false this fails and also ends any observing that was on.
    m_isObserving = m_canObserve;
    return m_isObserving;
}

void InProcessBluetoothCenter::stopObserving() {
    assertInterfaceThread();
    m_isObserving = false;
}

void InProcessBluetoothCenter::refresh(std::function<void()> done) {
    assertInterfaceThread();
    // Only counts: the lists stay as they are, changed() is not emitted, and `done` runs before
    // the return.
    ++m_refreshCount;
    if (done) {
        done();
    }
}

void InProcessBluetoothCenter::setAdapters(QList<BluetoothAdapter> adapters) {
    // Stored even when nobody observes; only the signal is held back.
    m_adapters = std::move(adapters);
    if (m_isObserving) {
        emit changed();
    }
}

void InProcessBluetoothCenter::setDevices(QList<BluetoothDevice> devices) {
    m_devices = std::move(devices);
    if (m_isObserving) {
        emit changed();
    }
}

void InProcessBluetoothCenter::connectDevice(const QString& address, Completion done) {
    assertInterfaceThread();
    setConnected(address, true, QStringLiteral("Connect "), done);
}

void InProcessBluetoothCenter::disconnectDevice(const QString& address, Completion done) {
    assertInterfaceThread();
    setConnected(address, false, QStringLiteral("Disconnect "), done);
}

void InProcessBluetoothCenter::setConnected(const QString& address, bool connected,
                                            const QString& call, const Completion& done) {
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const BluetoothDevice& d) {
            return d.address.compare(address, Qt::CaseInsensitive) == 0;
        });
    if (found != m_devices.end()) {
        // Only calls that find a device are logged, with the address as the caller wrote it, even
        // if its case differs from the device's.
        m_calls.append(call + address);
        found->isConnected = connected;
        // Emitted even if the device was already in the wanted state. `done` follows afterwards,
        // so it sees the new state.
        if (m_isObserving) {
            emit changed();
        }
    }
    if (done) {
        done(found != m_devices.end());
    }
}

} // namespace orvel
