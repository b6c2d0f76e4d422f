/*
 * Turns a snapshot into alerts by comparing one figure per enabled rule with that rule's
 * threshold. evaluate() gets the figure from alertValue() and keeps the rule's progress in the
 * caller's AlertState, so successive calls need the same state and instants from the same clock.
 */
#include "SystemMetrics/MetricAlerts.h"

#include <cmath>

namespace orvel {

std::optional<double> alertValue(MetricID metric, const MetricsSnapshot& snapshot) {
    std::optional<double> value;
    switch (metric) {
    case MetricID::cpu:
        if (snapshot.cpu) {
            value = snapshot.cpu->total;
        }
        break;
    case MetricID::memory:
        if (snapshot.memory) {
            value = level(snapshot.memory->pressure);
        }
        break;
    case MetricID::disk:
        // A volume of unknown size has no free share; 0 here would read as a full disk.
        if (snapshot.disk && snapshot.disk->total > 0) {
            value = snapshot.disk->freeFraction();
        }
        break;
    case MetricID::battery:
        // Without a battery the percentage is a placeholder 0, not a charge.
        if (snapshot.battery && snapshot.battery->isPresent) {
            value = snapshot.battery->percentage / 100.0;
        }
        break;
    case MetricID::processes:
    case MetricID::network:
        break;
    }
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

QList<MetricAlert> evaluate(const QList<MetricAlertRule>& rules, const MetricsSnapshot& snapshot,
                            AlertState& state, TimeInterval now) {
    QList<MetricAlert> alerts;
    for (const MetricAlertRule& rule : rules) {
        if (!rule.isEnabled) {
            continue;
        }
        // An id without an entry yields a default one, which is armed, so a new rule can fire on
        // its first breach.
        AlertState::Entry entry = state.entries.value(rule.id);
        const std::optional<double> value = alertValue(rule.metric, snapshot);
        if (!value) {
            // The recovered flag stays as it is: the sustain time starts over after a gap, but a
            // rule that already fired still needs a value on the safe side.
            entry.breachStarted.reset();
            state.entries.insert(rule.id, entry);
            continue;
        }
        const bool breaching = rule.comparison == MetricComparison::above ? *value > rule.threshold
                                                                          : *value < rule.threshold;
        if (!breaching) {
            entry.breachStarted.reset();
            entry.recovered = true;
            state.entries.insert(rule.id, entry);
            continue;
        }
        if (!entry.breachStarted) {
            entry.breachStarted = now;
        }
        const TimeInterval held = now - *entry.breachStarted;
        const bool inCooldown = entry.firedAt && now - *entry.firedAt < rule.cooldown;
        // With sustainedFor 10, breaches seen at 100, 105 and 110 have held for 0, 5 and 10, so
        // the third one fires. A breach held back only by the cooldown stays armed and fires later
        // if it lasts.
        if (!(held < rule.sustainedFor) && !inCooldown && entry.recovered) {
            entry.firedAt = now;
            entry.recovered = false;
            alerts.append(MetricAlert{rule.id, rule.metric, *value});
        }
        state.entries.insert(rule.id, entry);
    }
    return alerts;
}

} // namespace orvel
