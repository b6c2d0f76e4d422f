#pragma once

#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/Settings.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class AlertCoordinator;
class AutomationSeam;
class CalendarStore;
class KeepAwakeSeam;
class MeetingModel;
class Scheduler;
class SettingsStore;
class ShortcutSeam;
class SystemStatusItemSeam;
class UserDefaults;
struct NotchModules;

// Pushes the stored settings, with the Focus filter laid over them, into every consumer: once
// when asked, and from `startWatching` on after every accepted settings write and every change
// of the Focus filter. Reports what the user changed as usage events, keeps the login item and
// the taskbar entry in line with the settings, passes the usage switch on, and reports
// accessibility trust once it is granted. Interface thread only.
class SettingsFanOut final : public QObject {
    Q_OBJECT

public:
    // Where the settings go; every one outlives the fan-out.
    struct Consumers {
        CalendarStore& calendarStore;
        MeetingModel& model;
        AlertCoordinator& alerts;
        const NotchModules& notch;
        SystemStatusItemSeam& systemStatusItem;
        ShortcutSeam& shortcuts;
        AutomationSeam& automation;
        KeepAwakeSeam& keepAwake;
    };

    struct Environment {
        // Whether synthetic input is allowed (always, when empty).
        std::function<bool()> isAccessibilityTrusted;
        // Calls `onActive` whenever the application becomes active, until the connection ends
        // (the application's state changes when empty).
        std::function<QMetaObject::Connection(QObject* context, std::function<void()> onActive)>
            observeActivation;
        // Shows (true) or hides the application's taskbar entry.
        std::function<void(bool regular)> setActivationPolicy;
    };

    // `settings`, `standardDefaults` (where the Focus filter is read) and `scheduler` outlive
    // the fan-out. Reads the accessibility trust as it is now; applies nothing yet.
    SettingsFanOut(SettingsStore& settings, UserDefaults& standardDefaults, Scheduler& scheduler,
                   Consumers consumers, Environment environment, QObject* parent = nullptr);
    ~SettingsFanOut() override;

    // One pass: reports what changed since the last pass, lays the Focus filter over the
    // settings and hands the result to every consumer.
    void apply();
    // From here until `applyDeferredModuleSettings`, passes leave out the notch modules' switches
    // (and the menu-bar separator), the metrics tray item and the login item: the first
    // countdown needs none of them, and switching the modules on opens their connections.
    void deferModuleSettings();
    // Applies what was left out, from the settings as they are now; nothing when nothing was.
    void applyDeferredModuleSettings();
    // Starts the watch loops: settings writes, Focus filter changes, trust on activation.
    void startWatching();
    // Cancels the loops; a pass they queued before runs no more. Final.
    void stopWatching();

    [[nodiscard]] const FocusFilterState& activeFocusMask() const { return m_activeFocusMask; }
    // Called with the usage-statistics switch on the first pass and whenever it changes.
    void setOnUsageSettingChanged(std::function<void(bool)> callback);

signals:
    void activeFocusMaskChanged();

private:
    void applyToConsumers(const Settings& effective);
    void applyToModules(const Settings& effective);
    void reportChanges(const Settings& snapshot);
    void applyLoginItem(bool launchesAtLogin);
    void applyTaskbarEntry(bool showsDockIcon);
    void applyUsageSwitch(bool sendsUsageStatistics);
    void watchSettings();
    void watchFocusFilter();
    void applyIfFocusFilterChanged();
    // Runs `pass` once from the event loop however often it is asked for before it runs, never
    // after stop; `queued` says a run is waiting.
    void queuePass(bool SettingsFanOut::*queued, void (SettingsFanOut::*pass)());
    void watchAccessibilityTrust();

    SettingsStore& m_settings;
    UserDefaults& m_standardDefaults;
    Scheduler& m_scheduler;
    Consumers m_consumers;
    Environment m_environment;

    FocusFilterState m_activeFocusMask = FocusFilterState::unrestricted();
    std::optional<Settings> m_lastReportedSettings;
    std::function<void(bool)> m_onUsageSettingChanged;
    std::optional<bool> m_lastUsageSetting;
    std::optional<bool> m_showsDockIcon;
    bool m_lastAccessibilityTrust = false;
    bool m_modulesDeferred = false;

    // The watch loops: each is its connection, and a pass queued for the event loop.
    QMetaObject::Connection m_settingsWatch;
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_trustWatch;
    bool m_settingsPassQueued = false;
    bool m_focusCheckQueued = false;
    bool m_stopped = false;
};

} // namespace orvel
