/*
 * Drives the application coordinator through a harness whose recorders stand in for the desktop,
 * and checks what it did from their records. A test stores settings or meetings, builds and starts
 * the coordinator, changes a setting, a filter or the clock, and then reads the call list, the
 * usage events or the overlay. Stored settings and customized environments have to be in place
 * before the coordinator is built, and the call and usage records are cleared midway so that only
 * the later step counts. The parametrized suite compares settings before and after one pass, and
 * the last tests follow a takeover from the clock to its readiness rows and camera button.
 */
#include "AppHarness.h"
#include "UITestSupport.h"

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/AlertCoordinatorOverlay.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/LoginItem/LoginService.h"
#include "Presence/PresenceMonitor.h"
#include "TestSupport/HeldJobs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::AppHarness;
using testsupport::ModelHarness;

namespace {

// The start is counted from the harness's reference time and the length is half an hour. Passing
// std::nullopt as notes gives a meeting without a link, which takes the join action away.
MeetingEvent meetingIn(const QString& id, TimeInterval seconds,
                       std::optional<QString> notes = testsupport::meetLink()) {
    // The id is also part of the title, so "linked" becomes "Toplantı linked" and a test can tell
    // two meetings apart by either.
    return ModelHarness::meeting(id, QStringLiteral("Toplantı ") + id,
                                 ModelHarness::referenceStart + seconds, 1800, std::move(notes));
}

} // namespace

// The match is exact: case, a trailing space, an empty value and an unset one all lead to the
// EventKit provider.
TEST(AppCoordinatorTest, ChoosesTheDemoCalendarOnlyForTheExactWords) {
    const std::pair<std::optional<QByteArray>, bool> cases[] = {
        {QByteArrayLiteral("demo"), true},
        {QByteArrayLiteral("demo-hint"), true},
        {QByteArrayLiteral("demo-calm"), true},
        // The words of an earlier spelling choose nothing.
        {QByteArrayLiteral("demo-ipucu"), false},
        {QByteArrayLiteral("Demo"), false},
        {QByteArrayLiteral("demo "), false},
        {QByteArray(), false},
        {std::nullopt, false},
    };
    // Has to outlive the loop, since the providers built in it must find the temporary home and
    // not the one of whoever runs the tests.
    testsupport::TemporaryHome home;
    for (const auto& [value, isDemo] : cases) {
        const auto provider = AppCoordinator::defaultProvider(value);
        EXPECT_EQ(dynamic_cast<StubCalendarProvider*>(provider.get()) != nullptr, isDemo)
            << value.value_or("<none>").toStdString();
        // Checked beside the first cast so that a null or some third provider fails too: just one
        // of the two casts may succeed.
        EXPECT_EQ(dynamic_cast<EventKitCalendarProvider*>(provider.get()) != nullptr, !isDemo);
    }
}

// Each value stored here differs from what the other tests see as the default (300 for the notice
// lead time, for instance), so a setting that was not applied shows up.
TEST(AppCoordinatorTest, ConstructionAppliesTheLanguageAndEverySettingOnceAndStartsNothing) {
    AppHarness h;
    Settings stored;
    stored.interfaceLanguage = InterfaceLanguage::english;
    stored.noticeLeadTime = 120;
    stored.upcomingLimit = 3;
    stored.excludesAllDayEvents = false;
    stored.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x300});
    // Written before make(), because construction itself is what has to read and apply the stored
    // values.
    SettingsCodec::write(stored, h.defaults);

    AppCoordinator& app = h.make();

    // The language goes into the defaults as a list with one entry, not as a bare string.
    EXPECT_EQ(h.defaults.object(QStringLiteral("AppleLanguages")),
              QVariant(QVariantList{QStringLiteral("en")}));
    EXPECT_EQ(app.alerts().settings().noticeLeadTime, 120);
    EXPECT_EQ(app.model().upcomingLimit(), 3);
    EXPECT_FALSE(app.model().filter().excludesAllDay);
    // The whole list is compared, so a second application or an early start of any recorded
    // service would fail. The numbers are sizes: one stored shortcut gives "shortcuts.apply 1",
    // and no rules or triggers give 0.
    EXPECT_EQ(
        h.calls,
        (QStringList{QStringLiteral("notch.connect"), QStringLiteral("notch.apply"),
                     QStringLiteral("systemItem.remove"), QStringLiteral("shortcuts.apply 1"),
                     QStringLiteral("automation.rules 0"), QStringLiteral("awake.triggers 0")}));
    // The tray item belongs to start(), not to construction; the same holds for the calendar's
    // first read, hence the empty snapshot below.
    EXPECT_EQ(app.statusItem(), nullptr);
    EXPECT_FALSE(app.hasStartedServices());
    EXPECT_TRUE(h.usage.events().isEmpty());
    EXPECT_TRUE(app.calendarStore().snapshot().events.isEmpty());
}

TEST(AppCoordinatorTest, AFirstRunAsksForTheCalendarOnceBeforeTheServicesStart) {
    AppHarness h({meetingIn(QStringLiteral("m"), 1800)}, CalendarAuthorization::notDetermined);
    // Built ahead of start() so that the log capture covers the start and not the construction.
    h.make();
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.app"));

    h.start();

    EXPECT_NE(h.app->statusItem(), nullptr);
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("calendar_permission_granted")});
    EXPECT_TRUE(log.messages().contains(QStringLiteral("takvim izni: notDetermined")));
    EXPECT_TRUE(h.app->hasStartedServices());
    // Cuts off what construction recorded; from the first service start on, the order must match
    // to the end, with the notch last. If the shortcuts never started, indexOf gives -1 and the
    // comparison fails.
    EXPECT_EQ(h.calls.mid(h.calls.indexOf(QStringLiteral("shortcuts.start"))),
              (QStringList{QStringLiteral("shortcuts.start"), QStringLiteral("automation.start"),
                           QStringLiteral("awake.start"), QStringLiteral("notch.start")}));
    // The model started (and read the calendar), and so did the alerts.
    EXPECT_EQ(h.app->calendarStore().snapshot().events.size(), 1);
    // The alerts plan their takeover only after a delay, so the clock is moved just past it before
    // asking whether one is armed.
    h.advance(AlertCoordinator::rescheduleDelay + 0.1);
    EXPECT_TRUE(h.app->alerts().armedTakeover());
}

// A refusal known beforehand yields no permission event, since nothing was asked, and it must not
// hold up the services either.
TEST(AppCoordinatorTest, ADeniedCalendarIsNotAskedAgainAndTheServicesStartAllTheSame) {
    AppHarness h({}, CalendarAuthorization::denied);

    h.start();

    EXPECT_TRUE(h.usage.events().isEmpty());
    EXPECT_TRUE(h.app->hasStartedServices());
    EXPECT_EQ(h.count(QStringLiteral("notch.start")), 1);
}

TEST(AppCoordinatorTest, AStopBeforeThePermissionAnswerLeavesTheServicesUnstarted) {
    AppHarness h({meetingIn(QStringLiteral("m"), 1800)}, CalendarAuthorization::notDetermined);
    h.make();
    // Called directly on the coordinator and not through the harness, so that the event loop has
    // not yet turned and the permission answer is still outstanding when stop() comes.
    h.app->start([] {});

    h.app->stop();
    // Lets whatever the start had queued run now; it must notice the stop and do nothing.
    h.settle();

    EXPECT_FALSE(h.app->hasStartedServices());
    EXPECT_EQ(h.count(QStringLiteral("notch.start")), 0);
    EXPECT_FALSE(h.app->alerts().presence().isStarted());
    EXPECT_TRUE(h.usage.events().isEmpty()); // no permission prompt either
    // Without this wait the check below would prove little, as even a running coordinator arms its
    // takeover only after the delay.
    h.advance(AlertCoordinator::rescheduleDelay + 0.1);
    EXPECT_FALSE(h.app->alerts().armedTakeover());
}

// The two writes after the stop would each change the notice lead time if a watch were still
// alive: the setting to 30, the filter to 0. It stays at 300.
TEST(AppCoordinatorTest, StopTakesEverythingDownAndNoLoopReactsAfterwards) {
    AppHarness h({meetingIn(QStringLiteral("m"), 1800)});
    h.start();
    h.calls.clear();

    h.app->stop();
    h.write(&Settings::noticeLeadTime, 30.0);
    FocusFilterState::write({false, false, false}, h.defaults);
    h.settle();

    // Also fixes the order of the teardown: automation and the keep-awake triggers go before the
    // shortcuts, and the notch after them.
    EXPECT_EQ(h.calls, (QStringList{QStringLiteral("automation.stop"), QStringLiteral("awake.stop"),
                                    QStringLiteral("shortcuts.stop"), QStringLiteral("notch.stop"),
                                    QStringLiteral("systemItem.remove")}));
    EXPECT_EQ(h.app->statusItem(), nullptr);
    EXPECT_FALSE(h.app->alerts().armedTakeover());
    EXPECT_EQ(h.app->alerts().settings().noticeLeadTime, 300);
}

// Here the change comes before the stop, unlike in the test above: the pass is already queued when
// the coordinator stops, and must check for that when its turn comes.
TEST(AppCoordinatorTest, APassQueuedBeforeStopRunsNoMore) {
    AppHarness h;
    h.start();
    h.calls.clear();
    // Set on the store itself, because h.write() would let the pass run before the stop.
    h.app->settings().set(&Settings::noticeLeadTime, 30.0);
    FocusFilterState::write({true, true, true}, h.defaults);

    h.app->stop();
    h.settle();

    EXPECT_EQ(h.count(QStringLiteral("notch.apply")), 0);
    EXPECT_EQ(h.app->alerts().settings().noticeLeadTime, 300);
    EXPECT_EQ(h.app->activeFocusMask(), FocusFilterState::unrestricted());
    EXPECT_TRUE(h.usage.events().isEmpty());
}

// Two signals are expected: one as the filter is laid on and one as it is lifted. The settings
// write between them runs a pass with the same mask and adds none.
TEST(AppCoordinatorTest, TheFocusMaskSignalFollowsTheFilterOnlyWhenItChanges) {
    AppHarness h;
    h.start();
    int changes = 0;
    QObject::connect(h.app.get(), &AppCoordinator::activeFocusMaskChanged, [&] { ++changes; });

    FocusFilterState::write({true, false, false}, h.defaults);
    h.settle();
    h.write(&Settings::upcomingLimit, std::int64_t{2});
    FocusFilterState::write(FocusFilterState::unrestricted(), h.defaults);
    h.settle();

    EXPECT_EQ(changes, 2);
}

TEST(AppCoordinatorTest, OneSettingsWriteLeadsToOnePassAndOneAlertSettingEvent) {
    AppHarness h;
    h.start();
    h.calls.clear();

    h.write(&Settings::noticeLeadTime, 90.0);

    EXPECT_EQ(h.count(QStringLiteral("notch.apply")), 1);
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("alert_setting_changed")});
    EXPECT_EQ(h.app->alerts().settings().noticeLeadTime, 90);

    // Several quick writes may share one pass; none is lost.
    h.calls.clear();
    // Both values are set before the loop turns, so the one pass has to read the store as it is
    // then, not the value that woke it.
    h.app->settings().set(&Settings::upcomingLimit, std::int64_t{4});
    h.app->settings().set(&Settings::imminentThreshold, 120.0);
    h.settle();
    EXPECT_EQ(h.count(QStringLiteral("notch.apply")), 1);
    EXPECT_EQ(h.app->model().upcomingLimit(), 4);
    EXPECT_EQ(h.app->model().imminentThreshold(), 120);
}

// A day is 86,400 seconds, so the default range is 7 days and a stored 3 gives 259,200 seconds. A
// stored 0 is raised to one day when applied.
TEST(AppCoordinatorTest, TheDaysAheadSettingIsTheCalendarStoresReadingRange) {
    AppHarness h;
    EXPECT_EQ(h.make().calendarStore().lookAhead(), 7 * 86'400);
    h.start();

    h.write(&Settings::lookAheadDays, std::int64_t{3});
    EXPECT_EQ(h.app->calendarStore().lookAhead(), 3 * 86'400);
    // An edited settings file cannot make the range empty.
    h.write(&Settings::lookAheadDays, std::int64_t{0});
    EXPECT_EQ(h.app->calendarStore().lookAhead(), 86'400);
}

TEST(AppCoordinatorTest, AFocusFilterIsLaidOverTheSettingsWithoutTouchingTheStoredOnes) {
    AppHarness h;
    h.start();
    // Cleared so that the check for no usage events speaks of the filter alone.
    h.usage.clear();
    h.calls.clear();

    FocusFilterState::write({true, false, false}, h.defaults);
    h.settle();

    // The filter lets the takeover through and holds back the notice and the notch. For the alerts
    // a lead time of 0 means no advance notice, while the store keeps its 300.
    EXPECT_EQ(h.app->alerts().settings().noticeLeadTime, 0);
    EXPECT_TRUE(h.app->alerts().settings().takeoverEnabled);
    EXPECT_EQ(h.app->settings().snapshot().noticeLeadTime, 300);
    EXPECT_TRUE(h.app->settings().snapshot().notchEnabled);
    EXPECT_EQ(h.calls.count(QStringLiteral("notch.enabled 0")), 1);
    EXPECT_EQ(h.app->activeFocusMask(), (FocusFilterState{true, false, false}));
    // A filter is not a change the user made to the settings, so no alert_setting_changed may come
    // of it.
    EXPECT_TRUE(h.usage.events().isEmpty());

    // A settings write wakes the filter watch too, but only one pass runs.
    h.calls.clear();
    h.write(&Settings::upcomingLimit, std::int64_t{5});
    EXPECT_EQ(h.count(QStringLiteral("notch.apply")), 1);

    FocusFilterState::write(FocusFilterState::unrestricted(), h.defaults);
    h.settle();
    // Lifting the filter brings back the stored value, which works only because the filter never
    // wrote to the store.
    EXPECT_EQ(h.app->alerts().settings().noticeLeadTime, 300);
    EXPECT_EQ(h.calls.count(QStringLiteral("notch.enabled 1")), 1);
}

TEST(AppCoordinatorTest, TheUsageSwitchIsPassedOnOncePerChange) {
    AppHarness h;
    h.make();
    QList<bool> switched;
    // Set before the start, so the list would also show a report made at startup. None is
    // expected: the first entry is the switch to false.
    h.app->setOnUsageSettingChanged([&](bool on) { switched.append(on); });
    h.start();

    h.write(&Settings::sendsUsageStatistics, false);
    h.write(&Settings::upcomingLimit, std::int64_t{2});
    h.write(&Settings::sendsUsageStatistics, true);

    EXPECT_EQ(switched, (QList<bool>{false, true}));
}

struct ReportCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    // May be left empty; the test then begins with default settings.
    std::function<void(Settings&)> before;
    std::function<void(Settings&)> change;
    // Has to be listed in alphabetical order, since the test sorts what it recorded before
    // comparing.
    QStringList events;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

class AppSettingsReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AppSettingsReportTest, SendsAnEventForWhatTheUserAdded) {
    const ReportCase& c = GetParam();
    Settings stored;
    if (c.before) {
        c.before(stored);
    }
    AppHarness h;
    SettingsCodec::write(stored, h.defaults);
    h.start();
    // Drops whatever the start reported, so that only the change is counted.
    h.usage.clear();

    Settings changed = h.app->settings().snapshot();
    c.change(changed);
    // Writes every field back, the unchanged ones too. With no turn of the loop in between, all of
    // them land in one pass, and fields set to the value they had must not lead to an event.
    Settings::forEachField(
        [&](QLatin1StringView, auto field) { h.app->settings().set(field, changed.*field); });
    h.settle();

    QStringList events = h.usage.events();
    events.sort();
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AppSettingsReportTest,
    ::testing::Values(
        ReportCase{"ModulesSwitched",
                   {},
                   [](Settings& s) {
                       // Neither module had an override before, so true reports one as enabled and
                       // false the other as disabled. Taking an override away, as in the next
                       // case, reports nothing.
                       s.moduleOverrides.insert(QStringLiteral("awake"), true);
                       s.moduleOverrides.insert(QStringLiteral("weather"), false);
                   },
                   {QStringLiteral("module_disabled"), QStringLiteral("module_enabled")}},
        ReportCase{"ARemovedOverrideSaysNothing",
                   [](Settings& s) { s.moduleOverrides.insert(QStringLiteral("awake"), true); },
                   [](Settings& s) { s.moduleOverrides.clear(); },
                   {}},
        ReportCase{"Language",
                   {},
                   [](Settings& s) { s.interfaceLanguage = InterfaceLanguage::turkish; },
                   {QStringLiteral("language_changed")}},
        ReportCase{"SeveralAlertFieldsAreOneEvent",
                   {},
                   [](Settings& s) {
                       // Three alert fields change in one pass, yet the event is sent once per
                       // pass and not once per field.
                       s.takeoverLeadTime = 30;
                       s.suppressesDuringFocus = true;
                       s.overlayScrimOpacity = 0.5;
                   },
                   {QStringLiteral("alert_setting_changed")}},
        ReportCase{"TheSameShortcutAgainSaysNothing",
                   [](Settings& s) {
                       s.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x300});
                   },
                   [](Settings& s) {
                       s.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x300});
                       // A real change elsewhere makes sure that the pass has something to apply,
                       // while the shortcut it compares is the same as before.
                       s.upcomingLimit = 2;
                   },
                   {}},
        ReportCase{"OtherModifiersAreANewShortcut",
                   [](Settings& s) {
                       s.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x300});
                   },
                   [](Settings& s) {
                       // Only the second value differs from the stored binding. Bindings are
                       // compared whole, so this counts as newly assigned.
                       s.shortcuts.insert(QStringLiteral("togglePanel"), ShortcutBinding{9, 0x100});
                   },
                   {QStringLiteral("shortcut_assigned")}},
        ReportCase{
            "ARuleAddedAndATriggerAdded",
            {},
            [](Settings& s) {
                // A default-made entry is enough, as the event depends on the list having grown
                // and not on what the entry holds.
                s.automationRules.append(AutomationRuleData{});
                s.awakeTriggers.append(AwakeTrigger{});
            },
            {QStringLiteral("automation_rule_added"), QStringLiteral("awake_trigger_added")}},
        ReportCase{"ARuleRemovedSaysNothing",
                   [](Settings& s) {
                       // Two rules shrink to one, so the list differs but has not grown, and
                       // nothing is reported.
                       s.automationRules.append(AutomationRuleData{});
                       s.automationRules.append(AutomationRuleData{});
                   },
                   [](Settings& s) { s.automationRules.removeLast(); },
                   {}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(AppCoordinatorTest, AModuleOverrideWinsOverTheSeparatorInTheSamePass) {
    AppHarness h;
    h.make();
    // The separator is itself the "menuBar" module, so both its own setting and a module override
    // can switch it.
    h.notch->modules = {{QStringLiteral("awake"), true}, {QStringLiteral("menuBar"), false}};
    h.start();
    h.calls.clear();

    Settings changed = h.app->settings().snapshot();
    changed.moduleOverrides.insert(QStringLiteral("menuBar"), false);
    // Both writes come before the loop turns. Split over two passes, they would not show which of
    // the two wins within one.
    h.app->settings().set(&Settings::moduleOverrides, changed.moduleOverrides);
    h.app->settings().set(&Settings::menuBarSeparatorEnabled, true);
    h.settle();

    // The later call decides: the separator is switched on by its setting and then off by the
    // override. The reverse order would leave it on.
    const QStringList menuBarCalls = h.calls.filter(QStringLiteral("menu"));
    EXPECT_EQ(menuBarCalls, (QStringList{QStringLiteral("menubar.separator 1"),
                                         QStringLiteral("module menuBar 0")}));
}

// Registering leaves the status at requiresApproval, so the item is still not enabled when the
// next pass comes, and even an unrelated write asks again: two passes, two calls. Once it is
// enabled, switching the setting off unregisters it once.
TEST(AppCoordinatorTest, ALoginItemWaitingForApprovalIsAskedForOnEveryPass) {
    AppHarness h;
    h.login->currentStatus = LoginServiceStatus::requiresApproval;
    h.login->statusAfterRegistering = LoginServiceStatus::requiresApproval;
    h.start();
    EXPECT_EQ(h.login->registerCalls, 0);

    h.write(&Settings::launchesAtLogin, true);
    h.write(&Settings::upcomingLimit, std::int64_t{3});
    EXPECT_EQ(h.login->registerCalls, 2);

    h.login->currentStatus = LoginServiceStatus::enabled;
    h.write(&Settings::launchesAtLogin, false);
    EXPECT_EQ(h.login->unregisterCalls, 1);
}

// Trust is looked at when the application is activated. The first activation finds none, the
// second finds it new and reports it, and the third finds nothing changed.
TEST(AppCoordinatorTest, GrantedTrustIsReportedOnceWhenTheApplicationComesBack) {
    AppHarness h;
    h.start();

    h.activate();
    h.trusted = true;
    h.activate();
    h.activate();

    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("accessibility_permission_granted")});
}

// The unrelated writes run passes of their own and must not repeat the policy; only the switch to
// true and the one back to false are recorded.
TEST(AppCoordinatorTest, TheTaskbarEntryFollowsTheSettingOnlyWhenItChanges) {
    AppHarness h;
    h.start();
    h.write(&Settings::upcomingLimit, std::int64_t{3});
    EXPECT_TRUE(h.activationPolicies.isEmpty());

    h.write(&Settings::showsDockIcon, true);
    h.write(&Settings::upcomingLimit, std::int64_t{4});
    h.write(&Settings::showsDockIcon, false);

    EXPECT_EQ(h.activationPolicies, (QList<bool>{true, false}));
}

TEST(AppCoordinatorTest, AHeldBackTakeoverBecomesANotchNotificationWithItsActions) {
    AppHarness h({meetingIn(QStringLiteral("linked"), 120),
                  meetingIn(QStringLiteral("bare"), 125, std::nullopt)});
    h.start();
    // The locked screen is what holds the takeovers back and sends them to the notch.
    h.screenLock.setLocked(true);

    // The meetings are now about 50 and 55 seconds away, near enough for both takeovers to have
    // come due.
    h.advance(70);

    ASSERT_EQ(h.notch->presented.size(), 2);
    const NotchNotification& linked = h.notch->presented[0];
    EXPECT_EQ(linked.id, QStringLiteral("linked"));
    EXPECT_EQ(linked.title, QStringLiteral("Toplantı linked"));
    QStringList actions;
    for (const auto& action : linked.actions) {
        // A star marks the primary action, so one string comparison checks both the order and
        // which button stands out.
        actions.append(action.id + (action.isPrimary ? QStringLiteral("*") : QString()));
    }
    EXPECT_EQ(actions, (QStringList{QStringLiteral("orvel.action.join*"),
                                    QStringLiteral("orvel.action.snooze5"),
                                    QStringLiteral("orvel.action.dismiss")}));
    // This meeting has no link, so the join action falls away and snooze and dismiss remain.
    EXPECT_EQ(h.notch->presented[1].actions.size(), 2);

    // A button of the notch notification reaches the alert coordinator.
    h.notch->callbacks.onNotificationAction(QStringLiteral("bare"),
                                            QStringLiteral("orvel.action.dismiss"));
    EXPECT_TRUE(h.app->alerts().settings().dismissedEventIDs.contains(QStringLiteral("bare")));
}

TEST(AppCoordinatorTest, TheNotchsCallbacksReachTheirTargets) {
    AppHarness h({meetingIn(QStringLiteral("m"), 1800)});
    h.start();

    // Running late has two effects, checked below: a usage event, and a snooze kept under the
    // meeting's id.
    h.notch->callbacks.onRunningLate(h.app->calendarStore().snapshot().events.first());
    h.notch->callbacks.onStreakChanged(4, Date(1000));
    h.notch->callbacks.onOpenForceDelete();
    h.notch->callbacks.onSendToForceDelete({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
    AwakeOptions options = AwakeOptions::defaultValue();
    // One option is flipped so that the value stored afterwards cannot be mistaken for the
    // default.
    options.keepsDiskAwake = !options.keepsDiskAwake;
    h.notch->callbacks.onAwakeOptionsChanged(options);

    EXPECT_EQ(h.usage.count(UsageEvent::runningLateSent), 1);
    EXPECT_TRUE(h.app->alerts().settings().snoozedUntil.contains(QStringLiteral("m")));
    EXPECT_EQ(h.app->settings().snapshot().pomodoroStreak, 4);
    EXPECT_EQ(h.app->settings().snapshot().pomodoroLastDay, Date(1000));
    EXPECT_EQ(h.app->settings().snapshot().awakeOptions, options);
    // Opening the window by itself passes an empty list of files, while sending a file passes its
    // local path.
    EXPECT_EQ(
        h.calls.filter(QStringLiteral("forceDelete")),
        (QStringList{QStringLiteral("forceDelete []"), QStringLiteral("forceDelete [/tmp/x]")}));
}

// The takeover reads the meeting controller afresh at each show. What nobody can tell (no sound
// server to ask) it does not claim about the microphone; without an output device the sound
// counts as audible, as on every surface that draws the controller's state.
TEST(AppCoordinatorTest, TheTakeoverReadsTheMeetingControllerAtEachShow) {
    // The clock runs 10 + 60 = 70 seconds to the takeover, before the meeting's start at 120, and
    // 180 more to the escalation at 250, after it.
    AppHarness h({meetingIn(QStringLiteral("m"), 120)});
    h.start();
    h.captureDevices.setCameraInUse(true);
    h.advance(10); // a probe pass sees the camera
    h.write(&Settings::suppressesDuringScreenSharing, false);

    h.meetingEffects->systemMute = std::nullopt;
    h.meetingEffects->outputLevel = std::nullopt;
    h.advance(60); // the takeover: mute state unknown, no output device
    h.meetingEffects->systemMute = true;
    h.meetingEffects->outputLevel = 0.01;
    h.advance(180); // the escalation: muted and silent

    ASSERT_EQ(h.overlay->shown.size(), 2);
    // The three values are the microphone, the sound and the camera. An unknown mute state stays
    // unset, a missing output counts as audible, and the camera seen in use is ready.
    EXPECT_EQ(h.overlay->shown[0].readiness, (OverlayReadiness{std::nullopt, true, true}));
    // Muted makes the microphone not ready, and a level of 0.01 is low enough to count as silent.
    EXPECT_EQ(h.overlay->shown[1].readiness, (OverlayReadiness{false, false, true}));
}

// The takeover never waits for the desktop: it opens with the last reading while the fresh one
// is held back, and shows the fresh one when it arrives.
TEST(AppCoordinatorTest, TheTakeoverOpensWithTheLastReadingAndFollowsTheFreshOne) {
    // Declared before the harness, so it outlives the coordinator that was given its executor.
    testsupport::HeldJobs held;
    AppHarness h({meetingIn(QStringLiteral("m"), 120)});
    h.customize = [&held](AppCoordinator::Environment& environment) {
        environment.meetingExecutor = held.executor();
    };
    h.start();
    h.advance(10);
    // Lets the first reading finish, with sound and microphone in order. This is the last reading
    // the takeover will open with.
    held.settle(h.scheduler);
    h.write(&Settings::suppressesDuringScreenSharing, false);

    // Changed after that reading was taken, so the two readings differ and the overlay shows which
    // one it used.
    h.meetingEffects->systemMute = true;
    h.meetingEffects->outputLevel = 0.01;
    h.advance(60);
    ASSERT_EQ(h.overlay->shown.size(), 1);
    EXPECT_EQ(h.overlay->shown[0].openedWith, (OverlayReadiness{true, true, false}));
    EXPECT_EQ(h.overlay->shown[0].readiness, h.overlay->shown[0].openedWith);
    // Guards the check above: the fresh reading was really asked for and is still held, so the old
    // values are not just a case of nobody asking.
    ASSERT_GT(held.pending(), 0u);

    held.settle(h.scheduler);
    // The overlay already on screen is updated in place. The camera stays false in both readings
    // because this test never puts one in use.
    EXPECT_EQ(h.overlay->shown[0].readiness, (OverlayReadiness{false, false, false}));
}

// The takeover's camera row opens the desktop's camera page, as the notch's pill does: on GNOME
// with its control centre installed the row is offered and runs "gnome-control-center camera";
// without the program, or on a desktop with no such page, the takeover offers no row.
TEST(AppCoordinatorCameraRow, TheTakeoverOffersTheDesktopsCameraPageOnlyWhereThereIsOne) {
    const struct {
        const char* name;
        // XDG_CURRENT_DESKTOP may hold several names parted by colons, so "ubuntu:GNOME" has to
        // count as GNOME.
        QByteArray desktop;
        bool installed;
        bool offers;
    } cases[] = {
        {"GNOME with its control centre", "GNOME", true, true},
        {"a GNOME flavour", "ubuntu:GNOME", true, true},
        {"GNOME without its control centre", "GNOME", false, false},
        {"KDE Plasma, with GNOME's control centre installed", "KDE", true, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir programs;
        ASSERT_TRUE(programs.isValid());
        const QString opened = programs.filePath(QStringLiteral("opened"));
        if (each.installed) {
            QFile script(programs.filePath(QStringLiteral("gnome-control-center")));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // Stands in for the control centre and notes its arguments. It works with the narrowed
            // PATH because the shell is named by its full path and echo is built into it.
            script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(opened).toUtf8());
            // Closed before anything runs it: the text has to be written out, and Linux refuses to
            // execute a file that is still open for writing.
            script.close();
            // Without the execute permission the lookup on PATH would not count the program as
            // installed.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // Only the test's programs: the machine's own control centre, if any, stays out.
        testsupport::EnvironmentGuard path("PATH", programs.path().toUtf8());
        // Set before the harness is built, so that the desktop and PATH are in place whenever the
        // coordinator looks at them.
        testsupport::EnvironmentGuard desktop("XDG_CURRENT_DESKTOP", each.desktop);

        AppHarness h({meetingIn(QStringLiteral("m"), 120)});
        h.start();
        h.advance(70);
        ASSERT_EQ(h.overlay->shown.size(), 1);
        EXPECT_EQ(h.overlay->shown[0].content.offersCameraSettings, each.offers);
        // The action is sent even where no row is offered, and the overlay must take it there too
        // without closing.
        ASSERT_TRUE(h.overlay->answer(OverlayAction::fixCamera()));
        if (each.offers) {
            const auto written = [&opened] {
                QFile file(opened);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            // The program runs as a process of its own and may not have written yet when the
            // answer returns. Until then the file is missing and reads as empty, so the test
            // polls.
            EXPECT_TRUE(testsupport::waitUntil([&] { return written() == "camera\n"; }))
                << written().toStdString();
        }
        EXPECT_TRUE(h.overlay->isVisible()) << "the takeover stays while the page opens";
    }
}
