#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/Coding.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <variant>

namespace orvel {

// One test on the machine's state. The position of a case in `Value` is its discriminator.
struct AwakeCondition {
    struct ExternalDisplayConnected {};
    struct DisplayMirroring {};
    struct PowerAdapterConnected {};
    // Whole percent, 0 to 100.
    struct BatteryAtLeast {
        std::int64_t percent = 0;
    };
    struct BatteryAtMost {
        std::int64_t percent = 0;
    };
    // Processor load as a fraction (0.75 is 75 %).
    struct CpuUsageAtLeast {
        double fraction = 0;
    };
    // Seconds since the user's last input.
    struct SystemIdleAtMost {
        double seconds = 0;
    };
    struct WifiNetwork {
        QString name;
    };
    struct AudioOutputActive {};
    struct VolumeMounted {
        QString name;
    };
    struct BluetoothDeviceConnected {
        QString name;
    };
    struct AppRunning {
        QString bundleIdentifier;
    };
    struct AppFrontmost {
        QString bundleIdentifier;
    };
    // Matched in any letter case.
    struct ProcessRunning {
        QString name;
    };
    struct ScreenLocked {};
    // Weekdays 1 = Sunday … 7 = Saturday; minutes since midnight in the named zone. None of it is
    // validated when read: a window whose end precedes its start crosses midnight, and a zone
    // that is no name of the time-zone database (such as "UTC+03:00") makes the schedule never
    // hold.
    struct Schedule {
        std::set<std::int64_t> weekdays;
        std::int64_t startMinuteOfDay = 0;
        std::int64_t endMinuteOfDay = 0;
        QString timeZoneIdentifier;
    };

    using Value =
        std::variant<ExternalDisplayConnected, DisplayMirroring, PowerAdapterConnected,
                     BatteryAtLeast, BatteryAtMost, CpuUsageAtLeast, SystemIdleAtMost, WifiNetwork,
                     AudioOutputActive, VolumeMounted, BluetoothDeviceConnected, AppRunning,
                     AppFrontmost, ProcessRunning, ScreenLocked, Schedule>;
    Value value;

    [[nodiscard]] std::size_t discriminator() const { return value.index(); }

    // The name the user knows an application by, from its desktop entry id; empty when none is
    // known (the phrase then names it by the id's last dot-separated piece).
    using ApplicationNamer = std::function<QString(const QString& bundleIdentifier)>;

    // The phrase that describes this condition to the user.
    [[nodiscard]] QString summary(const ApplicationNamer& applicationName = {}) const;

    friend bool operator==(const AwakeCondition& lhs, const AwakeCondition& rhs);
};

enum class TriggerMatchMode { all, any };

template <> struct EnumCases<TriggerMatchMode> {
    static constexpr std::array all{TriggerMatchMode::all, TriggerMatchMode::any};
    static constexpr std::string_view raw(TriggerMatchMode value) {
        return value == TriggerMatchMode::all ? "all" : "any";
    }
};

// A named rule that keeps the machine awake while its conditions hold.
struct AwakeTrigger {
    QString id;
    QString name;
    bool isEnabled = true;
    QList<AwakeCondition> conditions;
    TriggerMatchMode matchMode = TriggerMatchMode::all;
    AwakeOptions options;

    // The phrase for the whole condition list, joined by "ve" or "veya".
    [[nodiscard]] QString
    conditionSummary(const AwakeCondition::ApplicationNamer& applicationName = {}) const;

    friend bool operator==(const AwakeTrigger& lhs, const AwakeTrigger& rhs);
};

// One sample of the machine's state. Fields the reader did not sample hold absent, empty or
// false, which makes the conditions on them fail.
struct TriggerEnvironment {
    std::int64_t externalDisplays = 0;
    bool isMirroring = false;
    bool isOnPower = false;
    std::int64_t batteryPercent = 0;
    double cpuUsage = 0;
    double systemIdle = 0;
    std::optional<QString> wifiNetwork;
    bool isAudioOutputActive = false;
    QSet<QString> mountedVolumes;
    QSet<QString> connectedBluetooth;
    QSet<QString> runningApps;
    std::optional<QString> frontmostApp;
    // Lower-cased by the reader.
    QSet<QString> runningProcesses;
    bool isScreenLocked = false;

    friend bool operator==(const TriggerEnvironment& lhs, const TriggerEnvironment& rhs);
};

std::size_t qHash(const AwakeCondition& condition, std::size_t seed = 0);
std::size_t qHash(TriggerMatchMode mode, std::size_t seed = 0);
std::size_t qHash(const AwakeTrigger& trigger, std::size_t seed = 0);
std::size_t qHash(const TriggerEnvironment& environment, std::size_t seed = 0);

// Whether the conditions hold in `environment` at `at`: all of them, or at least one, in list
// order. An empty list never holds.
[[nodiscard]] bool isSatisfied(const QList<AwakeCondition>& conditions, TriggerMatchMode matching,
                               const TriggerEnvironment& environment, Date at);

template <> struct Codable<AwakeCondition> {
    static QJsonValue encode(const AwakeCondition& condition, coding::Encoder& encoder);
    static coding::Decoded<AwakeCondition> decode(const QJsonValue& json,
                                                  const coding::CodingPath& path);
};

template <> struct Codable<AwakeTrigger> {
    static QJsonValue encode(const AwakeTrigger& trigger, coding::Encoder& encoder);
    static coding::Decoded<AwakeTrigger> decode(const QJsonValue& json,
                                                const coding::CodingPath& path);
};

} // namespace orvel

template <> struct std::hash<orvel::AwakeCondition> {
    std::size_t operator()(const orvel::AwakeCondition& value) const { return orvel::qHash(value); }
};
template <> struct std::hash<orvel::AwakeTrigger> {
    std::size_t operator()(const orvel::AwakeTrigger& value) const { return orvel::qHash(value); }
};
template <> struct std::hash<orvel::TriggerEnvironment> {
    std::size_t operator()(const orvel::TriggerEnvironment& value) const {
        return orvel::qHash(value);
    }
};
