#pragma once

#include "Platform/Bluetooth/BluetoothCenter.h"

#include <QStringList>

namespace orvel {

// Adapters and devices that tests set. Changes are announced at once while observing;
// refresh() and the connection calls answer before they return.
class InProcessBluetoothCenter final : public BluetoothCenter {
    Q_OBJECT
public:
    explicit InProcessBluetoothCenter(QObject* parent = nullptr);

    [[nodiscard]] QList<BluetoothAdapter> adapters() const override;
    [[nodiscard]] QList<BluetoothDevice> devices() const override;
    [[nodiscard]] bool isAccessDenied() const override;
    bool startObserving() override;
    void stopObserving() override;
    void refresh(std::function<void()> done) override;
    void connectDevice(const QString& address, Completion done) override;
    void disconnectDevice(const QString& address, Completion done) override;

    void setAdapters(QList<BluetoothAdapter> adapters);
    void setDevices(QList<BluetoothDevice> devices);
    void setAccessDenied(bool denied) { m_accessDenied = denied; }
    // Whether startObserving() succeeds (it does by default).
    void setCanObserve(bool canObserve) { m_canObserve = canObserve; }
    [[nodiscard]] bool isObserving() const { return m_isObserving; }
    [[nodiscard]] int refreshCount() const { return m_refreshCount; }
    // "Connect <address>" and "Disconnect <address>" for known devices, oldest first.
    [[nodiscard]] const QStringList& calls() const { return m_calls; }

private:
    void setConnected(const QString& address, bool connected, const QString& call,
                      const Completion& done);

    QList<BluetoothAdapter> m_adapters;
    QList<BluetoothDevice> m_devices;
    bool m_accessDenied = false;
    bool m_canObserve = true;
    bool m_isObserving = false;
    int m_refreshCount = 0;
    QStringList m_calls;
};

} // namespace orvel
