/*
 * Tests how system metrics and alert rules are shown and changed in settings, at two levels. Free
 * functions take a stored list and one switch change and give the next list, or turn a rule into
 * its title and detail. The fixture tests build a SystemSettingsView on the store, click a row's
 * checkbox and read store.snapshot(), or write to the store and look at the rows again. Rows are
 * asked for anew after such a write, since their number can change.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/SystemSettingsView.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using testsupport::controlOf;

namespace {

class SystemSettingsTest : public testsupport::SettingsUITest {};

// The id has to be a well-formed UUID text: QUuid::fromString gives the null UUID for anything
// else, and two rules with that id could not be told apart.
MetricAlertRule rule(const char* id, MetricID metric, double sustainedFor, bool enabled = true) {
    MetricAlertRule made;
    made.id = QUuid::fromString(QLatin1StringView(id));
    made.metric = metric;
    made.sustainedFor = sustainedFor;
    made.isEnabled = enabled;
    return made;
}

// Reads the switch states in row order. Each row's control must be a QCheckBox, because the cast
// yields null for another widget.
QList<bool> switches(const QList<SettingRow*>& rows) {
    QList<bool> states;
    for (SettingRow* row : rows) {
        states.append(qobject_cast<QCheckBox*>(row->control())->isChecked());
    }
    return states;
}

} // namespace

TEST(StatusItemMetrics, SwitchingAMetricKeepsTheOfferedOrder) {
    using enum MetricID;
    struct Case {
        const char* name;
        QList<MetricID> before;
        MetricID metric;
        bool on;
        QList<MetricID> after;
    };
    // Switching on rebuilds the list in the offered order, so {memory, disk} plus cpu becomes
    // {cpu, memory, disk} and a network entry is lost on the way. Switching off merely filters, so
    // network survives there. A metric that is already on leaves the list as it is: {disk, cpu} is
    // not sorted.
    const Case cases[] = {
        {"on goes to its place, not the end", {memory, disk}, cpu, true, {cpu, memory, disk}},
        {"off keeps the order of the others", {cpu, memory, disk}, memory, false, {cpu, disk}},
        {"on when already on changes nothing", {disk, cpu}, cpu, true, {disk, cpu}},
        {"off keeps a metric that is not offered", {network, disk}, disk, false, {network}},
        {"on drops a metric that is not offered", {network, disk}, battery, true, {disk, battery}},
        {"off removes every copy", {cpu, cpu, memory}, cpu, false, {memory}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(statusItemMetricsWith(item.before, item.metric, item.on), item.after)
            << item.name;
    }
}

TEST(MetricAlertRuleRows, TitlesAndDetails) {
    struct Case {
        MetricAlertRule rule;
        QString title;
        QString detail;
    };
    // Seconds are cut, not rounded: 30.9 reads 30. Beyond the 64-bit range the text shows the
    // largest value, and NaN shows 0, as converting either directly to an integer is undefined in
    // C++. The network rule has no wording of its own, so its title is the metric's.
    const Case cases[] = {
        {rule("{00000000-0000-4000-8000-000000000001}", MetricID::cpu, 60),
         "İşlemci uzun süre yüksek", "İşlemci %90'ın üstünde 60 sn kalırsa."},
        {rule("{00000000-0000-4000-8000-000000000002}", MetricID::memory, 30.9),
         "Bellek baskısı kritik", "Bellek baskısı kritiğe çıkıp 30 sn dayanırsa."},
        {rule("{00000000-0000-4000-8000-000000000003}", MetricID::disk, 60), "Disk dolmak üzere",
         "Boş alan %5'in altına inip 60 sn dayanırsa."},
        {rule("{00000000-0000-4000-8000-000000000004}", MetricID::network, 5),
         title(MetricID::network), ""},
        // Only an imported file can hold these; the row is still shown.
        {rule("{00000000-0000-4000-8000-000000000005}", MetricID::cpu, 1e300),
         "İşlemci uzun süre yüksek", "İşlemci %90'ın üstünde 9223372036854775807 sn kalırsa."},
        {rule("{00000000-0000-4000-8000-000000000006}", MetricID::disk,
              std::numeric_limits<double>::quiet_NaN()),
         "Disk dolmak üzere", "Boş alan %5'in altına inip 0 sn dayanırsa."},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(alertRuleTitle(item.rule), item.title);
        EXPECT_EQ(alertRuleDetail(item.rule), item.detail);
    }
}

TEST(MetricAlertRuleRows, SwitchingARuleStoresTheRulesInForce) {
    const QList<MetricAlertRule>& defaults = MetricAlertRule::defaults();
    // An empty stored list means the defaults apply. Changing one therefore has to return all
    // three, since a list with just the changed rule would hide the other two.
    const auto changed = alertRulesWith({}, defaults.at(1).id, false);
    ASSERT_TRUE(changed);
    ASSERT_EQ(changed->size(), 3);
    for (qsizetype index = 0; index < 3; ++index) {
        EXPECT_EQ(changed->at(index).id, defaults.at(index).id);
        EXPECT_EQ(changed->at(index).isEnabled, index != 1);
    }
    const QList<MetricAlertRule> stored{
        rule("{00000000-0000-4000-8000-00000000000a}", MetricID::battery, 10, false)};
    // Once a list is stored, the id of a default is unknown to it. The function then returns no
    // value instead of a list to write.
    EXPECT_FALSE(alertRulesWith(stored, defaults.at(0).id, false));
    EXPECT_EQ(alertRulesWith(stored, stored.at(0).id, true)->at(0).isEnabled, true);
}

TEST_F(SystemSettingsTest, FreshSettings) {
    SystemSettingsView view(store);
    EXPECT_FALSE(
        controlOf<QCheckBox>(&view, QStringLiteral("Sistem tepsisinde göster"))->isChecked());
    // The metric rows show the stored choice even while the tray item is off; they are merely
    // disabled until it is switched on.
    EXPECT_EQ(switches(view.metricRows()), (QList<bool>{true, true, false, false}));
    for (SettingRow* row : view.metricRows()) {
        EXPECT_FALSE(row->isEnabled());
    }
    QStringList titles;
    for (SettingRow* row : view.ruleRows()) {
        titles.append(row->titleLabel()->text());
    }
    EXPECT_EQ(titles, (QStringList{"Disk dolmak üzere", "Bellek baskısı kritik",
                                   "İşlemci uzun süre yüksek"}));
    EXPECT_EQ(switches(view.ruleRows()), (QList<bool>{true, true, true}));
    EXPECT_FALSE(controlOf<QCheckBox>(&view, QStringLiteral("Ekonomik tempo"))->isChecked());

    // The same view has to react to its own click: the rows become enabled without it being built
    // again.
    controlOf<QCheckBox>(&view, QStringLiteral("Sistem tepsisinde göster"))->click();
    for (SettingRow* row : view.metricRows()) {
        EXPECT_TRUE(row->isEnabled());
    }
}

TEST_F(SystemSettingsTest, RuleSwitchesStoreTheDefaultsOnceAndStoredRulesReplaceThem) {
    SystemSettingsView view(store);
    ASSERT_EQ(view.ruleRows().size(), 3);
    // Row 2 is the processor rule. This first click has no stored rules to change, so it must
    // write out all three defaults with the third one off.
    qobject_cast<QCheckBox*>(view.ruleRows().at(2)->control())->click();
    const QList<MetricAlertRule> stored = store.snapshot().systemAlertRules;
    ASSERT_EQ(stored.size(), 3);
    EXPECT_FALSE(stored.at(2).isEnabled);
    EXPECT_EQ(switches(view.ruleRows()), (QList<bool>{true, true, false}));

    // A stored list, also a short one, hides the defaults entirely.
    store.set(&Settings::systemAlertRules,
              {rule("{00000000-0000-4000-8000-00000000000b}", MetricID::battery, 10, false)});
    // The row count drops from 3 to 1 here, so row pointers taken before the write must not be
    // used any more.
    ASSERT_EQ(view.ruleRows().size(), 1);
    EXPECT_EQ(view.ruleRows().at(0)->titleLabel()->text(), title(MetricID::battery));
    // A battery rule has no detail wording, yet its label exists with an empty text, and its title
    // falls back to the metric's.
    ASSERT_NE(view.ruleRows().at(0)->detailLabel(), nullptr);
    EXPECT_TRUE(view.ruleRows().at(0)->detailLabel()->text().isEmpty());
    qobject_cast<QCheckBox*>(view.ruleRows().at(0)->control())->click();
    EXPECT_TRUE(store.snapshot().systemAlertRules.at(0).isEnabled);
}

TEST_F(SystemSettingsTest, MetricSwitchesWriteTheCanonicalList) {
    // The tray item must be on before the click below, because QAbstractButton::click() does
    // nothing on a disabled button.
    store.set(&Settings::systemStatusItemEnabled, true);
    store.set(&Settings::systemStatusItemMetrics, {MetricID::network, MetricID::memory});
    SystemSettingsView view(store);
    // Forgets the setup writes, so that the final count of 1 belongs to the click alone.
    writes.clear();
    qobject_cast<QCheckBox*>(view.metricRows().at(0)->control())->click();
    // From {network, memory}, switching cpu on puts it first, keeps memory and drops network,
    // which has no row.
    EXPECT_EQ(store.snapshot().systemStatusItemMetrics,
              (QList<MetricID>{MetricID::cpu, MetricID::memory}));
    EXPECT_EQ(switches(view.metricRows()), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(writes.count(), 1);
}
