#pragma once

#include "OrvelCore/MetricRules.h"

#include <QList>
#include <QUuid>

#include <cstddef>
#include <initializer_list>

namespace orvel {

// A set of metrics that someone wants sampled: one bit per metric, 1 shifted left by the
// metric's position in the case order of MetricID (not by its raw value).
struct MetricDemand {
    int rawValue = 0;

    constexpr MetricDemand() = default;
    // Any integer is kept as it is.
    constexpr explicit MetricDemand(int raw)
        : rawValue(raw) {}
    constexpr explicit MetricDemand(MetricID metric)
        : rawValue(bit(metric)) {}
    constexpr MetricDemand(std::initializer_list<MetricID> metrics) {
        for (MetricID metric : metrics) {
            rawValue |= bit(metric);
        }
    }
    explicit MetricDemand(const QList<MetricID>& metrics) {
        for (MetricID metric : metrics) {
            rawValue |= bit(metric);
        }
    }

    static const MetricDemand cpu;
    static const MetricDemand memory;
    static const MetricDemand disk;
    static const MetricDemand battery;
    static const MetricDemand processes;
    static const MetricDemand network;
    static const MetricDemand all;

    [[nodiscard]] constexpr bool isEmpty() const { return rawValue == 0; }
    [[nodiscard]] constexpr bool contains(MetricID metric) const {
        return (rawValue & bit(metric)) != 0;
    }
    [[nodiscard]] constexpr bool contains(MetricDemand other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr void insert(MetricDemand other) { rawValue |= other.rawValue; }
    constexpr void remove(MetricDemand other) { rawValue &= ~other.rawValue; }

    friend constexpr MetricDemand operator|(MetricDemand a, MetricDemand b) {
        return MetricDemand(a.rawValue | b.rawValue);
    }
    friend constexpr MetricDemand operator&(MetricDemand a, MetricDemand b) {
        return MetricDemand(a.rawValue & b.rawValue);
    }
    // Difference: the members of `a` that are not in `b`.
    friend constexpr MetricDemand operator-(MetricDemand a, MetricDemand b) {
        return MetricDemand(a.rawValue & ~b.rawValue);
    }
    friend constexpr bool operator==(MetricDemand, MetricDemand) = default;

    [[nodiscard]] static constexpr int bit(MetricID metric) {
        const auto& cases = EnumCases<MetricID>::all;
        for (std::size_t position = 0; position < cases.size(); ++position) {
            if (cases[position] == metric) {
                return 1 << position;
            }
        }
        return 0;
    }
};

inline constexpr MetricDemand MetricDemand::cpu{MetricID::cpu};
inline constexpr MetricDemand MetricDemand::memory{MetricID::memory};
inline constexpr MetricDemand MetricDemand::disk{MetricID::disk};
inline constexpr MetricDemand MetricDemand::battery{MetricID::battery};
inline constexpr MetricDemand MetricDemand::processes{MetricID::processes};
inline constexpr MetricDemand MetricDemand::network{MetricID::network};
inline constexpr MetricDemand MetricDemand::all{63};

// How fast a subscriber wants its figures: `glance` for summaries and the tray item, `detail`
// for the open dashboard. Each source turns it into its minimum interval.
enum class MetricPace { glance, detail };

// A subscriber's receipt for its demand. Only the metrics store makes tokens, each with a fresh
// random id; equal and hashed by the id.
struct DemandToken {
    QUuid id;

    friend bool operator==(const DemandToken&, const DemandToken&) = default;
};

std::size_t qHash(MetricDemand demand, std::size_t seed = 0);
std::size_t qHash(MetricPace pace, std::size_t seed = 0);
std::size_t qHash(const DemandToken& token, std::size_t seed = 0);

} // namespace orvel

template <> struct std::hash<orvel::MetricDemand> {
    std::size_t operator()(orvel::MetricDemand value) const { return orvel::qHash(value); }
};
template <> struct std::hash<orvel::DemandToken> {
    std::size_t operator()(const orvel::DemandToken& value) const { return orvel::qHash(value); }
};
