/*
 * Defines the countable events, their text names and the way they reach whoever records them. A
 * caller passes an enumerator to Usage::send, which hands it to the installed UsageReporting
 * object; SilentUsageReporter fills that place at first and whenever null is set. An event is
 * nothing but its enumerator, so details such as the module or file involved have no way through,
 * and a distinction can be counted only where it has an event of its own. Adding an event means
 * changing the enum, the list of cases, the name switch and the asserted count together.
 */
#pragma once

#include "OrvelCore/Enumeration.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace orvel {

// Notable user actions and outcomes, reported by name (without parameters) to the usage
// statistics when the user allows it.
enum class UsageEvent {
    // No enumerator has an explicit value, so this one is 0 and the rest follow by position up to
    // 82. Inserting or moving an entry renumbers those after it, so anything that outlives the
    // process should go by the raw name, not the number.
    appLaunched,
    appLaunchedFirstTime,
    onboardingStarted,
    onboardingFinished,
    onboardingAbandoned,
    // The permission events are not symmetric: calendar and notifications have both a granted and
    // a denied event, accessibility has only granted and automation only denied. The missing
    // outcomes cannot be counted.
    calendarPermissionGranted,
    calendarPermissionDenied,
    notificationPermissionGranted,
    notificationPermissionDenied,
    accessibilityPermissionGranted,
    automationPermissionDenied,
    noMeetingsFound,
    firstMeetingSeen,
    meetingUpcoming,
    joinTapped,
    joinSucceeded,
    joinFailed,
    joinAmbiguityShown,
    joinAmbiguityResolved,
    runningLateSent,
    meetingConflictShown,
    alertShown,
    alertJoinedFrom,
    alertSnoozed,
    alertDismissed,
    alertSuppressedByPresence,
    alertRepeated,
    notificationShown,
    notificationActioned,
    notchOpened,
    // Since an event has no parameters, each tab needs an enumerator of its own; a further tab
    // would need another one here.
    notchTabMeeting,
    notchTabToday,
    notchTabTools,
    notchModuleFocused,
    menuPanelOpened,
    menuBarItemClicked,
    settingsOpened,
    timerStarted,
    timerCompleted,
    timerCancelled,
    pomodoroStarted,
    pomodoroRoundFinished,
    shelfFileAdded,
    shelfFileDragged,
    shelfSentToForceDelete,
    clipboardOpened,
    clipboardPasted,
    clipboardPinned,
    nowPlayingControlUsed,
    // Nothing here ties this event to the shortcut variant below. Whether tiling by shortcut
    // counts under one name or both is settled by the calls that send them.
    windowTiled,
    windowTiledByShortcut,
    captureTaken,
    dictationStarted,
    dictationInserted,
    focusToggled,
    awakeStarted,
    awakeTriggerFired,
    weatherViewed,
    menuBarSeparatorToggled,
    forceDeleteOpened,
    forceDeleteRun,
    forceDeleteBlockerFound,
    forceDeleteBlockerCleared,
    forceDeleteRefusedSIP,
    forceDeleteFailed,
    forceDeleteRelatedFound,
    forceDeleteRelatedDeselected,
    // Tells that some module was switched on, not which one; the same holds for switching off.
    moduleEnabled,
    moduleDisabled,
    shortcutAssigned,
    shortcutRegistrationFailed,
    automationRuleAdded,
    awakeTriggerAdded,
    alertSettingChanged,
    languageChanged,
    settingsExported,
    settingsImported,
    settingsReset,
    usageStatisticsDisabled,
    calendarRefreshFailed,
    calendarDataStale,
    updateCheckFailed,
    // Appending after this entry leaves the existing numbers as they are.
    privilegedHelperUnavailable
};

// Lets generic enum code find the cases and names by type. The specialisation has to be declared
// before anything uses EnumCases for this enum, which is why it sits right behind it.
template <> struct EnumCases<UsageEvent> {
    // The array deduces its size from the entries, so a forgotten event does not fail here by
    // itself; the assertion below catches the wrong count. The entries are in the same order as
    // the enumerators, which makes the two lists easy to compare.
    static constexpr std::array all{
        UsageEvent::appLaunched,
        UsageEvent::appLaunchedFirstTime,
        UsageEvent::onboardingStarted,
        UsageEvent::onboardingFinished,
        UsageEvent::onboardingAbandoned,
        UsageEvent::calendarPermissionGranted,
        UsageEvent::calendarPermissionDenied,
        UsageEvent::notificationPermissionGranted,
        UsageEvent::notificationPermissionDenied,
        UsageEvent::accessibilityPermissionGranted,
        UsageEvent::automationPermissionDenied,
        UsageEvent::noMeetingsFound,
        UsageEvent::firstMeetingSeen,
        UsageEvent::meetingUpcoming,
        UsageEvent::joinTapped,
        UsageEvent::joinSucceeded,
        UsageEvent::joinFailed,
        UsageEvent::joinAmbiguityShown,
        UsageEvent::joinAmbiguityResolved,
        UsageEvent::runningLateSent,
        UsageEvent::meetingConflictShown,
        UsageEvent::alertShown,
        UsageEvent::alertJoinedFrom,
        UsageEvent::alertSnoozed,
        UsageEvent::alertDismissed,
        UsageEvent::alertSuppressedByPresence,
        UsageEvent::alertRepeated,
        UsageEvent::notificationShown,
        UsageEvent::notificationActioned,
        UsageEvent::notchOpened,
        UsageEvent::notchTabMeeting,
        UsageEvent::notchTabToday,
        UsageEvent::notchTabTools,
        UsageEvent::notchModuleFocused,
        UsageEvent::menuPanelOpened,
        UsageEvent::menuBarItemClicked,
        UsageEvent::settingsOpened,
        UsageEvent::timerStarted,
        UsageEvent::timerCompleted,
        UsageEvent::timerCancelled,
        UsageEvent::pomodoroStarted,
        UsageEvent::pomodoroRoundFinished,
        UsageEvent::shelfFileAdded,
        UsageEvent::shelfFileDragged,
        UsageEvent::shelfSentToForceDelete,
        UsageEvent::clipboardOpened,
        UsageEvent::clipboardPasted,
        UsageEvent::clipboardPinned,
        UsageEvent::nowPlayingControlUsed,
        UsageEvent::windowTiled,
        UsageEvent::windowTiledByShortcut,
        UsageEvent::captureTaken,
        UsageEvent::dictationStarted,
        UsageEvent::dictationInserted,
        UsageEvent::focusToggled,
        UsageEvent::awakeStarted,
        UsageEvent::awakeTriggerFired,
        UsageEvent::weatherViewed,
        UsageEvent::menuBarSeparatorToggled,
        UsageEvent::forceDeleteOpened,
        UsageEvent::forceDeleteRun,
        UsageEvent::forceDeleteBlockerFound,
        UsageEvent::forceDeleteBlockerCleared,
        UsageEvent::forceDeleteRefusedSIP,
        UsageEvent::forceDeleteFailed,
        UsageEvent::forceDeleteRelatedFound,
        UsageEvent::forceDeleteRelatedDeselected,
        UsageEvent::moduleEnabled,
        UsageEvent::moduleDisabled,
        UsageEvent::shortcutAssigned,
        UsageEvent::shortcutRegistrationFailed,
        UsageEvent::automationRuleAdded,
        UsageEvent::awakeTriggerAdded,
        UsageEvent::alertSettingChanged,
        UsageEvent::languageChanged,
        UsageEvent::settingsExported,
        UsageEvent::settingsImported,
        UsageEvent::settingsReset,
        UsageEvent::usageStatisticsDisabled,
        UsageEvent::calendarRefreshFailed,
        UsageEvent::calendarDataStale,
        UsageEvent::updateCheckFailed,
        UsageEvent::privilegedHelperUnavailable,
    };
    // Names are the enumerator's words in lower case joined by underscores, so
    // appLaunchedFirstTime gives "app_launched_first_time". They are written out by hand, so
    // renaming an enumerator leaves its reported name alone, while editing a string changes what
    // is counted. The switch has no default, which lets the compiler warn about an event without a
    // case. The views point at string literals and stay valid for the whole run.
    static constexpr std::string_view raw(UsageEvent value) {
        switch (value) {
        case UsageEvent::appLaunched:
            return "app_launched";
        case UsageEvent::appLaunchedFirstTime:
            return "app_launched_first_time";
        case UsageEvent::onboardingStarted:
            return "onboarding_started";
        case UsageEvent::onboardingFinished:
            return "onboarding_finished";
        case UsageEvent::onboardingAbandoned:
            return "onboarding_abandoned";
        case UsageEvent::calendarPermissionGranted:
            return "calendar_permission_granted";
        case UsageEvent::calendarPermissionDenied:
            return "calendar_permission_denied";
        case UsageEvent::notificationPermissionGranted:
            return "notification_permission_granted";
        case UsageEvent::notificationPermissionDenied:
            return "notification_permission_denied";
        case UsageEvent::accessibilityPermissionGranted:
            return "accessibility_permission_granted";
        case UsageEvent::automationPermissionDenied:
            return "automation_permission_denied";
        case UsageEvent::noMeetingsFound:
            return "no_meetings_found";
        case UsageEvent::firstMeetingSeen:
            return "first_meeting_seen";
        case UsageEvent::meetingUpcoming:
            return "meeting_upcoming";
        case UsageEvent::joinTapped:
            return "join_tapped";
        case UsageEvent::joinSucceeded:
            return "join_succeeded";
        case UsageEvent::joinFailed:
            return "join_failed";
        case UsageEvent::joinAmbiguityShown:
            return "join_ambiguity_shown";
        case UsageEvent::joinAmbiguityResolved:
            return "join_ambiguity_resolved";
        case UsageEvent::runningLateSent:
            return "running_late_sent";
        case UsageEvent::meetingConflictShown:
            return "meeting_conflict_shown";
        case UsageEvent::alertShown:
            return "alert_shown";
        case UsageEvent::alertJoinedFrom:
            return "alert_joined_from";
        case UsageEvent::alertSnoozed:
            return "alert_snoozed";
        case UsageEvent::alertDismissed:
            return "alert_dismissed";
        case UsageEvent::alertSuppressedByPresence:
            return "alert_suppressed_by_presence";
        case UsageEvent::alertRepeated:
            return "alert_repeated";
        case UsageEvent::notificationShown:
            return "notification_shown";
        case UsageEvent::notificationActioned:
            return "notification_actioned";
        case UsageEvent::notchOpened:
            return "notch_opened";
        case UsageEvent::notchTabMeeting:
            return "notch_tab_meeting";
        case UsageEvent::notchTabToday:
            return "notch_tab_today";
        case UsageEvent::notchTabTools:
            return "notch_tab_tools";
        case UsageEvent::notchModuleFocused:
            return "notch_module_focused";
        case UsageEvent::menuPanelOpened:
            return "menu_panel_opened";
        case UsageEvent::menuBarItemClicked:
            return "menu_bar_item_clicked";
        case UsageEvent::settingsOpened:
            return "settings_opened";
        case UsageEvent::timerStarted:
            return "timer_started";
        case UsageEvent::timerCompleted:
            return "timer_completed";
        case UsageEvent::timerCancelled:
            return "timer_cancelled";
        case UsageEvent::pomodoroStarted:
            return "pomodoro_started";
        case UsageEvent::pomodoroRoundFinished:
            return "pomodoro_round_finished";
        case UsageEvent::shelfFileAdded:
            return "shelf_file_added";
        case UsageEvent::shelfFileDragged:
            return "shelf_file_dragged";
        case UsageEvent::shelfSentToForceDelete:
            return "shelf_sent_to_force_delete";
        case UsageEvent::clipboardOpened:
            return "clipboard_opened";
        case UsageEvent::clipboardPasted:
            return "clipboard_pasted";
        case UsageEvent::clipboardPinned:
            return "clipboard_pinned";
        case UsageEvent::nowPlayingControlUsed:
            return "now_playing_control_used";
        case UsageEvent::windowTiled:
            return "window_tiled";
        case UsageEvent::windowTiledByShortcut:
            return "window_tiled_by_shortcut";
        case UsageEvent::captureTaken:
            return "capture_taken";
        case UsageEvent::dictationStarted:
            return "dictation_started";
        case UsageEvent::dictationInserted:
            return "dictation_inserted";
        case UsageEvent::focusToggled:
            return "focus_toggled";
        case UsageEvent::awakeStarted:
            return "awake_started";
        case UsageEvent::awakeTriggerFired:
            return "awake_trigger_fired";
        case UsageEvent::weatherViewed:
            return "weather_viewed";
        case UsageEvent::menuBarSeparatorToggled:
            return "menu_bar_separator_toggled";
        case UsageEvent::forceDeleteOpened:
            return "force_delete_opened";
        case UsageEvent::forceDeleteRun:
            return "force_delete_run";
        case UsageEvent::forceDeleteBlockerFound:
            return "force_delete_blocker_found";
        case UsageEvent::forceDeleteBlockerCleared:
            return "force_delete_blocker_cleared";
        // The run of capitals counts as one word, "sip". A rule that put an underscore before each
        // capital would give "s_i_p" instead, so the names cannot be derived by that simple
        // conversion.
        case UsageEvent::forceDeleteRefusedSIP:
            return "force_delete_refused_sip";
        case UsageEvent::forceDeleteFailed:
            return "force_delete_failed";
        case UsageEvent::forceDeleteRelatedFound:
            return "force_delete_related_found";
        case UsageEvent::forceDeleteRelatedDeselected:
            return "force_delete_related_deselected";
        case UsageEvent::moduleEnabled:
            return "module_enabled";
        case UsageEvent::moduleDisabled:
            return "module_disabled";
        case UsageEvent::shortcutAssigned:
            return "shortcut_assigned";
        case UsageEvent::shortcutRegistrationFailed:
            return "shortcut_registration_failed";
        case UsageEvent::automationRuleAdded:
            return "automation_rule_added";
        case UsageEvent::awakeTriggerAdded:
            return "awake_trigger_added";
        case UsageEvent::alertSettingChanged:
            return "alert_setting_changed";
        case UsageEvent::languageChanged:
            return "language_changed";
        case UsageEvent::settingsExported:
            return "settings_exported";
        case UsageEvent::settingsImported:
            return "settings_imported";
        case UsageEvent::settingsReset:
            return "settings_reset";
        case UsageEvent::usageStatisticsDisabled:
            return "usage_statistics_disabled";
        case UsageEvent::calendarRefreshFailed:
            return "calendar_refresh_failed";
        case UsageEvent::calendarDataStale:
            return "calendar_data_stale";
        case UsageEvent::updateCheckFailed:
            return "update_check_failed";
        case UsageEvent::privilegedHelperUnavailable:
            return "privileged_helper_unavailable";
        }
        // Reached only by a value that is no enumerator, such as one cast from an integer outside
        // the list. The result is then an empty name, unlike TimerMode, whose fallback is the name
        // of a real case.
        return "";
    }
};
// Compares only the number of entries, not the entries themselves: one event listed twice and
// another left out would still make 83. The number has to be raised by hand with each added event.
static_assert(EnumCases<UsageEvent>::all.size() == 83);

// Declared in the enum's own namespace so that Qt's hash containers find it by argument-dependent
// lookup when an event is used as a key.
std::size_t qHash(UsageEvent event, std::size_t seed = 0);

// Receives usage events; `send` may be called from any thread.
class UsageReporting {
public:
    // Virtual so that destroying a reporter through a pointer to this base also runs the derived
    // destructor.
    virtual ~UsageReporting() = default;
    // Usage::send holds no lock around this call, so several threads can be inside the same
    // reporter at once and an implementation must guard its own state. A reporter that has just
    // been replaced may still receive an event from a thread that fetched it earlier.
    virtual void send(UsageEvent event) = 0;
};

// Drops every event: the reporter until start-up installs another.
class SilentUsageReporter final : public UsageReporting {
public:
    // Has no state to guard, so concurrent calls cannot disturb each other.
    void send(UsageEvent) override {}
};

// The one process-wide reporter. Start-up assigns it before the first event; reading and sending
// are safe from any thread, and a sender keeps the reporter it read alive while it sends.
namespace Usage {

// Returns a share in the ownership, so the object outlives a replacement for as long as the caller
// holds the pointer. The result is never null. A caller that keeps it goes on using the old
// reporter after a change, so fetch it anew for each use.
[[nodiscard]] std::shared_ptr<UsageReporting> reporter();
// No reporter (null) stands for the silent one.
void setReporter(std::shared_ptr<UsageReporting> reporter);
// Runs the reporter's send on the calling thread and returns when that returns, so a slow reporter
// delays the caller. The reporter is read once per event: a change made meanwhile affects the next
// event, not this one.
void send(UsageEvent event);

} // namespace Usage

} // namespace orvel
