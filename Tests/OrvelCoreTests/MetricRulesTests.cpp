/*
 * Fixes the contract of the metric alert rules: raw names and order, the built-in rules, and their
 * JSON form. defaults() is the shared base: the tests read its entries by position, check that
 * threads get one and the same list, and expect it as the fallback for an empty stored list. The
 * decoding test takes a built-in rule, spoils one field of its JSON at a time and expects a
 * refusal.
 */
#include "OrvelCore/MetricRules.h"

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(MetricRules, MetricsHaveRawValuesTitlesAndSymbolsInOrder) {
    EXPECT_EQ(fromRaw<MetricID>(u"cpu"), MetricID::cpu);
    EXPECT_EQ(fromRaw<MetricID>(u"CPU"), std::nullopt);
    EXPECT_EQ(fromRaw<MetricID>(u"Memory"), std::nullopt);
    const auto& all = allCases<MetricID>();
    const std::vector<MetricID> order(all.begin(), all.end());
    EXPECT_EQ(order, (std::vector{MetricID::cpu, MetricID::memory, MetricID::disk,
                                  MetricID::battery, MetricID::processes, MetricID::network}));
    EXPECT_EQ(title(MetricID::network), u"Ağ"_s);
    EXPECT_EQ(title(MetricID::cpu), u"İşlemci"_s);
    EXPECT_EQ(systemImage(MetricID::network), u"arrow.up.arrow.down"_s);
    EXPECT_EQ(systemImage(MetricID::battery), u"battery.100"_s);
    EXPECT_EQ(fromRaw<MetricComparison>(u"below"), MetricComparison::below);
    EXPECT_EQ(fromRaw<MetricComparison>(u"over"), std::nullopt);
}

TEST(MetricRules, BuiltInRulesAreFixed) {
    const auto& rules = MetricAlertRule::defaults();
    // A fatal check, because at() below needs these three positions to exist.
    ASSERT_EQ(rules.size(), 3);
    const MetricAlertRule disk{QUuid(u"A1000000-0000-4000-8000-000000000001"_s),
                               MetricID::disk,
                               MetricComparison::below,
                               0.05,
                               60,
                               21600,
                               true};
    EXPECT_EQ(rules.at(0), disk);
    EXPECT_EQ(rules.at(1).metric, MetricID::memory);
    EXPECT_EQ(rules.at(1).threshold, 0.75);
    EXPECT_EQ(rules.at(2).metric, MetricID::cpu);
    EXPECT_EQ(rules.at(2).cooldown, 1800);
    // QUuid::toString gives lower case in braces by default, so the stored upper-case form without
    // them is checked as text.
    EXPECT_EQ(encodeJson(rules.at(0))->toObject().value(u"id"_s),
              u"A1000000-0000-4000-8000-000000000001"_s);
}

TEST(MetricRules, BuiltInRulesAreBuiltOnceAcrossThreads) {
    // Sized before the threads start, so that no element moves while each thread writes to its own
    // slot.
    std::vector<const QList<MetricAlertRule>*> seen(8, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t index = 0; index < seen.size(); ++index) {
        threads.emplace_back(
            QThread::create([&seen, index] { seen[index] = &MetricAlertRule::defaults(); }));
        threads.back()->start();
    }
    for (auto& thread : threads) {
        // Joining first makes the writes visible to the loop below, and a QThread must not be
        // destroyed while running.
        thread->wait();
    }
    for (const auto* rules : seen) {
        EXPECT_EQ(rules, &MetricAlertRule::defaults());
    }
}

TEST(MetricRules, AnEmptyStoredListStandsForTheBuiltInRules) {
    EXPECT_EQ(effectiveMetricAlertRules({}), MetricAlertRule::defaults());
    const MetricAlertRule mine{
        QUuid::createUuid(), MetricID::battery, MetricComparison::below, 0.2, 0, 600, true};
    // A stored rule replaces the built-in list; nothing is merged in.
    EXPECT_EQ(effectiveMetricAlertRules({mine}), QList<MetricAlertRule>{mine});
}

TEST(MetricRules, RulesDecodeStrictlyAndCompareEveryField) {
    const MetricAlertRule rule = MetricAlertRule::defaults().at(1);
    QJsonObject json = encodeJson(rule)->toObject();
    EXPECT_EQ(json.value(u"sustainedFor"_s).toDouble(), 30);
    EXPECT_EQ(decodeJson<MetricAlertRule>(json).value(), rule);
    json.insert(u"comparison"_s, u"over"_s);
    EXPECT_FALSE(decodeJson<MetricAlertRule>(json).has_value());
    // Encoded afresh so that the missing key is the only possible cause of the refusal.
    json = encodeJson(rule)->toObject();
    json.remove(u"isEnabled"_s);
    EXPECT_FALSE(decodeJson<MetricAlertRule>(json).has_value());
    json = encodeJson(rule)->toObject();
    json.insert(u"id"_s, u"not-a-uuid"_s);
    EXPECT_FALSE(decodeJson<MetricAlertRule>(json).has_value());

    MetricAlertRule other = rule;
    other.cooldown += 1;
    EXPECT_NE(rule, other);
    // Unequal rules may share a hash in general; this pair shows that cooldown goes into it.
    EXPECT_NE(qHash(rule), qHash(other));
}
