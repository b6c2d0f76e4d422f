#pragma once

#include "OrvelCore/MetricRules.h"
#include "SettingsUI/SettingsComponents.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

class QCheckBox;

namespace orvel {

class SettingsStore;

// The metrics the menu-bar item offers, in the order they are stored.
inline constexpr std::array offeredStatusItemMetrics{MetricID::cpu, MetricID::memory,
                                                     MetricID::disk, MetricID::battery};

// The metric list after the user switched `metric` on (the offered metrics the list then holds,
// in their order; others are dropped) or off (every copy removed, the rest kept in order). The
// list as it was when switching on a metric it already holds.
[[nodiscard]] QList<MetricID> statusItemMetricsWith(QList<MetricID> metrics, MetricID metric,
                                                    bool on);
// The rules to store after the user switched the rule `id` on or off: the rules in force with
// that one changed; none when no rule in force has that id.
[[nodiscard]] std::optional<QList<MetricAlertRule>>
alertRulesWith(const QList<MetricAlertRule>& stored, const QUuid& id, bool enabled);
// A rule's row title and detail.
[[nodiscard]] QString alertRuleTitle(const MetricAlertRule& rule);
[[nodiscard]] QString alertRuleDetail(const MetricAlertRule& rule);

// The system tab: the metrics menu-bar item and its metrics, the metric alert rules, and the
// economy pace of sampling.
class SystemSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view.
    explicit SystemSettingsView(SettingsStore& store, QWidget* parent = nullptr);

    // The rows of the offered metrics, in their order.
    [[nodiscard]] const QList<SettingRow*>& metricRows() const { return m_metricRows; }
    // The rows of the rules in force, in their order.
    [[nodiscard]] const QList<SettingRow*>& ruleRows() const { return m_ruleRows; }

private:
    void addStatusItemSection();
    void addAlertSection();
    void addPaceSection();
    void showRules(const QList<MetricAlertRule>& stored);

    SettingsStore& m_store;
    QList<SettingRow*> m_metricRows;
    SettingsSection* m_alertSection = nullptr;
    QList<SettingRow*> m_ruleRows;
    // What the rule rows were built from: a change of anything but a switch rebuilds them.
    QList<MetricAlertRule> m_shownRules;
};

} // namespace orvel
