#pragma once

#include "Platform/PowerSources/PowerSources.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// One entry of the kernel's power-supply class (/sys/class/power_supply/<name>), from its uevent
// file. Energies are in µWh, charges in µAh, power in µW, current in µA, times in seconds.
struct PowerSupply {
    QString name;
    // "Battery", "UPS", "Mains", "USB", "Wireless", …
    QByteArray type;
    // "Device" for the batteries of mice, keyboards and headsets, which do not power the machine.
    QByteArray scope;
    std::optional<bool> present;
    std::optional<bool> online;
    // "Charging", "Discharging", "Full", "Not charging", "Unknown".
    QByteArray status;
    std::optional<std::int64_t> capacity; // per cent
    std::optional<std::int64_t> energyNow;
    std::optional<std::int64_t> energyFull;
    std::optional<std::int64_t> chargeNow;
    std::optional<std::int64_t> chargeFull;
    std::optional<std::int64_t> powerNow;
    std::optional<std::int64_t> currentNow;
    std::optional<std::int64_t> timeToEmptyNow;
    std::optional<std::int64_t> timeToFullNow;

    friend bool operator==(const PowerSupply&, const PowerSupply&) = default;
};

// Reads the "POWER_SUPPLY_<KEY>=<value>" lines of a uevent file; other lines and unknown keys
// are ignored, a number that does not parse is left absent.
[[nodiscard]] PowerSupply parsePowerSupplyUevent(QByteArrayView uevent);

// Every supply under `root` (normally /sys/class/power_supply), in name order. The type comes
// from the "type" file when the uevent file lacks it (kernels before 5.x). Entries whose
// uevent file cannot be read are left out. Battery files may take a while to read (the firmware
// is asked), so this is for a worker thread.
[[nodiscard]] std::vector<PowerSupply> readPowerSupplies(const QString& root);

// What the supplies say together: the machine's batteries as one internal battery (their
// energies summed), then each UPS. The machine is on external power when a mains, USB or
// wireless supply is online; without any such supply, unless a battery discharges.
[[nodiscard]] PowerSourcesInfo powerSourcesInfo(const std::vector<PowerSupply>& supplies);

} // namespace orvel
