// Round trips and hostile inputs for every coded type of the keep-awake, metric and automation
// vocabularies.

#include "CodedFormTesting.h"

#include "OrvelCore/AutomationDefinitions.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/AwakeTrigger.h"
#include "OrvelCore/MetricRules.h"

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::CodedShape;

namespace {
// Decomposed "ş" and "é": canonically equal to the composed forms, different code units.
const QString decomposed = u"Ba\u0073\u0327ka cafe\u0301"_s;
// Mixes dotted and dotless i in both cases with an em dash and an emoji. The emoji lies outside
// the basic plane and takes two UTF-16 units, so a coder that handles text one unit at a time
// would show up here.
const QString turkish = u"Çalışma Odası — İğdır ÖĞÜŞ ığüşöç 🎧"_s;

// Used both for the condition samples and inside the second trigger sample, so a value added here
// is tested on its own and nested in a list.
QList<AwakeCondition> everyCondition() {
    using C = AwakeCondition;
    // Some values are deliberately odd: a battery level of -5, an empty app name, and a schedule
    // with no days, a start of 1320 after its end of 120 and a zone that does not exist. The coded
    // form has to carry such values, not judge them.
    return {
        {C::ExternalDisplayConnected{}},
        {C::DisplayMirroring{}},
        {C::PowerAdapterConnected{}},
        {C::BatteryAtLeast{20}},
        {C::BatteryAtMost{-5}},
        {C::CpuUsageAtLeast{0.755}},
        {C::SystemIdleAtMost{299.5}},
        {C::WifiNetwork{turkish}},
        {C::AudioOutputActive{}},
        {C::VolumeMounted{decomposed}},
        {C::BluetoothDeviceConnected{u"AirPods Pro — Işıl"_s}},
        {C::AppRunning{u"com.example.Editor"_s}},
        {C::AppFrontmost{u""_s}},
        {C::ProcessRunning{u"ZOOM.us"_s}},
        {C::ScreenLocked{}},
        {C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"Europe/Istanbul"_s}},
        {C::Schedule{{}, 1320, 120, u"Not/AZone"_s}},
    };
}
} // namespace

namespace orvel::testsupport {

// Each specialisation tells the typed suite what outer form a type takes when coded and which
// values to run through it. A type listed in VocabularyTypes needs one.
template <> struct CodedSamples<AwakeSessionKind> {
    static constexpr auto shape = CodedShape::caseEnumeration;
    static QList<AwakeSessionKind> values() {
        // The fractions 0.25 and 400.5 are exact in binary, so a difference after a round trip
        // means lost precision in the coding, not in the literal. Date(-1) lies before the zero
        // point of Date, which catches code that expects unsigned times.
        return {AwakeSessionKind::indefinite(),
                AwakeSessionKind::duration(3600),
                AwakeSessionKind::duration(0.25),
                AwakeSessionKind::untilTime(Date(725846400.5)),
                AwakeSessionKind::untilTime(Date(-1)),
                AwakeSessionKind::whileAppRunning(u"com.example.Çizim"_s)};
    }
};

template <> struct CodedSamples<AwakeOptions> {
    static constexpr auto shape = CodedShape::record;
    static QList<AwakeOptions> values() {
        // The braces fill the fields by position, so reordering the fields of AwakeOptions would
        // silently change what these samples mean.
        return {AwakeOptions::defaultValue(), {false, true, true}, {false, false, false}};
    }
};

template <> struct CodedSamples<AwakeCondition> {
    static constexpr auto shape = CodedShape::caseEnumeration;
    static QList<AwakeCondition> values() { return everyCondition(); }
};

template <> struct CodedSamples<TriggerMatchMode> {
    static constexpr auto shape = CodedShape::rawText;
    static QList<TriggerMatchMode> values() {
        return {TriggerMatchMode::all, TriggerMatchMode::any};
    }
};

template <> struct CodedSamples<AwakeTrigger> {
    static constexpr auto shape = CodedShape::record;
    static QList<AwakeTrigger> values() {
        // One trigger has no conditions and the other has the whole list. The identifiers are
        // plain text: the first looks like a UUID, but "t-2" does not, so a coder that insisted on
        // UUIDs would fail.
        return {
            {u"4F1C7A32-0000-4000-8000-000000000001"_s,
             u"Yeni tetikleyici"_s,
             true,
             {},
             TriggerMatchMode::all,
             AwakeOptions::defaultValue()},
            {u"t-2"_s,
             turkish,
             false,
             everyCondition(),
             TriggerMatchMode::any,
             {false, true, false}},
        };
    }
};

template <> struct CodedSamples<MetricID> {
    static constexpr auto shape = CodedShape::rawText;
    static QList<MetricID> values() {
        // The two iterators come from separate calls, so allCases must hand out the same storage
        // each time. Taking the list from there means a metric added to it is tested without an
        // edit here.
        return QList<MetricID>(allCases<MetricID>().begin(), allCases<MetricID>().end());
    }
};

template <> struct CodedSamples<MetricComparison> {
    static constexpr auto shape = CodedShape::rawText;
    static QList<MetricComparison> values() {
        return {MetricComparison::above, MetricComparison::below};
    }
};

template <> struct CodedSamples<MetricAlertRule> {
    static constexpr auto shape = CodedShape::record;
    static QList<MetricAlertRule> values() {
        // The built-in rules are tested as they stand, then one more is added with nine decimals,
        // which a coder that shortens numbers would change. Its identifier is new on each run, so
        // nothing may depend on its text.
        QList<MetricAlertRule> rules = MetricAlertRule::defaults();
        rules.append({QUuid::createUuid(), MetricID::battery, MetricComparison::below, 0.123456789,
                      0.5, 0, false});
        return rules;
    }
};

template <> struct CodedSamples<ShortcutBinding> {
    static constexpr auto shape = CodedShape::record;
    static QList<ShortcutBinding> values() {
        // 4294967295 is the largest unsigned 32-bit value, 2^32 - 1. Passing it through a signed
        // 32-bit integer on the way would turn it into -1.
        return {{0, 0}, {40, 0x100 | 0x800}, {4294967295U, 4294967295U}};
    }
};

template <> struct CodedSamples<AutomationActionData::Kind> {
    static constexpr auto shape = CodedShape::rawText;
    static QList<AutomationActionData::Kind> values() {
        const auto& all = allCases<AutomationActionData::Kind>();
        return QList<AutomationActionData::Kind>(all.begin(), all.end());
    }
};

template <> struct CodedSamples<AutomationActionData> {
    static constexpr auto shape = CodedShape::record;
    static QList<AutomationActionData> values() {
        using Kind = AutomationActionData::Kind;
        // 0.35 has no exact binary form, so it comes back unchanged only if enough digits are
        // written. The last value is a negative zero, which equals 0 in a comparison although its
        // sign can appear in text.
        return {{Kind::setSystemVolume, {}, 0.35},
                {Kind::quitApp, u"com.tinyspeck.slackmacgap"_s, 0},
                {Kind::runShortcut, u"Toplantı modu — sessiz"_s, 0},
                {Kind::preventSleep, {}, -0.0}};
    }
};

template <> struct CodedSamples<AutomationRuleData> {
    static constexpr auto shape = CodedShape::record;
    static QList<AutomationRuleData> values() {
        // The first rule leaves its lists and texts empty, the second fills them and nests the
        // action samples above, so a fault in coding an action also surfaces inside a rule.
        return {
            {QUuid::createUuid(), u"Yeni kural"_s, true, {}, {}, 0, false, true, {}},
            {QUuid::createUuid(),
             turkish,
             false,
             {u"cal-1"_s, decomposed, u"İş"_s},
             u"günlük"_s,
             3,
             true,
             false,
             CodedSamples<AutomationActionData>::values()},
        };
    }
};

using VocabularyTypes =
    ::testing::Types<AwakeSessionKind, AwakeOptions, AwakeCondition, TriggerMatchMode, AwakeTrigger,
                     MetricID, MetricComparison, MetricAlertRule, ShortcutBinding,
                     AutomationActionData::Kind, AutomationActionData, AutomationRuleData>;
// This has to follow the specialisations: it instantiates the tests, and a template may not be
// specialised after its first use.
INSTANTIATE_TYPED_TEST_SUITE_P(Vocabulary, CodedForm, VocabularyTypes);

} // namespace orvel::testsupport
