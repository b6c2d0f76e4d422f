/*
 * Builds the system page: switches for the tray item and its metrics, switches for the metric
 * alert rules, and the economy pace. A switch writes to the settings store through a pure
 * function, statusItemMetricsWith or alertRulesWith, that turns the stored list into the new one,
 * and followField brings stored changes back to the widgets with their signals blocked, so that a
 * refresh is not taken for a click. The metric rows are fixed once built, whereas showRules
 * updates the alert rows in place or rebuilds them, depending on whether anything but a switch
 * changed.
 */
#include "SettingsUI/SystemSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvel {

namespace {
// Whole seconds, truncated toward zero; a value beyond the range of the count (possible only from
// an imported file) is shown at the range's end, and one that is not a number as 0.
std::int64_t wholeSeconds(double seconds) {
    // Must come first: comparisons with NaN are false, so it would slip past both range checks and
    // reach the cast.
    if (std::isnan(seconds)) {
        return 0;
    }
    // Slightly below 2^63, about 9.223e18. Converting a double outside the range of int64 is
    // undefined behaviour, so such values, infinities included, are answered before the cast. In
    // range, 90.7 becomes 90 and -1.5 becomes -1.
    constexpr double limit = 9.2e18;
    if (seconds >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (seconds <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::trunc(seconds));
}

// Tells whether rows built for one list also fit the other, position by position. isEnabled is
// left out on purpose of the comparison, since a switch can be updated in place. Durations are
// compared as shown: 30.2 and 30.9 both read 30 and keep their row, while 31 forces a rebuild. The
// same rules in another order count as different.
bool sameRowsShown(const QList<MetricAlertRule>& lhs, const QList<MetricAlertRule>& rhs) {
    if (lhs.size() != rhs.size()) {
        return false;
    }
    for (qsizetype index = 0; index < lhs.size(); ++index) {
        const MetricAlertRule& a = lhs.at(index);
        const MetricAlertRule& b = rhs.at(index);
        if (a.id != b.id || a.metric != b.metric ||
            wholeSeconds(a.sustainedFor) != wholeSeconds(b.sustainedFor)) {
            return false;
        }
    }
    return true;
}
} // namespace

QList<MetricID> statusItemMetricsWith(QList<MetricID> metrics, MetricID metric, bool on) {
    if (!on) {
        // Switching off does not sort or filter: [disk, cpu, disk] without disk is [cpu], and
        // metrics that are not offered stay.
        metrics.removeAll(metric);
        return metrics;
    }
    if (metrics.contains(metric)) {
        return metrics;
    }
    metrics.append(metric);
    QList<MetricID> canonical;
    // Walking the offered metrics instead of the list gives the fixed order and drops duplicates
    // in one pass: [battery, battery] plus cpu becomes [cpu, battery]. A metric that is not
    // offered is lost here, even the one just switched on.
    for (const MetricID offered : offeredStatusItemMetrics) {
        if (metrics.contains(offered)) {
            canonical.append(offered);
        }
    }
    return canonical;
}

// Starts from the rules in force, as showRules does, so the id a row carries is looked up in the
// same kind of list it was taken from. The result is that complete list, not just the changed
// rule, and only the first rule with the id is changed.
std::optional<QList<MetricAlertRule>> alertRulesWith(const QList<MetricAlertRule>& stored,
                                                     const QUuid& id, bool enabled) {
    QList<MetricAlertRule> rules = effectiveMetricAlertRules(stored);
    for (MetricAlertRule& rule : rules) {
        if (rule.id == id) {
            rule.isEnabled = enabled;
            return rules;
        }
    }
    return std::nullopt;
}

QString alertRuleTitle(const MetricAlertRule& rule) {
    switch (rule.metric) {
    case MetricID::cpu:
        return localized(kModule, QStringLiteral("İşlemci uzun süre yüksek"));
    case MetricID::memory:
        return localized(kModule, QStringLiteral("Bellek baskısı kritik"));
    case MetricID::disk:
        return localized(kModule, QStringLiteral("Disk dolmak üzere"));
    default:
        return title(rule.metric);
    }
}

// Only the seconds come from the rule; the percentages are part of the texts, with %% standing for
// a literal percent sign. A duration of 120.5 is shown as 120. Metrics without a text of their own
// get an empty detail and, from alertRuleTitle, the metric's plain title.
QString alertRuleDetail(const MetricAlertRule& rule) {
    const std::int64_t seconds = wholeSeconds(rule.sustainedFor);
    switch (rule.metric) {
    case MetricID::cpu:
        return localizedFormat(kModule, QStringLiteral("İşlemci %%90'ın üstünde %lld sn kalırsa."),
                               {seconds});
    case MetricID::memory:
        return localizedFormat(
            kModule, QStringLiteral("Bellek baskısı kritiğe çıkıp %lld sn dayanırsa."), {seconds});
    case MetricID::disk:
        return localizedFormat(
            kModule, QStringLiteral("Boş alan %%5'in altına inip %lld sn dayanırsa."), {seconds});
    default:
        return {};
    }
}

SystemSettingsView::SystemSettingsView(SettingsStore& store, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store) {
    addStatusItemSection();
    addAlertSection();
    addPaceSection();
}

void SystemSettingsView::addStatusItemSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Sistem tepsisi")),
        localized(kModule, QStringLiteral("Orvel'un kendi öğesi toplantı geri sayımını taşıyor; "
                                          "ölçümler ayrı bir öğede durur. Tıklayınca sistem "
                                          "panosu açılır.")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Sistem tepsisinde göster")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::systemStatusItemEnabled)));
    QPointer<SettingsStore> weakStore(&m_store);
    for (const MetricID metric : offeredStatusItemMetrics) {
        auto* toggle = new QCheckBox;
        followField<QList<MetricID>>(m_store, &Settings::systemStatusItemMetrics, toggle,
                                     [toggle, metric](const QList<MetricID>& metrics) {
                                         // Without the blocker, setChecked would emit toggled and
                                         // the handler below would write the list back while it is
                                         // only being displayed.
                                         const QSignalBlocker quiet(toggle);
                                         toggle->setChecked(metrics.contains(metric));
                                     });
        connect(toggle, &QCheckBox::toggled, toggle, [weakStore, metric](bool on) {
            if (weakStore) {
                // The stored list is read at the click, so switches flipped one after another add
                // up instead of each overwriting the last.
                weakStore->set(
                    &Settings::systemStatusItemMetrics,
                    statusItemMetricsWith(weakStore->value(&Settings::systemStatusItemMetrics),
                                          metric, on));
            }
        });
        auto* row = new SettingRow(title(metric), std::nullopt, toggle);
        row->setObjectName(QString::fromLatin1(EnumCases<MetricID>::raw(metric)));
        // Turning the tray item off only disables the row. The chosen metrics stay stored and
        // apply again when it is turned on.
        followField<bool>(m_store, &Settings::systemStatusItemEnabled, row,
                          [row](bool enabled) { row->setEnabled(enabled); });
        section->addRow(row);
        m_metricRows.append(row);
    }
    addContent(section);
}

void SystemSettingsView::addAlertSection() {
    m_alertSection = new SettingsSection(
        localized(kModule, QStringLiteral("Uyarılar")),
        localized(kModule,
                  QStringLiteral("Uyarı notch bandında görünür, bildirim gönderilmez. Bir eşik "
                                 "anlık aşıldığında değil, bir süre dayandığında uyarılırsın; "
                                 "tetiklendikten sonra da bir süre susar.")));
    // m_alertSection has to be set before this, because showRules puts its rows into it.
    followField<QList<MetricAlertRule>>(
        m_store, &Settings::systemAlertRules, m_alertSection,
        [this](const QList<MetricAlertRule>& stored) { showRules(stored); });
    addContent(m_alertSection);
}

// Brings the alert rows in line with the stored rules. If only switches differ, the existing
// checkboxes are updated, which keeps the widget the user has just clicked; otherwise the old rows
// go and new ones are built in list order.
void SystemSettingsView::showRules(const QList<MetricAlertRule>& stored) {
    const QList<MetricAlertRule> rules = effectiveMetricAlertRules(stored);
    // The second test keeps the index into m_ruleRows valid: rules and rows must match one to one.
    if (sameRowsShown(rules, m_shownRules) && rules.size() == m_ruleRows.size()) {
        for (qsizetype index = 0; index < rules.size(); ++index) {
            auto* toggle = qobject_cast<QCheckBox*>(m_ruleRows.at(index)->control());
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(rules.at(index).isEnabled);
        }
        m_shownRules = rules;
        return;
    }
    for (SettingRow* row : std::as_const(m_ruleRows)) {
        m_alertSection->cardLayout()->removeWidget(row);
        // Deletion waits for the event loop, so a handler of the row's own toggle that is still
        // running does not lose its sender. Until then the row is out of the layout but still a
        // child widget, hence the hide.
        row->deleteLater();
        row->hide();
    }
    m_ruleRows.clear();
    m_shownRules = rules;
    QPointer<SettingsStore> weakStore(&m_store);
    for (const MetricAlertRule& rule : rules) {
        auto* toggle = new QCheckBox;
        // Set before the connection is made, so the initial state is not stored as if the user had
        // chosen it.
        toggle->setChecked(rule.isEnabled);
        const QUuid id = rule.id;
        connect(toggle, &QCheckBox::toggled, toggle, [weakStore, id](bool enabled) {
            if (!weakStore) {
                return;
            }
            // Looks the rule up again by id, not by row position, and writes nothing if the rules
            // in force no longer contain it.
            if (auto rules =
                    alertRulesWith(weakStore->value(&Settings::systemAlertRules), id, enabled)) {
                weakStore->set(&Settings::systemAlertRules, *rules);
            }
        });
        auto* row = new SettingRow(alertRuleTitle(rule), alertRuleDetail(rule), toggle);
        row->setObjectName(rule.id.toString(QUuid::WithoutBraces));
        m_alertSection->addRow(row);
        m_ruleRows.append(row);
    }
}

void SystemSettingsView::addPaceSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Ölçüm")),
        localized(kModule, QStringLiteral("Hiçbir ölçüm izin istemez. Notch kapalı ve gösterge "
                                          "gizliyken hiçbir şey ölçülmez.")));
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Ekonomik tempo")),
        localized(kModule, QStringLiteral("Sakin göstergede iki yerine beş saniyede bir ölçülür. "
                                          "Pano açıkken değişmez.")),
        boundToggle(m_store, &Settings::systemEconomyPace)));
    addContent(section);
}

} // namespace orvel
