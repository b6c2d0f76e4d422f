/*
 * Pins down the stored form and the equality rules of automation rules, their actions and shortcut
 * bindings. A sample rule is encoded to JSON, altered one key at a time and decoded again, so each
 * failure can be traced to that one change. Decoding is strict about missing keys, unknown kinds
 * and number ranges, yet does not judge whether an argument makes sense for its kind.
 */
#include "OrvelCore/AutomationDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;
using Kind = AutomationActionData::Kind;

namespace {
// Gives a fresh, fully filled rule on each call, so a test can change its copy and still compare
// with an untouched one.
AutomationRuleData rule() {
    return {QUuid(u"5B0D2E7C-1111-4222-8333-944455556666"_s),
            u"Odak"_s,
            true,
            {u"a"_s, u"b"_s},
            u"planlama"_s,
            2,
            true,
            true,
            {{Kind::setSystemVolume, {}, 0.2}, {Kind::quitApp, u"com.example.Chat"_s, 0}}};
}
} // namespace

TEST(AutomationDefinitions, KindsHaveExactRawValues) {
    EXPECT_EQ(allCases<Kind>().size(), 5U);
    EXPECT_EQ(rawText(Kind::setSystemVolume), u"setSystemVolume"_s);
    // Raw names match by exact case. They are what stored rules contain, so renaming one would
    // make existing data undecodable.
    EXPECT_EQ(fromRaw<Kind>(u"runShortcut"), Kind::runShortcut);
    EXPECT_EQ(fromRaw<Kind>(u"RunShortcut"), std::nullopt);
}

TEST(AutomationDefinitions, RulesDecodeStrictly) {
    const QJsonObject json = encodeJson(rule())->toObject();
    // The id is written in upper case without braces. QUuid's own toString gives lower case in
    // braces by default, so the encoder has to convert it.
    EXPECT_EQ(json.value(u"id"_s), u"5B0D2E7C-1111-4222-8333-944455556666"_s);
    EXPECT_EQ(decodeJson<AutomationRuleData>(json).value(), rule());

    QJsonObject withoutRevert = json;
    withoutRevert.remove(u"revertsAfterMeeting"_s);
    EXPECT_FALSE(decodeJson<AutomationRuleData>(withoutRevert).has_value());

    // One action whose kind names no case fails the rule and any list holding it.
    QJsonObject badAction = json;
    // The other two keys are valid, so the capital S in the kind is the sole reason for the
    // failure.
    badAction.insert(u"actions"_s, QJsonArray{QJsonObject{{u"kind"_s, u"SetSystemVolume"_s},
                                                          {u"stringValue"_s, u""_s},
                                                          {u"doubleValue"_s, 0.5}}});
    EXPECT_FALSE(decodeJson<AutomationRuleData>(badAction).has_value());
    EXPECT_FALSE(decodeJson<QList<AutomationRuleData>>(QJsonArray{json, badAction}).has_value());

    // Arguments a kind ignores are kept, not rejected.
    const auto action = decodeJsonDocument<AutomationActionData>(
        R"({"kind":"setSystemVolume","stringValue":"ignored","doubleValue":0.5})");
    EXPECT_EQ(action.value().stringValue, u"ignored"_s);
}

// Calendar ids behave as a set: a, b equals b, a, a, with the repeat dropped. Actions are a
// sequence, so swapping two makes a different rule.
TEST(AutomationDefinitions, CalendarSetsIgnoreOrderButActionsDoNot) {
    QJsonObject forward = encodeJson(rule())->toObject();
    QJsonObject backward = forward;
    forward.insert(u"calendarIDs"_s, QJsonArray{u"a"_s, u"b"_s});
    backward.insert(u"calendarIDs"_s, QJsonArray{u"b"_s, u"a"_s, u"a"_s});
    EXPECT_EQ(decodeJson<AutomationRuleData>(forward).value(),
              decodeJson<AutomationRuleData>(backward).value());

    auto reordered = rule();
    std::swap(reordered.actions[0], reordered.actions[1]);
    EXPECT_NE(reordered, rule());
}

TEST(AutomationDefinitions, BindingsMustFitUnsignedThirtyTwoBits) {
    // The bad modifiers are a negative, a fraction, 4294967296 (one more than the largest 32-bit
    // value, 4294967295) and a missing key. None may be wrapped or rounded into range.
    for (const char* bad : {R"({"keyCode":1,"modifiers":-1})", R"({"keyCode":1,"modifiers":1.5})",
                            R"({"keyCode":1,"modifiers":4294967296})", R"({"keyCode":1})"}) {
        EXPECT_FALSE(decodeJsonDocument<ShortcutBinding>(QByteArray(bad)).has_value()) << bad;
    }
    EXPECT_EQ(decodeJsonDocument<ShortcutBinding>(R"({"keyCode":40,"modifiers":2304})").value(),
              (ShortcutBinding{40, 2304}));
}

TEST(AutomationDefinitions, ActionEqualityUsesFloatingPointEquality) {
    const AutomationActionData zero{Kind::setSystemVolume, {}, 0.0};
    const AutomationActionData negativeZero{Kind::setSystemVolume, {}, -0.0};
    EXPECT_EQ(zero, negativeZero);
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash over raw bits would break the
    // rule that equal values hash alike.
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    const AutomationActionData nan{Kind::setSystemVolume, {}, std::nan("")};
    // Both sides are the same object, so equality must not take a shortcut by address.
    EXPECT_NE(nan, nan);
    EXPECT_NE(zero, (AutomationActionData{Kind::preventSleep, {}, 0.0}));
}
