#pragma once

// The lifecycle of one notch: it owns the controller with its panel, the module registry, the
// modules (NotchModuleRoster), the activity centre with its sources, the ambient band's loops
// (NotchBandCoordinator) and its own observer of system events; it starts and stops them, switches
// the whole notch on and off and installs the surface view.

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "NotchModules/NotchModuleRegistration.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelUI/Notch/NotchBandCoordinator.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Notch/NotchModuleRoster.h"
#include "OrvelUI/Seams/NotchSeams.h"
#include "OrvelUI/Seams/SubsystemContext.h"
#include "SystemEvents/SystemEventObserver.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class AwakeController;
class MeetingModel;
class NotchSurfaceView;
class PresenceMonitor;
class ScreenList;
class SessionEventCenter;
class SystemMetricsStore;
enum class MeetingProvider;

// The in-meeting controls of the live band and the meeting tab. Each action is optional; an
// absent one does nothing (the meeting controller fills them in).
struct NotchMeetingActions {
    std::function<void(MeetingProvider)> refresh;
    std::function<void(bool muted, MeetingProvider)> setMuted;
    std::function<void(MeetingProvider)> toggleCamera;
    std::function<void(MeetingProvider)> leave;
    // What the live band's controls can do for a meeting of the service; without it the band
    // knows only the microphone's state.
    std::function<NotchLiveEnvironment(MeetingProvider)> liveEnvironment;
};

class NotchCoordinator final : public QObject, public NotchHost {
    Q_OBJECT
public:
    struct Environment {
        // The application's scheduler and wall clock by default.
        Scheduler* scheduler = nullptr;
        std::function<Date()> now;
        // The screens to host on; the system's when null.
        const ScreenList* screens = nullptr;
        // Sleep and screen changes; the desktop's when null.
        std::shared_ptr<SessionEventCenter> sessionEvents;
        // Reads a process variable (the debug hooks); the real environment when empty.
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // The microphone and output state; the sound server's default devices when null.
        std::shared_ptr<MeetingControls> meetingControls;
        NotchMeetingActions meetingActions;
        std::shared_ptr<AwakeController> keepAwake;
        std::shared_ptr<SystemMetricsStore> metrics;
        // The settings window, and the desktop's camera privacy settings.
        std::function<void()> openSettings;
        std::function<void()> openCameraSettings;
        // The one-second clock of the expanded notch and the live band; on by default.
        bool runsClock = true;
        // Publishers of activities besides the modules, built in this order.
        std::vector<NotchActivitySourceFactory> activitySources;
    };

    // Builds the controller, the registry and every module `modules` makes, registered in that
    // order (the order of descriptors, of override application and of every registry tie).
    NotchCoordinator(Environment environment, const std::vector<NotchModuleFactory>& modules,
                     QObject* parent = nullptr);
    ~NotchCoordinator() override;

    // MARK: NotchHost
    void connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                 std::int64_t streak, std::optional<Date> lastPomodoroDay) override;
    // Starts the watch loops, the system-event observer and the debug hooks whether or not the
    // notch is on, so that a notch switched on later shows its bands; installs the panel only
    // when it is on.
    void start() override;
    // Ends every loop and the observer, deactivates every module and removes the panel.
    void stop() override;
    [[nodiscard]] bool isEnabled() const override { return m_isEnabled; }
    // Every assignment (also of the value held) installs the panel (true) or removes it.
    void setEnabled(bool enabled) override;
    void setSuppressed(bool suppressed) override;
    void present(const NotchNotification& notification) override;
    void applySettings(const Settings& effective) override;

    // MARK: parts
    [[nodiscard]] NotchController& controller() { return *m_controller; }
    [[nodiscard]] NotchModuleRegistry& registry() { return *m_registry; }
    [[nodiscard]] NotchActivityCenter& activities() { return *m_activities; }
    [[nodiscard]] MeetingControls& meetingControls() const { return *m_meetingControls; }
    // The registered modules with what each declared; also the module switches.
    [[nodiscard]] NotchModuleRoster& modules() { return *m_modules; }
    [[nodiscard]] const NotchModuleRoster& modules() const { return *m_modules; }
    // The ambient band's loops and decisions.
    [[nodiscard]] NotchBandCoordinator& band() { return *m_band; }
    // The surface view of the installed panel, or null.
    [[nodiscard]] NotchSurfaceView* surface() const {
        return m_surfaceWidget ? m_surface : nullptr;
    }
    [[nodiscard]] bool isStarted() const { return m_isStarted; }
    [[nodiscard]] bool isObservingSystemEvents() const {
        return !m_systemEvents->registrations().empty();
    }
    [[nodiscard]] const std::optional<MeetingBanner>& debugBanner() const { return m_debugBanner; }

signals:
    // The panel was installed anew (or removed: surface() is null then).
    void surfaceChanged();

private:
    void install();
    void runDebugHooks();
    void handleSystemEvent(SystemEvent event);
    [[nodiscard]] std::optional<QByteArray> variable(const char* name) const;

    Environment m_environment;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::unique_ptr<NotchController> m_controller;
    std::unique_ptr<NotchModuleRegistry> m_registry;
    std::unique_ptr<NotchActivityCenter> m_activities;
    std::shared_ptr<MeetingControls> m_meetingControls;
    std::unique_ptr<NotchModuleRoster> m_modules;
    std::vector<std::unique_ptr<NotchActivitySource>> m_activitySources;
    std::unique_ptr<SystemEventObserver> m_systemEvents;
    std::optional<MeetingBanner> m_debugBanner;
    std::unique_ptr<NotchBandCoordinator> m_band;
    bool m_isEnabled = true;
    bool m_isStarted = false;
    QPointer<MeetingModel> m_model;
    QPointer<PresenceMonitor> m_presence;
    Callbacks m_callbacks;
    Calendar m_calendar;
    QPointer<QWidget> m_surfaceWidget;
    NotchSurfaceView* m_surface = nullptr;
    QList<NotchNotification> m_notifications;
};

} // namespace orvel
