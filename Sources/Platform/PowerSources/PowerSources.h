#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvel {

enum class PowerSourceType {
    // A battery that powers the machine (laptops); several batteries are reported as one.
    internalBattery,
    // An uninterruptible power supply the machine is plugged into.
    ups,
};

// Where the machine draws its power from, as seen by one source.
enum class PowerSourceState {
    // External power: the adapter is plugged in (also when the battery is full and takes no
    // charge, or is held below a charge limit).
    acPower,
    // The source itself powers the machine.
    batteryPower,
};

// One power source as its readers need it. Capacities are in the source's own unit (only their
// ratio means anything); times are whole minutes, absent while there is no estimate.
struct PowerSourceDescription {
    // The system's name for it ("BAT0", "DisplayDevice", "ups_hiddev0").
    QString name;
    PowerSourceType type = PowerSourceType::internalBattery;
    std::optional<PowerSourceState> state;
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    std::optional<int> minutesToEmpty;
    std::optional<int> minutesToFullCharge;
    // Charge is flowing into it right now (not merely plugged in).
    bool isCharging = false;

    friend bool operator==(const PowerSourceDescription&, const PowerSourceDescription&) = default;
};

// Everything the power sources say at one moment.
struct PowerSourcesInfo {
    // The machine runs on external power. True for a machine without battery or UPS.
    bool isOnExternalPower = true;
    // The internal battery first (when there is one), then the supplies.
    QList<PowerSourceDescription> sources;

    // The first internal battery; nothing on a machine without one.
    [[nodiscard]] std::optional<PowerSourceDescription> internalBattery() const;

    friend bool operator==(const PowerSourcesInfo&, const PowerSourcesInfo&) = default;
};

// The machine's power sources: the latest known state, and a signal when it changes. Lives on
// the interface thread; `changed` is emitted there, once per change of `info()`.
class PowerSources : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PowerSources() override = default;

    // Nothing until the sources have been read for the first time, and while they cannot be
    // read at all.
    [[nodiscard]] virtual std::optional<PowerSourcesInfo> info() const = 0;
    // Whether the first read has finished, so that an absent info() means "cannot be read"
    // rather than "not read yet". Sources that read synchronously have always answered.
    [[nodiscard]] virtual bool hasAnswered() const { return true; }

    // The machine's power sources, created on first use on the interface thread and shared by
    // every reader, so that the process keeps one watch on them.
    static std::shared_ptr<PowerSources> system();

signals:
    void changed();
    // Once, when the first read has finished (before its `changed`, when it brought one), also
    // when it found nothing to read.
    void answered();
};

} // namespace orvel
