#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/PowerSources/PowerSources.h"

#include <QDBusConnection>
#include <QList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class QDBusMessage;
class QDBusObjectPath;

namespace orvel {

class BusNameOwner;

// The power sources as UPower (org.freedesktop.UPower on the system bus) reports them: its
// display device, which already combines the machine's batteries, as the internal battery (or,
// with an older daemon, each battery that powers the machine), then each UPS; the external-power
// state comes from the adapter (upowerIsOnExternalPower). Every change UPower announces (a device's
// PropertiesChanged, a device added or removed, the daemon coming or going) reads the state
// again; `changed` follows only when it differs. UPower's signals are taken from any sender
// (naming the service would make the bus be asked for its owner, and waited for) and kept only
// from the connection that owns UPower's name.
//
// Without UPower, the kernel's power-supply class is read instead, on a worker thread, and read
// again every `fallbackInterval` since the kernel announces nothing that a program can follow
// cheaply.
class FreedesktopPowerSources final : public PowerSources {
    Q_OBJECT

public:
    struct Options {
        QString powerSupplyRoot = QStringLiteral("/sys/class/power_supply");
        TimeInterval fallbackInterval = 60;
    };

    FreedesktopPowerSources(QDBusConnection systemBus, Scheduler& scheduler, Options options,
                            QObject* parent = nullptr);
    FreedesktopPowerSources(QDBusConnection systemBus, Scheduler& scheduler,
                            QObject* parent = nullptr);
    // Waits for a read of the power-supply files under way.
    ~FreedesktopPowerSources() override;

    [[nodiscard]] std::optional<PowerSourcesInfo> info() const override { return m_info; }
    [[nodiscard]] bool hasAnswered() const override { return m_answered; }

    // Reads the state again now. Reads never overlap: one asked for during a read follows it.
    void refresh();
    // Whether the latest state came from UPower (false: from the power-supply files).
    [[nodiscard]] bool isUsingUPower() const { return m_usingUPower; }

private slots:
    void onPropertiesChanged(const QDBusMessage& message);
    void onDeviceListChanged(const QDBusObjectPath& path, const QDBusMessage& message);

private:
    struct Reading;
    void readUPower();
    void readDevices(std::shared_ptr<Reading> reading, const QList<QDBusObjectPath>& devices);
    void readPowerSupplyFiles();
    void finish(std::optional<PowerSourcesInfo> info, bool fromUPower);

    QDBusConnection m_bus;
    Scheduler& m_scheduler;
    Options m_options;
    BusNameOwner* m_upower = nullptr;
    std::optional<PowerSourcesInfo> m_info;
    bool m_usingUPower = false;
    bool m_answered = false;
    bool m_reading = false;
    bool m_readAgain = false;
    TaskHandle m_poll;
    // Reads the power-supply files one pass at a time; a pass that ends after the object is
    // gone reaches nothing.
    BackgroundRunner m_background;
};

// What UPower's properties of one device mean here; nothing for devices that are not a battery
// powering the machine or a UPS, or are not present. Exposed for tests.
[[nodiscard]] std::optional<PowerSourceDescription>
upowerDeviceDescription(const QString& name, const QVariantMap& properties, bool onBattery);

// Whether the machine runs on external power: a line-power device (the adapter) that is online
// decides; without any, the display device's battery state (charging, full or held back from
// charging); without that, the daemon's OnBattery. Exposed for tests.
[[nodiscard]] bool upowerIsOnExternalPower(bool onBattery,
                                           const std::optional<QVariantMap>& displayDevice,
                                           const QList<QVariantMap>& devices);

} // namespace orvel
