#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelCore/FocusFilterState.h"
#include "OrvelCore/Settings.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Seams/SubsystemContext.h"
#include "SettingsUI/SoftwareUpdating.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class ActionDispatcher;
class CalendarStore;
class MeetingController;
class MeetingControllerControls;
class MeetingEffects;
class NotificationSink;
class SettingsFanOut;
class SettingsStore;
class StatusItem;
class StatusItemController;
class UserDefaults;
class Workspace;

// The composition root of the running application. It builds every long-lived service and
// subsystem in a fixed order, wires the callbacks between them, applies the interface language
// and every setting once; `start` brings them up and `stop` takes them down at termination.
// The settings fan-out (SettingsFanOut) pushes every settings change into the consumers; the
// action dispatcher (ActionDispatcher) gathers each subsystem's named actions, which the global
// shortcuts and the debug hooks run. The subsystems come from the factories of SubsystemContext.h,
// each called at its step with what it needs; those not built yet take their defaults. Interface
// thread only.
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
        // How each subsystem is built; an empty factory takes the subsystem's default.
        SubsystemFactories subsystems;
        // Opens meeting links (the desktop's when null).
        std::shared_ptr<Workspace> workspace;
        // What the meeting controller does to the desktop (the desktop's when null).
        std::shared_ptr<MeetingEffects> meetingEffects;
        // Where the meeting controller reads the desktop (the process's pool when empty).
        BackgroundExecutor meetingExecutor;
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
        // Calls `then` once the interface's fonts are ready (at once when empty). The notch
        // starts after it, so that the many texts of its first layout find the fonts and their
        // fallbacks ready rather than wait for them one by one.
        std::function<void(std::function<void()> then)> awaitInterfaceFonts;
        // The notch modules' switches, the metrics tray item and the login item are applied
        // just before the notch starts, once the first snapshot has reached the status item,
        // instead of at construction: the first countdown needs none of them (at construction
        // when false).
        bool defersModuleSettings = false;
    };

    // Builds and wires every service and applies the settings once; starts nothing. `sink` and
    // `defaults` must outlive the coordinator.
    AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                   UserDefaults& defaults, QObject* parent = nullptr);
    AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                   UserDefaults& defaults, Environment environment, QObject* parent = nullptr);
    ~AppCoordinator() override;

    // The calendar source for this process: the demo calendar in one of its three set-ups when
    // ORVEL_DEBUG_CALENDAR is exactly "demo", "demo-hint" or "demo-calm" (its day placed
    // around `now`, the application's clock when empty), otherwise the user's calendars folder.
    [[nodiscard]] static std::shared_ptr<CalendarProvider>
    defaultProvider(const std::optional<QByteArray>& debugCalendar, Scheduler* scheduler = nullptr,
                    Clock now = {});
    [[nodiscard]] static std::shared_ptr<CalendarProvider> defaultProvider();

    // The application's clock: the system clock, shifted by the number of seconds
    // ORVEL_DEBUG_CLOCK_OFFSET holds (e.g. "270" or "-3600"), so that an alert minutes away can
    // be tried at once. A value that is not a finite number leaves the clock unshifted.
    [[nodiscard]] static Clock defaultClock(const std::optional<QByteArray>& debugClockOffset);
    [[nodiscard]] static Clock defaultClock();

    // Installs the status item and asks for the calendar permission, then starts the watch
    // loops; once the permission is settled, the meeting model and the alert coordinator, and
    // the shortcuts, automation and keep-awake triggers and then the notch once the model's
    // first refresh is in (or after `notchStartBound` seconds), so that the first countdown is
    // not kept waiting. While the permission is asked they start at once. Called once.
    void start(std::function<void()> onQuit);
    // Cancels the loops and stops every service in reverse; removes the status items. Writes no
    // settings. Called once, at termination.
    void stop();
    [[nodiscard]] bool needsOnboarding() const;
    [[nodiscard]] bool isStarted() const { return m_started; }
    // True once the start task has started the calendar-dependent services.
    [[nodiscard]] bool hasStartedServices() const { return m_servicesStarted; }
    // True once the notch has been started.
    [[nodiscard]] bool hasStartedNotch() const { return m_notchStarted; }
    // How long the notch waits at most for the first refresh before it starts anyway.
    static constexpr TimeInterval notchStartBound = 2;

    // MARK: members
    [[nodiscard]] SettingsStore& settings() const { return *m_settings; }
    [[nodiscard]] CalendarStore& calendarStore() const { return *m_calendarStore; }
    [[nodiscard]] MeetingModel& model() const { return *m_model; }
    [[nodiscard]] AlertCoordinator& alerts() const { return *m_alerts; }
    // The notch's faces, every one set (a default where there is no notch), and the module hooks
    // the application calls, empty where the notch has no such module.
    [[nodiscard]] const NotchModules& notch() const { return m_notch; }
    [[nodiscard]] MeetingControllerControls& meetingControls() const { return *m_meetingControls; }
    [[nodiscard]] ForceDeleteSeam& forceDelete() const { return *m_forceDelete; }
    [[nodiscard]] ShortcutSeam& shortcuts() const { return *m_shortcuts; }
    [[nodiscard]] AutomationSeam& automation() const { return *m_automation; }
    [[nodiscard]] KeepAwakeSeam& awakeTriggers() const { return *m_awakeTriggers; }
    [[nodiscard]] SystemStatusItemSeam& systemStatusItem() const { return *m_systemStatusItem; }
    [[nodiscard]] StatusItemController* statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] const FocusFilterState& activeFocusMask() const;
    // The named actions (shortcut actions, debug hooks, module switches).
    [[nodiscard]] ActionDispatcher& actions() const { return *m_actions; }

    // Switches the analytics client's collection; called once per change of the setting.
    void setOnUsageSettingChanged(std::function<void(bool)> callback);
    [[nodiscard]] SoftwareUpdating* updater() const { return m_updater; }
    void setUpdater(SoftwareUpdating* updater);

    // MARK: actions and windows
    // One global shortcut action.
    void perform(ShortcutAction action);
    // The settings window's content, and showing it.
    [[nodiscard]] SettingsWindowContent settingsWindow();
    // The shortcut failures, keyed by action raw value, as the settings window shows them.
    [[nodiscard]] QHash<QString, QString> shortcutFailureTexts() const;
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
    // MARK: the desktop's notices
    // The user's answer to a notification: to the notch module that posted the notice, or else
    // to the alert coordinator.
    void handleNotificationAnswer(const NotificationDelegate::Interaction& interaction);
    // A notification of the application is being shown on the desktop: the notch's history of
    // notices hears of it.
    void noticeShown(const DeliveredNotification& notification);

    // The meeting the debug overlay shows when the calendar has none ("orvel.debug", starting
    // 90 s after `now`, with one meeting link in its notes).
    [[nodiscard]] static MeetingEvent debugSampleEvent(Date now);

signals:
    void updaterChanged();
    void activeFocusMaskChanged();

private:
    // Construction, in this order (AppCoordinator.cpp builds the services and subsystems;
    // AppCoordinatorSettings.cpp, AppCoordinatorActions.cpp and AppCoordinatorWiring.cpp the rest).
    void createServices(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                        UserDefaults& defaults, Environment& environment);
    void createSubsystems(const SubsystemFactories& factories,
                          std::shared_ptr<MeetingEffects> meetingEffects,
                          BackgroundExecutor meetingExecutor);
    void createSettingsFanOut(Environment& environment);
    void createActionDispatcher(Environment& environment);
    void wireCallbacks();
    void connectNotch();
    void applyInterfaceLanguage();
    void applyInitialSettings();

    // Start and stop (AppCoordinatorLifecycle.cpp; the tray item in AppCoordinatorWiring.cpp).
    void installStatusItem(std::function<void()> onQuit);
    void startWatchLoops();
    void startSubsystems();
    void startCalendarServices();
    void startNotch();
    void requestCalendarAccess(std::function<void(bool)> completion);
    void stopWatchLoops();
    void stopSubsystems();
    void stopCalendarServices();
    void removeStatusItems();

    void presentNotchNotification(const MeetingEvent& event, const QList<DetectedLink>& links);
    // A join whose link did not open, from whichever surface asked: the panel closes and the
    // takeover hides on a join, so the user hears of it through a notification.
    void reportLaunchFailure(const QString& message);
    // A notch module's notice on the desktop, and its withdrawal.
    void postNotice(const DesktopNotice& notice, std::function<void()> onAnswered);
    void withdrawNotice(const QString& identifier);
    [[nodiscard]] OverlayReadiness readiness() const;
    // The readiness of the debug hook's sample takeover.
    [[nodiscard]] OverlayReadiness sampleReadiness() const;

    NotificationSink* m_sink = nullptr;
    // What answering each posted notice does, by its identifier, until it is answered or
    // withdrawn.
    QHash<QString, std::function<void()>> m_noticeAnswers;
    Scheduler& m_scheduler;
    Clock m_now;
    UserDefaults& m_standardDefaults;
    std::function<std::unique_ptr<StatusItem>(const QString&)> m_makeStatusItem;

    // The services, then the subsystems built with them, then what drives both; destroyed in
    // reverse, so nothing outlives what it refers to.
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<CalendarStore> m_calendarStore;
    std::unique_ptr<MeetingModel> m_model;
    std::unique_ptr<AlertCoordinator> m_alerts;

    // Shared by several subsystems (see SubsystemContext); null until they are built.
    std::shared_ptr<AwakeController> m_keepAwakeController;
    std::shared_ptr<SystemMetricsStore> m_metrics;
    // The one meeting controller, and its wiring to the model and the settings; always built.
    std::shared_ptr<MeetingController> m_meetingController;
    std::unique_ptr<MeetingControllerControls> m_meetingControls;

    std::unique_ptr<ForceDeleteSeam> m_forceDelete;
    std::unique_ptr<ShortcutSeam> m_shortcuts;
    NotchModules m_notch;
    std::unique_ptr<AutomationSeam> m_automation;
    std::unique_ptr<KeepAwakeSeam> m_awakeTriggers;
    std::unique_ptr<SystemStatusItemSeam> m_systemStatusItem;
    std::unique_ptr<SettingsWindowSeam> m_settingsWindow;

    std::unique_ptr<SettingsFanOut> m_fanOut;
    std::unique_ptr<ActionDispatcher> m_actions;
    std::unique_ptr<StatusItemController> m_statusItem;
    QPointer<SoftwareUpdating> m_updater;

    bool m_started = false;
    bool m_servicesStarted = false;
    // The shortcuts, automation and keep-awake triggers started (with the notch, or at once
    // when the calendar permission is asked first).
    bool m_subsystemsStarted = false;
    // The notch's start was asked for (it may wait for the fonts); it started.
    bool m_notchStarting = false;
    bool m_notchStarted = false;
    std::function<void(std::function<void()> then)> m_awaitInterfaceFonts;
    // Starts the notch when the first refresh is late.
    TaskHandle m_notchBound;
    bool m_stopped = false;
};

} // namespace orvel
