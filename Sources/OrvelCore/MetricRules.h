#pragma once

#include "OrvelCore/Coding.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstddef>

namespace orvel {

// The six sampled machine metrics. The position in `all` is significant: the monitor gives each
// metric one bit of its demand set by position.
enum class MetricID { cpu, memory, disk, battery, processes, network };

template <> struct EnumCases<MetricID> {
    static constexpr std::array all{MetricID::cpu,     MetricID::memory,    MetricID::disk,
                                    MetricID::battery, MetricID::processes, MetricID::network};
    static constexpr std::string_view raw(MetricID value) {
        switch (value) {
        case MetricID::cpu:
            return "cpu";
        case MetricID::memory:
            return "memory";
        case MetricID::disk:
            return "disk";
        case MetricID::battery:
            return "battery";
        case MetricID::processes:
            return "processes";
        case MetricID::network:
            return "network";
        }
        return "cpu";
    }
};

// The metric's localized display name.
[[nodiscard]] QString title(MetricID metric);
// The system symbol drawn for the metric (not localized).
[[nodiscard]] QString systemImage(MetricID metric);

// On which side of the threshold a rule's condition holds; equality satisfies neither.
enum class MetricComparison { above, below };

template <> struct EnumCases<MetricComparison> {
    static constexpr std::array all{MetricComparison::above, MetricComparison::below};
    static constexpr std::string_view raw(MetricComparison value) {
        return value == MetricComparison::above ? "above" : "below";
    }
};

// One metric alert rule. `threshold` is a fraction of the metric's scale; `sustainedFor` and
// `cooldown` are seconds.
struct MetricAlertRule {
    QUuid id;
    MetricID metric = MetricID::cpu;
    MetricComparison comparison = MetricComparison::above;
    double threshold = 0;
    double sustainedFor = 0;
    double cooldown = 0;
    bool isEnabled = true;

    // The three built-in rules (disk, memory, processor), built once and shared.
    static const QList<MetricAlertRule>& defaults();

    friend bool operator==(const MetricAlertRule&, const MetricAlertRule&) = default;
};

// The rules in force: the stored list when it holds a rule, the built-in rules otherwise (an
// empty stored list never means that no rule applies).
[[nodiscard]] QList<MetricAlertRule>
effectiveMetricAlertRules(const QList<MetricAlertRule>& stored);

std::size_t qHash(MetricID metric, std::size_t seed = 0);
std::size_t qHash(MetricComparison comparison, std::size_t seed = 0);
std::size_t qHash(const MetricAlertRule& rule, std::size_t seed = 0);

template <> struct Codable<MetricAlertRule> {
    static QJsonValue encode(const MetricAlertRule& rule, coding::Encoder& encoder);
    static coding::Decoded<MetricAlertRule> decode(const QJsonValue& json,
                                                   const coding::CodingPath& path);
};

} // namespace orvel

template <> struct std::hash<orvel::MetricAlertRule> {
    std::size_t operator()(const orvel::MetricAlertRule& value) const {
        return orvel::qHash(value);
    }
};
