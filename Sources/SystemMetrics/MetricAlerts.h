#pragma once

#include "OrvelBase/Scheduler.h"
#include "OrvelCore/MetricRules.h"
#include "SystemMetrics/MetricReadings.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace orvel {

// A rule that fired: its id and metric, and the value that crossed its threshold (a fraction).
struct MetricAlert {
    QUuid id;
    MetricID metric = MetricID::cpu;
    double value = 0;

    friend bool operator==(const MetricAlert&, const MetricAlert&) = default;
};

// What the evaluation remembers of each rule between snapshots: when the current breach began,
// when the rule last fired, and whether it is armed (it must be seen on the safe side after a
// firing before it can fire again). Kept in memory by its one owner.
struct AlertState {
    struct Entry {
        // Instants on the monotonic clock.
        std::optional<TimeInterval> breachStarted;
        std::optional<TimeInterval> firedAt;
        bool recovered = true;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QHash<QUuid, Entry> entries;

    friend bool operator==(const AlertState&, const AlertState&) = default;
};

// The value a rule on `metric` compares, on the 0…1 scale: the processor's busy share, the
// memory pressure level, the disk's free share, the battery's charge. None for processes and
// network, without the reading, without a battery, for a volume whose size is unknown (total 0)
// and for a value that is not a finite number: none of these is a measurement to alert on.
[[nodiscard]] std::optional<double> alertValue(MetricID metric, const MetricsSnapshot& snapshot);

// Decides which rules fire on `snapshot` at the monotonic instant `now`, updating `state`. A
// rule fires when its threshold has been crossed (strictly) without interruption for its
// sustain time, at least its cooldown after its previous firing, and only once per breach. A
// missing value ends the breach without re-arming the rule. Disabled rules are skipped and keep
// their entry as it was. The alerts follow the order of `rules`.
[[nodiscard]] QList<MetricAlert> evaluate(const QList<MetricAlertRule>& rules,
                                          const MetricsSnapshot& snapshot, AlertState& state,
                                          TimeInterval now);

} // namespace orvel
