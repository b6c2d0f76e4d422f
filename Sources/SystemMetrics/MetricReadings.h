#pragma once

#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// The system load averages over one, five and fifteen minutes.
struct LoadAverage {
    double one = 0;
    double five = 0;
    double fifteen = 0;

    friend bool operator==(const LoadAverage&, const LoadAverage&) = default;
};

// Processor load as busy shares from 0 to 1, measured since the previous sample.
struct CPUReading {
    double total = 0;
    // The two core clusters of a hybrid processor; both absent when the cores are all alike.
    std::optional<double> performance;
    std::optional<double> efficiency;
    QList<double> perCore;
    std::optional<LoadAverage> loadAverage;

    friend bool operator==(const CPUReading&, const CPUReading&) = default;
};

enum class MemoryPressure { normal, warning, critical };

// 0, 0.5 or 1: the memory metric's value on the 0…1 scale of alert rules.
[[nodiscard]] double level(MemoryPressure pressure);

struct MemoryReading {
    std::uint64_t used = 0;
    std::uint64_t total = 0;
    std::uint64_t compressed = 0;
    std::uint64_t swapUsed = 0;
    MemoryPressure pressure = MemoryPressure::normal;

    // used / total; 0 when total is 0.
    [[nodiscard]] double fraction() const;

    friend bool operator==(const MemoryReading&, const MemoryReading&) = default;
};

// The capacity of one volume, in bytes.
struct DiskReading {
    std::optional<QString> volumeName;
    std::int64_t free = 0;
    std::int64_t total = 0;

    // The used share, (total − free) / total; 0 when total is 0.
    [[nodiscard]] double fraction() const;
    // free / total; 0 when total is 0.
    [[nodiscard]] double freeFraction() const;

    friend bool operator==(const DiskReading&, const DiskReading&) = default;
};

struct BatteryReading {
    int percentage = 0;
    bool isCharging = false;
    // When false the other fields carry no information.
    bool isPresent = false;
    // To full while charging, to empty otherwise; absent without a positive estimate.
    std::optional<int> minutesRemaining;

    friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};

struct NetworkReading {
    double downloadBytesPerSecond = 0;
    double uploadBytesPerSecond = 0;

    friend bool operator==(const NetworkReading&, const NetworkReading&) = default;
};

struct ProcessReading {
    std::int32_t id = 0;
    QString name;
    std::optional<QString> bundleIdentifier;
    // Processor seconds per elapsed second (1.0 is one core fully busy).
    double cpu = 0;
    // Resident bytes.
    std::uint64_t memory = 0;

    friend bool operator==(const ProcessReading&, const ProcessReading&) = default;
};

// The latest known reading of every metric. The default value is the empty snapshot. Readings
// stay until a source overwrites them. Equality is field by field; a NaN anywhere makes a
// snapshot unequal even to itself.
struct MetricsSnapshot {
    // The pass that produced the snapshot, in seconds on the scheduler's monotonic clock, which
    // keeps counting while the machine is suspended.
    std::optional<TimeInterval> timestamp;
    std::optional<CPUReading> cpu;
    std::optional<MemoryReading> memory;
    std::optional<DiskReading> disk;
    std::optional<BatteryReading> battery;
    std::optional<NetworkReading> network;
    // In the process source's order; readers that rank sort for themselves.
    QList<ProcessReading> processes;

    friend bool operator==(const MetricsSnapshot&, const MetricsSnapshot&) = default;
};

} // namespace orvel
