/*
 * Checks the Settings record by itself, without a store: its list of fields, its JSON form,
 * equality and hashing, and the smaller records derived from it. Two records carry most of the
 * work, the default one and everyFieldChanged(), whose values all differ from the defaults. The
 * CodedSamples specialisations hand sample values to the shared CodedForm suite, which is then
 * instantiated for three types. The tests after that pin what is particular to Settings, such as
 * the number of fields and which keys may be absent.
 */
#include "CodedFormTesting.h"

#include "OrvelCore/AlertPlan.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/Suppression.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Fields whose key is absent from the JSON while they hold no value. They are the gap between 52
// fields and the 48 keys of an encoded default record.
const QStringList optionalFields{u"browserBundleIdentifier"_s, u"captureDirectoryPath"_s,
                                 u"dictationLocaleIdentifier"_s, u"pomodoroLastDay"_s};

// A record with every field away from its default.
Settings everyFieldChanged() {
    // A new field of Settings needs a line here too: the equality test copies the fields one at a
    // time from this record and fails for one that still has its default.
    Settings s;
    s.showsStatusItem = false;
    s.showsTitleInMenuBar = false;
    s.showsCountdownInMenuBar = false;
    s.maximumTitleLength = 33;
    s.showsSecondsBelow = 90.5;
    s.selectedCalendarIDs = {u"iş"_s, u"ev"_s};
    s.excludesAllDayEvents = false;
    s.excludesDeclinedEvents = false;
    s.excludesSoloEvents = true;
    s.minimumEventDuration = 600;
    s.lookAheadDays = 3;
    s.upcomingLimit = 4;
    s.noticeLeadTime = 0;
    s.takeoverEnabled = false;
    s.takeoverLeadTime = 30;
    s.escalationDelay = 0;
    s.imminentThreshold = 300;
    s.overlayScrimOpacity = 0.5;
    s.overlayArmingDelay = 0;
    s.overlayPrimaryScreenOnly = true;
    s.suppressesDuringScreenSharing = false;
    s.suppressesDuringFocus = true;
    s.suppressesWhenScreenLocked = false;
    s.suppressesDuringFullScreen = true;
    s.recentJoinWindow = 60;
    s.prefersNativeApp = false;
    s.browserBundleIdentifier = u"org.mozilla.firefox"_s;
    s.notchEnabled = false;
    s.notchShowsOnScreensWithoutNotch = false;
    s.notchShowsHoverHandle = false;
    s.moduleOverrides = {{u"clipboard"_s, false}, {u"hava.durumu"_s, true}};
    s.clipboardExcludedBundleIDs = {u"com.agilebits.onepassword"_s, u"org.keepassxc.KeePassXC"_s};
    s.clipboardMaximumItems = 200;
    s.windowSnapsOnDrag = true;
    s.captureDirectoryPath = u"/home/ayşe/Resimler/Ekran Görüntüleri"_s;
    s.dictationLocaleIdentifier = u"tr_TR"_s;
    s.menuBarSeparatorEnabled = true;
    s.systemStatusItemEnabled = true;
    // Order and repetition matter in this list: coding it as a set would lose the second network.
    s.systemStatusItemMetrics = {MetricID::network, MetricID::cpu, MetricID::network};
    s.systemAlertRules = MetricAlertRule::defaults();
    // Needs the default rules to hold at least one entry.
    s.systemAlertRules[0].isEnabled = false;
    s.systemEconomyPace = true;
    s.shortcuts = {{u"joinNextMeeting"_s, {40, 0x100 | 0x800}}, {u"toggleNotch"_s, {49, 0x1000}}};
    // The id is new on every call, so two records from this function are not equal. A test that
    // compares against the record has to keep one copy.
    s.automationRules = {{QUuid::createUuid(),
                          u"Sessiz toplantı"_s,
                          true,
                          {u"iş"_s},
                          u"Planlama"_s,
                          2,
                          true,
                          true,
                          {{AutomationActionData::Kind::setSystemVolume, {}, 0.1}}}};
    s.awakeTriggers = {{u"T1"_s,
                        u"Sunum"_s,
                        true,
                        {{AwakeCondition::ExternalDisplayConnected{}},
                         {AwakeCondition::Schedule{{2, 3}, 540, 1080, u"Europe/Istanbul"_s}}},
                        TriggerMatchMode::any,
                        {false, true, true}}};
    s.awakeOptions = {false, false, true};
    s.pomodoroStreak = 12;
    s.pomodoroLastDay = Date(739000000.25);
    s.launchesAtLogin = true;
    s.showsDockIcon = true;
    s.interfaceLanguage = InterfaceLanguage::english;
    s.hasCompletedOnboarding = true;
    s.sendsUsageStatistics = false;
    return s;
}

} // namespace

namespace orvel::testsupport {

// The specialisations stand in the namespace of the template and before the suite is instantiated,
// since the instantiation below needs them for its types.
template <> struct CodedSamples<Settings> {
    static constexpr auto shape = CodedShape::record;
    static QList<Settings> values() { return {Settings(), everyFieldChanged()}; }
    static QSet<QString> optionalKeys() {
        return QSet<QString>(optionalFields.cbegin(), optionalFields.cend());
    }
};

template <> struct CodedSamples<FocusFilterState> {
    static constexpr auto shape = CodedShape::record;
    static QList<FocusFilterState> values() {
        return {FocusFilterState::unrestricted(), {false, true, false}, {true, false, true}};
    }
};

// Coded as a bare text such as "system", not as a record with keys.
template <> struct CodedSamples<InterfaceLanguage> {
    static constexpr auto shape = CodedShape::rawText;
    static QList<InterfaceLanguage> values() {
        return {InterfaceLanguage::system, InterfaceLanguage::turkish, InterfaceLanguage::english};
    }
};

using SettingsTypes = ::testing::Types<Settings, FocusFilterState, InterfaceLanguage>;
INSTANTIATE_TYPED_TEST_SUITE_P(Settings, CodedForm, SettingsTypes);

} // namespace orvel::testsupport

// The positions depend on declaration order: everyFieldChanged assigns in the same order, and
// counting from 0 there gives noticeLeadTime at 12 and moduleOverrides at 30. Inserting a field
// before one of them shifts these numbers, and the key counts of 48 and 49 elsewhere change with
// the number of fields.
TEST(Settings, HasFiftyTwoFieldsInDeclarationOrder) {
    const QStringList& names = Settings::fieldNames();
    ASSERT_EQ(names.size(), 52);
    EXPECT_EQ(names.first(), u"showsStatusItem"_s);
    EXPECT_EQ(names.at(12), u"noticeLeadTime"_s);
    EXPECT_EQ(names.at(30), u"moduleOverrides"_s);
    EXPECT_EQ(names.last(), u"sendsUsageStatistics"_s);
    // A set drops repeats, so 52 here means that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), 52);
}

TEST(Settings, DefaultsEncodeToFortyEightKeys) {
    const QJsonObject json = encodeJson(Settings())->toObject();
    EXPECT_EQ(json.size(), 48);
    for (const QString& name : optionalFields) {
        EXPECT_FALSE(json.contains(name)) << name.toStdString();
    }
    // The field is a real and can hold 90.5, but a whole value is encoded as an integer.
    EXPECT_EQ(json.value(u"showsSecondsBelow"_s).toVariant().typeId(), int(QMetaType::LongLong));
    EXPECT_EQ(json.value(u"overlayScrimOpacity"_s).toDouble(), 0.92);
    EXPECT_EQ(json.value(u"interfaceLanguage"_s), u"system"_s);
    EXPECT_EQ(json.value(u"systemStatusItemMetrics"_s), (QJsonArray{u"cpu"_s, u"memory"_s}));
    EXPECT_EQ(json.value(u"awakeOptions"_s), (QJsonObject{{u"keepsDisplayAwake"_s, true},
                                                          {u"worksWithLidClosed"_s, false},
                                                          {u"keepsDiskAwake"_s, false}}));

    Settings withDay;
    withDay.pomodoroLastDay = Date(739000000);
    const QJsonObject dated = encodeJson(withDay)->toObject();
    // Setting one optional field adds exactly its key: 48 + 1 = 49.
    EXPECT_EQ(dated.size(), 49);
    EXPECT_EQ(dated.value(u"pomodoroLastDay"_s).toDouble(), 739000000);
    // Decoding succeeds although the four optional keys are absent, and the record comes back
    // equal.
    EXPECT_EQ(decodeJson<Settings>(encodeJson(Settings()).value()).value(), Settings());
}

TEST(Settings, DecodingIsStrict) {
    const QJsonObject json = encodeJson(Settings())->toObject();
    QJsonObject nullBrowser = json;
    // An explicit null counts as absence for an optional field.
    nullBrowser.insert(u"browserBundleIdentifier"_s, QJsonValue::Null);
    EXPECT_EQ(decodeJson<Settings>(nullBrowser).value().browserBundleIdentifier, std::nullopt);

    struct Case {
        const char* key;
        QJsonValue value;
    };
    // Being optional excuses null or absence, but not a wrong type such as 3. One unknown metric
    // fails the whole list, and 1 does not pass for true. Where loading from a domain replaces a
    // damaged field by its default, decoding JSON refuses the whole record.
    const Case bad[] = {
        {"browserBundleIdentifier", 3},
        {"systemStatusItemMetrics", QJsonArray{u"cpu"_s, u"gpu"_s}},
        {"maximumTitleLength", 20.5},
        {"takeoverEnabled", 1},
        {"showsSecondsBelow", u"60"_s},
        {"interfaceLanguage", u"tr-TR"_s},
        {"moduleOverrides", QJsonObject{{u"clipboard"_s, u"yes"_s}}},
        {"pomodoroLastDay", u"2024-06-03"_s},
    };
    for (const auto& c : bad) {
        // Each case damages a fresh copy, so the one replaced key is the reason for the failure.
        QJsonObject damaged = json;
        damaged.insert(QString::fromLatin1(c.key), c.value);
        EXPECT_FALSE(decodeJson<Settings>(damaged).has_value()) << c.key;
    }
}

TEST(Settings, EqualityTreatsListsAsListsAndSetsAsSets) {
    Settings a;
    Settings b;
    a.clipboardExcludedBundleIDs = {u"x"_s, u"y"_s};
    b.clipboardExcludedBundleIDs = {u"y"_s, u"x"_s};
    EXPECT_NE(a, b);

    Settings c;
    Settings d;
    // The same six ids go in forwards and then backwards. Equal records must have equal hashes, so
    // the hash may not depend on the order of insertion or iteration.
    for (const char* id : {"a", "b", "c", "d", "e", "f"}) {
        c.selectedCalendarIDs.insert(QString::fromLatin1(id));
    }
    for (const char* id : {"f", "e", "d", "c", "b", "a"}) {
        d.selectedCalendarIDs.insert(QString::fromLatin1(id));
    }
    EXPECT_EQ(c, d);
    EXPECT_EQ(qHash(c), qHash(d));
    EXPECT_NE(qHash(Settings()), qHash(everyFieldChanged()));

    // Every field takes part.
    const Settings changed = everyFieldChanged();
    Settings::forEachField([&](QLatin1StringView name, auto member) {
        Settings one;
        one.*member = changed.*member;
        EXPECT_NE(one, Settings()) << name.data();
    });
}

TEST(Settings, NonFiniteRealsCannotBeEncoded) {
    Settings s;
    s.overlayScrimOpacity = std::nan("");
    const auto coded = encodeJson(s);
    ASSERT_FALSE(coded.has_value());
    // JSON has no form for NaN or infinity. The error has to name the field, so that a caller can
    // tell which value stopped the encoding.
    EXPECT_EQ(coded.error().codingPath, QStringList{u"overlayScrimOpacity"_s});
    Settings nested;
    // Here the bad number sits inside a list element, so checking the top-level fields alone would
    // not be enough.
    nested.systemAlertRules = {{QUuid::createUuid(), MetricID::cpu, MetricComparison::above,
                                std::numeric_limits<double>::infinity(), 0, 0, true}};
    EXPECT_FALSE(encodeJson(nested).has_value());
}

TEST(Settings, DerivedValuesCopyTheirFields) {
    Settings s = everyFieldChanged();
    const EventFilter filter = s.eventFilter();
    // The record selects two calendars, yet the filter excludes none: the selection is not turned
    // into exclusions here.
    EXPECT_TRUE(filter.excludedCalendarIDs.isEmpty());
    EXPECT_FALSE(filter.excludesAllDay);
    EXPECT_FALSE(filter.excludesDeclined);
    EXPECT_TRUE(filter.excludesSoloEvents);
    EXPECT_EQ(filter.minimumDuration, 600);

    const StatusBarStyle style = s.statusBarStyle();
    EXPECT_FALSE(style.showsTitle);
    EXPECT_FALSE(style.showsCountdown);
    EXPECT_EQ(style.maximumTitleLength, 33);
    EXPECT_EQ(style.showsSecondsBelow, 90.5);

    // The values alternate in the order screen sharing, focus, locked screen, full screen, so two
    // neighbours swapped while copying would show.
    EXPECT_EQ(s.suppressionRules(), (SuppressionRules{false, true, false, true, 60}));
    // The defaults exist twice, in Settings and in each derived type. These comparisons keep the
    // two in step, so a default changed in one place has to be changed in the other.
    EXPECT_EQ(Settings().suppressionRules(), SuppressionRules::defaultValue());
    EXPECT_EQ(Settings().statusBarStyle(), StatusBarStyle::defaultValue());
    EXPECT_EQ(Settings().eventFilter(), EventFilter::defaultValue());

    const QHash<QString, Date> snoozed{{u"m2"_s, Date(500)}};
    // Three of the four arguments are sets of ids, which the compiler would let a caller swap; a
    // different id in each makes a mix-up visible.
    const AlertSettings alerts =
        s.alertSettings({u"muted"_s}, {u"dismissed"_s}, snoozed, {u"joined"_s});
    EXPECT_EQ(alerts.noticeLeadTime, 0);
    EXPECT_EQ(alerts.takeoverLeadTime, 30);
    EXPECT_FALSE(alerts.takeoverEnabled);
    EXPECT_EQ(alerts.escalationDelay, 0);
    EXPECT_EQ(alerts.joinedEventIDs, QSet<QString>{u"joined"_s});
    EXPECT_EQ(alerts.mutedEventIDs, QSet<QString>{u"muted"_s});
    EXPECT_EQ(alerts.dismissedEventIDs, QSet<QString>{u"dismissed"_s});
    EXPECT_EQ(alerts.snoozedUntil, snoozed);
    EXPECT_EQ(alerts.filter, filter);
    EXPECT_EQ(Settings().alertSettings({}, {}, {}, {}), AlertSettings::defaultValue());
}
