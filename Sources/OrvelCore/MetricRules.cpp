/*
 * Supplies the display names and symbols of the metrics, the built-in alert rules, and the hashing
 * and JSON form of a rule. `effectiveMetricAlertRules` chooses between a stored list and the
 * built-in one; nothing here samples a metric or evaluates a rule. A new field of
 * `MetricAlertRule` has to be added by hand to `qHash`, `encode` and `decode`, whereas the
 * defaulted equality picks it up by itself.
 */
#include "OrvelCore/MetricRules.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

namespace orvel {

using namespace Qt::StringLiterals;

QString title(MetricID metric) {
    switch (metric) {
    case MetricID::cpu:
        return localized("OrvelCore", u"İşlemci"_s);
    case MetricID::memory:
        return localized("OrvelCore", u"Bellek"_s);
    case MetricID::disk:
        return localized("OrvelCore", u"Disk"_s);
    case MetricID::battery:
        return localized("OrvelCore", u"Pil"_s);
    case MetricID::processes:
        return localized("OrvelCore", u"Uygulamalar"_s);
    case MetricID::network:
        return localized("OrvelCore", u"Ağ"_s);
    }
    // Reached only by a value outside the enumerators. With no default case in the switch, a
    // compiler can warn when a new metric is left out.
    return {};
}

QString systemImage(MetricID metric) {
    switch (metric) {
    case MetricID::cpu:
        return u"cpu"_s;
    case MetricID::memory:
        return u"memorychip"_s;
    case MetricID::disk:
        return u"internaldrive"_s;
    case MetricID::battery:
        return u"battery.100"_s;
    case MetricID::processes:
        return u"square.stack.3d.up"_s;
    case MetricID::network:
        return u"arrow.up.arrow.down"_s;
    }
    return {};
}

// Each row gives id, metric, comparison, threshold, sustained seconds, cooldown seconds and the
// switch. The disk row thus means below 5 %, sustained for 60 seconds, with a cooldown of 21600
// seconds (6 hours); the other two cool down for 30 minutes. The ids are fixed literals, so a
// built-in rule has the same id in every run.
const QList<MetricAlertRule>& MetricAlertRule::defaults() {
    // A function-local static: built once, safely when first reached from several threads.
    static const QList<MetricAlertRule> rules{
        {QUuid(u"A1000000-0000-4000-8000-000000000001"_s), MetricID::disk, MetricComparison::below,
         0.05, 60, 21600, true},
        {QUuid(u"A1000000-0000-4000-8000-000000000002"_s), MetricID::memory,
         MetricComparison::above, 0.75, 30, 1800, true},
        {QUuid(u"A1000000-0000-4000-8000-000000000003"_s), MetricID::cpu, MetricComparison::above,
         0.9, 60, 1800, true},
    };
    return rules;
}

// Only emptiness counts: a stored list whose rules are all disabled is returned as it is, without
// bringing the built-in rules back.
QList<MetricAlertRule> effectiveMetricAlertRules(const QList<MetricAlertRule>& stored) {
    return stored.isEmpty() ? MetricAlertRule::defaults() : stored;
}

// Hashes the metric's raw text rather than its position, so reordering the enumerators leaves the
// hash alone.
std::size_t qHash(MetricID metric, std::size_t seed) {
    return hashing::text(seed, rawText(metric));
}

std::size_t qHash(MetricComparison comparison, std::size_t seed) {
    return hashing::text(seed, rawText(comparison));
}

std::size_t qHash(const MetricAlertRule& rule, std::size_t seed) {
    seed = hashing::plain(seed, rule.id);
    seed = qHash(rule.metric, seed);
    seed = qHash(rule.comparison, seed);
    seed = hashing::real(seed, rule.threshold);
    seed = hashing::real(seed, rule.sustainedFor);
    seed = hashing::real(seed, rule.cooldown);
    return hashing::plain(seed, rule.isEnabled);
}

QJsonValue Codable<MetricAlertRule>::encode(const MetricAlertRule& rule, coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    out.put("id"_L1, rule.id);
    out.put("metric"_L1, rule.metric);
    out.put("comparison"_L1, rule.comparison);
    out.put("threshold"_L1, rule.threshold);
    out.put("sustainedFor"_L1, rule.sustainedFor);
    out.put("cooldown"_L1, rule.cooldown);
    out.put("isEnabled"_L1, rule.isEnabled);
    return out.take();
}

// All seven keys are read as required, `isEnabled` included, so the member defaults are not
// offered as fallbacks. The reads are not checked one by one; the outcome comes from `finish`.
coding::Decoded<MetricAlertRule> Codable<MetricAlertRule>::decode(const QJsonValue& json,
                                                                  const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    MetricAlertRule rule;
    in.required("id"_L1, rule.id);
    in.required("metric"_L1, rule.metric);
    in.required("comparison"_L1, rule.comparison);
    in.required("threshold"_L1, rule.threshold);
    in.required("sustainedFor"_L1, rule.sustainedFor);
    in.required("cooldown"_L1, rule.cooldown);
    in.required("isEnabled"_L1, rule.isEnabled);
    return in.finish(rule);
}

} // namespace orvel
