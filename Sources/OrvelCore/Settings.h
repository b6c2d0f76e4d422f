/*
 * Holds the user's preferences as one plain value and lets other code walk its fields by name and
 * member pointer. SettingsStore keeps the current record, changes a copy and stores the copy's
 * coded form; SettingsCodec::load goes the other way, from stored keys laid over the coded
 * defaults to a decoded record. The member initializers are therefore both the first-run values
 * and what a missing or unusable stored value falls back to. forEachField ties a field to its
 * name, so a field's declaration, its visit line and fieldCount have to change together.
 */
#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/AutomationDefinitions.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/AwakeTrigger.h"
#include "OrvelCore/Coding.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MetricRules.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// Declared without their headers because the functions below only return them. A caller needs the
// full type, for example from Suppression.h for SuppressionRules.
struct AlertSettings;
struct EventFilter;
struct StatusBarStyle;
struct SuppressionRules;

// Every persisted preference of the application. Each field's name is its coded key and, after
// "orvel.", its user-defaults key.
struct Settings {
    bool showsStatusItem = true;
    bool showsTitleInMenuBar = true;
    bool showsCountdownInMenuBar = true;
    std::int64_t maximumTitleLength = 20;
    TimeInterval showsSecondsBelow = 60;
    // The calendars the user chose; empty means all of them.
    QSet<QString> selectedCalendarIDs;
    bool excludesAllDayEvents = true;
    bool excludesDeclinedEvents = true;
    bool excludesSoloEvents = false;
    TimeInterval minimumEventDuration = 0;
    std::int64_t lookAheadDays = 7;
    std::int64_t upcomingLimit = 8;
    TimeInterval noticeLeadTime = 300;
    bool takeoverEnabled = true;
    TimeInterval takeoverLeadTime = 60;
    TimeInterval escalationDelay = 120;
    TimeInterval imminentThreshold = 600;
    double overlayScrimOpacity = 0.92;
    TimeInterval overlayArmingDelay = 1.2;
    bool overlayPrimaryScreenOnly = false;
    // SuppressionRules declares the same defaults for these four switches and for recentJoinWindow
    // on its own. Changing one here leaves SuppressionRules::defaultValue() as it was.
    bool suppressesDuringScreenSharing = true;
    bool suppressesDuringFocus = false;
    bool suppressesWhenScreenLocked = true;
    bool suppressesDuringFullScreen = false;
    TimeInterval recentJoinWindow = 900;
    bool prefersNativeApp = true;
    // An optional without a value is left out of the coded object, and writeCoded then removes its
    // key, so the next load finds nothing and leaves it unset. An empty string is still a value
    // and gets stored.
    std::optional<QString> browserBundleIdentifier;
    bool notchEnabled = true;
    bool notchShowsOnScreensWithoutNotch = true;
    bool notchShowsHoverHandle = true;
    // Per notch-module identifier, the user's on or off.
    QMap<QString, bool> moduleOverrides;
    QStringList clipboardExcludedBundleIDs;
    std::int64_t clipboardMaximumItems = 1000;
    bool windowSnapsOnDrag = false;
    std::optional<QString> captureDirectoryPath;
    std::optional<QString> dictationLocaleIdentifier;
    bool menuBarSeparatorEnabled = false;
    bool systemStatusItemEnabled = false;
    // The one list whose default is not empty. A list the user has emptied is coded as an empty
    // array, which is not the same as a missing key: a missing key brings back cpu and memory.
    QList<MetricID> systemStatusItemMetrics{MetricID::cpu, MetricID::memory};
    // Empty stands for MetricAlertRule::defaults().
    QList<MetricAlertRule> systemAlertRules;
    bool systemEconomyPace = false;
    // Keyed by the raw value of a global shortcut action.
    QMap<QString, ShortcutBinding> shortcuts;
    QList<AutomationRuleData> automationRules;
    QList<AwakeTrigger> awakeTriggers;
    AwakeOptions awakeOptions = AwakeOptions::defaultValue();
    // The streak and its last day are stored under separate keys and fall back separately. A
    // stored streak of 5 beside an unreadable day loads as 5 with no day, so code that reads the
    // pair must cope with a streak that has no date.
    std::int64_t pomodoroStreak = 0;
    std::optional<Date> pomodoroLastDay;
    bool launchesAtLogin = false;
    bool showsDockIcon = false;
    InterfaceLanguage interfaceLanguage = InterfaceLanguage::system;
    bool hasCompletedOnboarding = false;
    // A missing or unusable stored value loads as true, as with any field that falls back to its
    // default; the same holds after SettingsCodec::erase.
    bool sendsUsageStatistics = true;

    // Kept by hand: it has to equal the number of visit calls in forEachField, now 52.
    static constexpr std::size_t fieldCount = 52;

    // Calls `visit(name, &Settings::field)` for every field in declaration order.
    template <typename Visitor> static void forEachField(Visitor&& visit);
    // The field names in declaration order.
    [[nodiscard]] static const QStringList& fieldNames();

    // The groups of fields other parts take as their own input types.
    [[nodiscard]] EventFilter eventFilter() const;
    [[nodiscard]] StatusBarStyle statusBarStyle() const;
    [[nodiscard]] SuppressionRules suppressionRules() const;
    // The four arguments are state for which the record has no fields, so the caller supplies them
    // on each call.
    [[nodiscard]] AlertSettings alertSettings(const QSet<QString>& mutedEventIDs,
                                              const QSet<QString>& dismissedEventIDs,
                                              const QHash<QString, Date>& snoozedUntil,
                                              const QSet<QString>& joinedEventIDs) const;

    friend bool operator==(const Settings& lhs, const Settings& rhs);
};

std::size_t qHash(const Settings& settings, std::size_t seed = 0);

// One object keyed by field name. The four optional fields are written only when they hold a
// value and may be absent or null when read; every other key is required.
template <> struct Codable<Settings> {
    static QJsonValue encode(const Settings& settings, coding::Encoder& encoder);
    // One bad field fails the whole decode. SettingsCodec::load answers that by trying the fields
    // one at a time over the defaults, while SettingsStore::importJSON hands the error back and
    // keeps the old record.
    static coding::Decoded<Settings> decode(const QJsonValue& json, const coding::CodingPath& path);
};

// The member pointer's type differs from call to call, so a visitor needs a generic parameter such
// as `auto member` and can branch on the type with `if constexpr`. The visitor is called many
// times and for that reason is not forwarded, which could move from it on the first call. The
// compiler does not check that a name belongs to its member: two bool fields with swapped names
// would build and be reported under each other's name.
template <typename Visitor> void Settings::forEachField(Visitor&& visit) {
    using S = Settings;
    using L = QLatin1StringView;
    // The names are views of string literals, so they outlive the walk; SettingsStore::fieldName
    // relies on that when it returns one.
    visit(L("showsStatusItem"), &S::showsStatusItem);
    visit(L("showsTitleInMenuBar"), &S::showsTitleInMenuBar);
    visit(L("showsCountdownInMenuBar"), &S::showsCountdownInMenuBar);
    visit(L("maximumTitleLength"), &S::maximumTitleLength);
    visit(L("showsSecondsBelow"), &S::showsSecondsBelow);
    visit(L("selectedCalendarIDs"), &S::selectedCalendarIDs);
    visit(L("excludesAllDayEvents"), &S::excludesAllDayEvents);
    visit(L("excludesDeclinedEvents"), &S::excludesDeclinedEvents);
    visit(L("excludesSoloEvents"), &S::excludesSoloEvents);
    visit(L("minimumEventDuration"), &S::minimumEventDuration);
    visit(L("lookAheadDays"), &S::lookAheadDays);
    visit(L("upcomingLimit"), &S::upcomingLimit);
    visit(L("noticeLeadTime"), &S::noticeLeadTime);
    visit(L("takeoverEnabled"), &S::takeoverEnabled);
    visit(L("takeoverLeadTime"), &S::takeoverLeadTime);
    visit(L("escalationDelay"), &S::escalationDelay);
    visit(L("imminentThreshold"), &S::imminentThreshold);
    visit(L("overlayScrimOpacity"), &S::overlayScrimOpacity);
    visit(L("overlayArmingDelay"), &S::overlayArmingDelay);
    visit(L("overlayPrimaryScreenOnly"), &S::overlayPrimaryScreenOnly);
    visit(L("suppressesDuringScreenSharing"), &S::suppressesDuringScreenSharing);
    visit(L("suppressesDuringFocus"), &S::suppressesDuringFocus);
    visit(L("suppressesWhenScreenLocked"), &S::suppressesWhenScreenLocked);
    visit(L("suppressesDuringFullScreen"), &S::suppressesDuringFullScreen);
    visit(L("recentJoinWindow"), &S::recentJoinWindow);
    visit(L("prefersNativeApp"), &S::prefersNativeApp);
    // The std::optional type alone marks a field as removable: optionalFieldNames in
    // SettingsStore.cpp collects such fields from this walk. An optional field without a visit
    // line would keep its old key after being cleared.
    visit(L("browserBundleIdentifier"), &S::browserBundleIdentifier);
    visit(L("notchEnabled"), &S::notchEnabled);
    visit(L("notchShowsOnScreensWithoutNotch"), &S::notchShowsOnScreensWithoutNotch);
    visit(L("notchShowsHoverHandle"), &S::notchShowsHoverHandle);
    visit(L("moduleOverrides"), &S::moduleOverrides);
    visit(L("clipboardExcludedBundleIDs"), &S::clipboardExcludedBundleIDs);
    visit(L("clipboardMaximumItems"), &S::clipboardMaximumItems);
    visit(L("windowSnapsOnDrag"), &S::windowSnapsOnDrag);
    visit(L("captureDirectoryPath"), &S::captureDirectoryPath);
    visit(L("dictationLocaleIdentifier"), &S::dictationLocaleIdentifier);
    visit(L("menuBarSeparatorEnabled"), &S::menuBarSeparatorEnabled);
    visit(L("systemStatusItemEnabled"), &S::systemStatusItemEnabled);
    visit(L("systemStatusItemMetrics"), &S::systemStatusItemMetrics);
    visit(L("systemAlertRules"), &S::systemAlertRules);
    visit(L("systemEconomyPace"), &S::systemEconomyPace);
    visit(L("shortcuts"), &S::shortcuts);
    visit(L("automationRules"), &S::automationRules);
    visit(L("awakeTriggers"), &S::awakeTriggers);
    visit(L("awakeOptions"), &S::awakeOptions);
    visit(L("pomodoroStreak"), &S::pomodoroStreak);
    visit(L("pomodoroLastDay"), &S::pomodoroLastDay);
    visit(L("launchesAtLogin"), &S::launchesAtLogin);
    visit(L("showsDockIcon"), &S::showsDockIcon);
    visit(L("interfaceLanguage"), &S::interfaceLanguage);
    visit(L("hasCompletedOnboarding"), &S::hasCompletedOnboarding);
    visit(L("sendsUsageStatistics"), &S::sendsUsageStatistics);
}

} // namespace orvel

// Lets standard containers use the record as a key; the result is that of qHash with seed 0.
template <> struct std::hash<orvel::Settings> {
    std::size_t operator()(const orvel::Settings& value) const { return orvel::qHash(value); }
};
