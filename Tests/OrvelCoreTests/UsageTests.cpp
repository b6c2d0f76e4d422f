/*
 * Follows usage events from their raw names to delivery: a table pins each name and position, and
 * the sending tests install a recording reporter through Usage and read back what arrived. The
 * installed reporter is shared by the whole process, so each test that replaces it holds a
 * ReporterGuard, which restores the silent one that another test expects to find. The last test is
 * separate and covers equality and hashing of ModuleDescriptor.
 */
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Usage.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Keeps received events in order of arrival. Sending and reading take the same mutex, because
// several threads may send through one reporter at once.
class RecordingReporter final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Returns a copy made under the lock, so the caller can examine it while other threads go on
    // adding events.
    std::vector<UsageEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // Mutable so that the const events() can lock it.
    mutable std::mutex m_mutex;
    std::vector<UsageEvent> m_events;
};

// Puts the silent reporter back whatever a test installed.
struct ReporterGuard {
    // Runs however the test ends, including the early return of a failed ASSERT.
    ~ReporterGuard() { Usage::setReporter(nullptr); }
};

} // namespace

// Every event with the name the usage statistics receive, in declaration order.
TEST(Usage, EventNamesAreSnakeCaseInDeclarationOrder) {
    using E = UsageEvent;
    struct Case {
        UsageEvent event;
        const char* name;
    };
    // Rows must stand in the order of the enumeration, since they are compared by index. A new
    // event needs a row at its position and a higher number in both literal totals below. Names
    // are written out rather than derived, because a plain split at capitals would turn
    // forceDeleteRefusedSIP into "refused_s_i_p".
    const Case cases[] = {
        {E::appLaunched, "app_launched"},
        {E::appLaunchedFirstTime, "app_launched_first_time"},
        {E::onboardingStarted, "onboarding_started"},
        {E::onboardingFinished, "onboarding_finished"},
        {E::onboardingAbandoned, "onboarding_abandoned"},
        {E::calendarPermissionGranted, "calendar_permission_granted"},
        {E::calendarPermissionDenied, "calendar_permission_denied"},
        {E::notificationPermissionGranted, "notification_permission_granted"},
        {E::notificationPermissionDenied, "notification_permission_denied"},
        {E::accessibilityPermissionGranted, "accessibility_permission_granted"},
        {E::automationPermissionDenied, "automation_permission_denied"},
        {E::noMeetingsFound, "no_meetings_found"},
        {E::firstMeetingSeen, "first_meeting_seen"},
        {E::meetingUpcoming, "meeting_upcoming"},
        {E::joinTapped, "join_tapped"},
        {E::joinSucceeded, "join_succeeded"},
        {E::joinFailed, "join_failed"},
        {E::joinAmbiguityShown, "join_ambiguity_shown"},
        {E::joinAmbiguityResolved, "join_ambiguity_resolved"},
        {E::runningLateSent, "running_late_sent"},
        {E::meetingConflictShown, "meeting_conflict_shown"},
        {E::alertShown, "alert_shown"},
        {E::alertJoinedFrom, "alert_joined_from"},
        {E::alertSnoozed, "alert_snoozed"},
        {E::alertDismissed, "alert_dismissed"},
        {E::alertSuppressedByPresence, "alert_suppressed_by_presence"},
        {E::alertRepeated, "alert_repeated"},
        {E::notificationShown, "notification_shown"},
        {E::notificationActioned, "notification_actioned"},
        {E::notchOpened, "notch_opened"},
        {E::notchTabMeeting, "notch_tab_meeting"},
        {E::notchTabToday, "notch_tab_today"},
        {E::notchTabTools, "notch_tab_tools"},
        {E::notchModuleFocused, "notch_module_focused"},
        {E::menuPanelOpened, "menu_panel_opened"},
        {E::menuBarItemClicked, "menu_bar_item_clicked"},
        {E::settingsOpened, "settings_opened"},
        {E::timerStarted, "timer_started"},
        {E::timerCompleted, "timer_completed"},
        {E::timerCancelled, "timer_cancelled"},
        {E::pomodoroStarted, "pomodoro_started"},
        {E::pomodoroRoundFinished, "pomodoro_round_finished"},
        {E::shelfFileAdded, "shelf_file_added"},
        {E::shelfFileDragged, "shelf_file_dragged"},
        {E::shelfSentToForceDelete, "shelf_sent_to_force_delete"},
        {E::clipboardOpened, "clipboard_opened"},
        {E::clipboardPasted, "clipboard_pasted"},
        {E::clipboardPinned, "clipboard_pinned"},
        {E::nowPlayingControlUsed, "now_playing_control_used"},
        {E::windowTiled, "window_tiled"},
        {E::windowTiledByShortcut, "window_tiled_by_shortcut"},
        {E::captureTaken, "capture_taken"},
        {E::dictationStarted, "dictation_started"},
        {E::dictationInserted, "dictation_inserted"},
        {E::focusToggled, "focus_toggled"},
        {E::awakeStarted, "awake_started"},
        {E::awakeTriggerFired, "awake_trigger_fired"},
        {E::weatherViewed, "weather_viewed"},
        {E::menuBarSeparatorToggled, "menu_bar_separator_toggled"},
        {E::forceDeleteOpened, "force_delete_opened"},
        {E::forceDeleteRun, "force_delete_run"},
        {E::forceDeleteBlockerFound, "force_delete_blocker_found"},
        {E::forceDeleteBlockerCleared, "force_delete_blocker_cleared"},
        {E::forceDeleteRefusedSIP, "force_delete_refused_sip"},
        {E::forceDeleteFailed, "force_delete_failed"},
        {E::forceDeleteRelatedFound, "force_delete_related_found"},
        {E::forceDeleteRelatedDeselected, "force_delete_related_deselected"},
        {E::moduleEnabled, "module_enabled"},
        {E::moduleDisabled, "module_disabled"},
        {E::shortcutAssigned, "shortcut_assigned"},
        {E::shortcutRegistrationFailed, "shortcut_registration_failed"},
        {E::automationRuleAdded, "automation_rule_added"},
        {E::awakeTriggerAdded, "awake_trigger_added"},
        {E::alertSettingChanged, "alert_setting_changed"},
        {E::languageChanged, "language_changed"},
        {E::settingsExported, "settings_exported"},
        {E::settingsImported, "settings_imported"},
        {E::settingsReset, "settings_reset"},
        {E::usageStatisticsDisabled, "usage_statistics_disabled"},
        {E::calendarRefreshFailed, "calendar_refresh_failed"},
        {E::calendarDataStale, "calendar_data_stale"},
        {E::updateCheckFailed, "update_check_failed"},
        {E::privilegedHelperUnavailable, "privileged_helper_unavailable"},
    };
    const auto& all = allCases<UsageEvent>();
    // Has to be fatal: the loop below indexes all by the table's length and would read past its
    // end if the enumeration were shorter.
    ASSERT_EQ(all.size(), std::size(cases));
    EXPECT_EQ(all.size(), 83U);
    EXPECT_EQ(all.front(), UsageEvent::appLaunched);
    EXPECT_EQ(all.back(), UsageEvent::privilegedHelperUnavailable);
    // A set drops duplicates, so its size reaches the full count only when no two events share a
    // name.
    QSet<QString> names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(all[i], c.event) << "position " << i << ": " << c.name;
        // Name and event are checked in both directions, so writing a name and reading it back
        // gives the same event.
        EXPECT_EQ(rawText(c.event), name);
        EXPECT_EQ(fromRaw<UsageEvent>(name), c.event) << c.name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 83) << "every name is told apart";
    // Parsing is exact: other capitals, a trailing space, the enumerator's own spelling, empty
    // text and a split acronym each give no event.
    for (const char16_t* unknown :
         {u"App_Launched", u"app_launched ", u"appLaunched", u"", u"force_delete_refused_s_i_p"}) {
        EXPECT_EQ(fromRaw<UsageEvent>(unknown), std::nullopt)
            << QString::fromUtf16(unknown).toStdString();
    }
}

TEST(Usage, SendingWithoutAReporterDoesNothing) {
    // Fatal because the next line dereferences the pointer.
    ASSERT_NE(Usage::reporter(), nullptr);
    // Holds only while no earlier test has left its own reporter installed.
    EXPECT_NE(dynamic_cast<SilentUsageReporter*>(Usage::reporter().get()), nullptr);
    // There is no result to compare; the call passes by returning normally.
    Usage::send(UsageEvent::appLaunched);
}

TEST(Usage, EveryEventReachesTheInstalledReporterOnceInOrder) {
    ReporterGuard guard;
    // Shared ownership lets the test keep reading the recorder after handing it to Usage.
    auto recorder = std::make_shared<RecordingReporter>();
    Usage::setReporter(recorder);
    Usage::send(UsageEvent::appLaunched);
    Usage::send(UsageEvent::settingsOpened);
    // Repeats an earlier event, so dropping duplicates would make the comparison fail.
    Usage::send(UsageEvent::appLaunched);
    EXPECT_EQ(recorder->events(), (std::vector{UsageEvent::appLaunched, UsageEvent::settingsOpened,
                                               UsageEvent::appLaunched}));
}

TEST(Usage, SendersOnManyThreadsKeepTheirReporterAliveWhileItIsReplaced) {
    ReporterGuard guard;
    auto first = std::make_shared<RecordingReporter>();
    Usage::setReporter(first);
    // The sender threads capture both counters by reference, so they must have ended before this
    // scope does.
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::unique_ptr<QThread>> senders;
    for (int t = 0; t < 4; ++t) {
        // QThread::create returns a thread that is not yet running and belongs to the caller,
        // hence the unique_ptr and the separate start().
        senders.emplace_back(QThread::create([&] {
            while (!stop.load()) {
                Usage::send(UsageEvent::timerStarted);
                // Counts a send only once it has returned, which the waiting loop below relies on.
                sent.fetch_add(1);
            }
        }));
        senders.back()->start();
    }
    // The test keeps no pointer to these recorders, so each replacement drops the reference Usage
    // held, possibly while a sender is inside send(). The sender must hold a reference of its own
    // for the duration of the call, or it would use a destroyed recorder.
    for (int i = 0; i < 200; ++i) {
        Usage::setReporter(std::make_shared<RecordingReporter>());
    }
    auto last = std::make_shared<RecordingReporter>();
    Usage::setReporter(last);
    // Gives up the test's own reference, so the first recorder is no longer kept alive from here.
    first.reset();
    // Read after the last reporter is installed. Each of the 4 threads can have at most one older
    // send still uncounted, so of the next 100 counted at least 96 began after the change.
    const int before = sent.load();
    while (sent.load() < before + 100) {
        QThread::yieldCurrentThread();
    }
    stop = true;
    // A QThread must not be destroyed while it runs, so each one is waited for before the vector
    // goes away. The stop flag has to be set first, or the wait would never end.
    for (auto& sender : senders) {
        sender->wait();
    }
    EXPECT_FALSE(last->events().empty());
}

TEST(ModuleDescriptor, AnAbsentRequirementDiffersFromAnEmptyOne) {
    const ModuleDescriptor none{u"clipboard"_s, u"Pano"_s, true, std::nullopt};
    const ModuleDescriptor empty{u"clipboard"_s, u"Pano"_s, true, u""_s};
    EXPECT_NE(none, empty);
    // The two differ only in whether the optional holds a value, so the hash has to take that into
    // account.
    EXPECT_NE(qHash(none), qHash(empty));
    EXPECT_EQ(none, (ModuleDescriptor{u"clipboard"_s, u"Pano"_s, true, std::nullopt}));
    // The flag takes part in equality as well.
    EXPECT_NE(none, (ModuleDescriptor{u"clipboard"_s, u"Pano"_s, false, std::nullopt}));
}
