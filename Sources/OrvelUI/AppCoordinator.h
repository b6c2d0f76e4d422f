#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/Settings.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Seams/SoftwareUpdating.h"
#include "OrvelUI/Seams/SubsystemSeams.h"

#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class CalendarStore;
class NotificationSink;
class SettingsStore;
class StatusItem;
class StatusItemController;
class UserDefaults;
class Workspace;

// The composition root of the running application. It builds every long-lived service in a
// fixed order, wires the callbacks between them, applies the interface language and every
// setting once; `start` brings the services up and `stop` takes them down at termination. It
// pushes every settings change (with the Focus filter laid over it) into the consumers, reports
// what the user changed, dispatches the global shortcut actions and runs the debug hooks.
// Subsystems that are not built yet are reached through the seams of SubsystemSeams.h.
// Interface thread only.
class AppCoordinator final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    // What the coordinator runs on besides the calendar source, the sink and the defaults;
    // empty members take the application's.
    struct Environment {
        Scheduler* scheduler = nullptr;
        Clock now;
        // The domain the Focus filter and the language override are read from and written to
        // (the settings' own domain when null).
        UserDefaults* standardDefaults = nullptr;
        SubsystemSeams subsystems;
        // Opens meeting links (the desktop's when null).
        std::shared_ptr<Workspace> workspace;
        MeetingModel::Environment model;
        AlertCoordinator::Environment alerts;
        // Makes the tray item; the desktop's tray when empty.
        std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem;
        // Whether synthetic input is allowed (X11 asks no permission for it).
        std::function<bool()> isAccessibilityTrusted;
        // Calls `onActive` whenever the application becomes active, until the connection ends
        // (the application's state changes when empty).
        std::function<QMetaObject::Connection(QObject* context, std::function<void()> onActive)>
            observeActivation;
        // Shows (true) or hides the application's taskbar entry.
        std::function<void(bool regular)> setActivationPolicy;
        // The process environment's debug variables (the real environment when empty).
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // Where the debug lines go (standard error when empty).
        std::function<void(const QByteArray& line)> writeDebugLine;
    };

    // Builds and wires every service and applies the settings once; starts nothing. `sink` and
    // `defaults` must outlive the coordinator.
    AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                   UserDefaults& defaults, QObject* parent = nullptr);
    AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                   UserDefaults& defaults, Environment environment, QObject* parent = nullptr);
    ~AppCoordinator() override;

    // The calendar source for this process: the demo calendar in one of its three set-ups when
    // ORVEL_DEBUG_CALENDAR is exactly "demo", "demo-ipucu" or "demo-sakin", otherwise the
    // user's calendars folder.
    [[nodiscard]] static std::shared_ptr<CalendarProvider>
    defaultProvider(const std::optional<QByteArray>& debugCalendar, Scheduler* scheduler = nullptr);
    [[nodiscard]] static std::shared_ptr<CalendarProvider> defaultProvider();

    // Installs the status item, starts the watch loops, the shortcuts, automation and
    // keep-awake triggers, then (once the calendar permission is settled) the meeting model,
    // the alert coordinator and the notch, in that order. Called once.
    void start(std::function<void()> onQuit);
    // Cancels the loops and stops every service in reverse; removes the status items. Writes no
    // settings. Called once, at termination.
    void stop();
    [[nodiscard]] bool needsOnboarding() const;
    [[nodiscard]] bool isStarted() const { return m_started; }
    // True once the start task has started the calendar-dependent services.
    [[nodiscard]] bool hasStartedServices() const { return m_servicesStarted; }

    // MARK: members
    [[nodiscard]] SettingsStore& settings() const { return *m_settings; }
    [[nodiscard]] CalendarStore& calendarStore() const { return *m_calendarStore; }
    [[nodiscard]] MeetingModel& model() const { return *m_model; }
    [[nodiscard]] AlertCoordinator& alerts() const { return *m_alerts; }
    [[nodiscard]] NotchSeam& notch() const { return *m_subsystems.notch; }
    [[nodiscard]] ForceDeleteSeam& forceDelete() const { return *m_subsystems.forceDelete; }
    [[nodiscard]] ShortcutSeam& shortcuts() const { return *m_subsystems.shortcuts; }
    [[nodiscard]] AutomationSeam& automation() const { return *m_subsystems.automation; }
    [[nodiscard]] KeepAwakeSeam& awakeTriggers() const { return *m_subsystems.keepAwake; }
    [[nodiscard]] SystemStatusItemSeam& systemStatusItem() const {
        return *m_subsystems.systemStatusItem;
    }
    [[nodiscard]] StatusItemController* statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] const FocusFilterState& activeFocusMask() const { return m_activeFocusMask; }

    // Switches the analytics client's collection; called once per change of the setting.
    void setOnUsageSettingChanged(std::function<void(bool)> callback);
    [[nodiscard]] SoftwareUpdating* updater() const { return m_updater; }
    void setUpdater(SoftwareUpdating* updater);

    // MARK: actions and windows
    // One global shortcut action.
    void perform(ShortcutAction action);
    // The takeover of the next meeting (or a sample meeting) that any button only closes.
    void showDebugOverlay();
    // The settings window's content, and showing it.
    [[nodiscard]] SettingsWindowContent settingsWindow();
    void openSettings();
    // The first-run content: finishing records the onboarding as done, then calls `onFinish`.
    [[nodiscard]] OnboardingContent
    onboardingView(std::function<void(std::function<void(bool)>)> onRequestNotifications,
                   std::function<void()> onFinish);
    void showOnboarding(OnboardingContent content);
    // Creates a meeting from now on in the default calendar, refreshes and recomputes; answers
    // the new event's id or why it could not be written.
    void
    createQuickMeeting(const QString& title, int minutes,
                       std::function<void(std::expected<QString, CalendarWriteError>)> completion);
    // The meeting the debug overlay shows when the calendar has none ("orvel.debug", starting
    // 90 s after `now`, with one meeting link in its notes).
    [[nodiscard]] static MeetingEvent debugSampleEvent(Date now);

signals:
    void updaterChanged();
    void activeFocusMaskChanged();

private:
    // Construction and lifecycle (AppCoordinator.cpp).
    void wireCallbacks();
    void presentNotchNotification(const MeetingEvent& event, const QList<DetectedLink>& links);
    [[nodiscard]] OverlayReadiness readiness() const;
    void startCalendarServices();
    void requestCalendarAccess(std::function<void(bool)> completion);

    // Settings (AppCoordinatorSettings.cpp).
    void applySettings();
    void reportSettingsChanges(const Settings& snapshot);
    void watchSettings();
    void watchFocusFilter();
    void watchAccessibilityTrust();
    void applyLoginItem(bool launchesAtLogin);

    // Status item and debug hooks (AppCoordinatorActions.cpp).
    void installStatusItem(std::function<void()> onQuit);
    void runDebugHooks();
    void runTabDiagnostic(std::optional<QString> bundleIdentifier);
    [[nodiscard]] std::optional<QByteArray> environmentVariable(const char* name) const;

    Scheduler& m_scheduler;
    Clock m_now;
    UserDefaults& m_standardDefaults;
    SubsystemSeams m_subsystems;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<CalendarStore> m_calendarStore;
    std::unique_ptr<MeetingModel> m_model;
    std::unique_ptr<AlertCoordinator> m_alerts;
    std::function<void(bool)> m_onUsageSettingChanged;
    QPointer<SoftwareUpdating> m_updater;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::function<std::unique_ptr<StatusItem>(const QString&)> m_makeStatusItem;
    std::optional<bool> m_lastUsageSetting;
    std::optional<Settings> m_lastReportedSettings;
    std::function<bool()> m_isAccessibilityTrusted;
    bool m_lastAccessibilityTrust = false;
    std::function<QMetaObject::Connection(QObject*, std::function<void()>)> m_observeActivation;
    FocusFilterState m_activeFocusMask = FocusFilterState::unrestricted();
    std::function<void(bool)> m_setActivationPolicy;
    std::optional<bool> m_showsDockIcon;
    std::function<std::optional<QByteArray>(const char*)> m_environmentVariable;
    std::function<void(const QByteArray&)> m_writeDebugLine;

    // The watch loops: each is its connection, and a pass queued for the event loop.
    QMetaObject::Connection m_settingsWatch;
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_trustWatch;
    bool m_settingsPassQueued = false;
    bool m_focusCheckQueued = false;

    // The debug hooks' waits, and the debug overlay's wait for a first meeting.
    std::vector<TaskHandle> m_debugTasks;
    std::shared_ptr<std::function<void(int)>> m_debugOverlayRound;

    bool m_started = false;
    bool m_servicesStarted = false;
    bool m_stopped = false;
};

} // namespace orvel
