#pragma once

// The lifecycle of one notch: it owns the controller with its panel, the module registry, the
// modules (NotchModuleRoster), the activity centre with its sources, the ambient band's loops
// (NotchBandCoordinator) and its own observer of system events; it starts and stops them, switches
// the whole notch on and off and installs the surface view.

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistration.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Settings.h"
#include "OrvelDesign/FontEngineWarmUp.h"
#include "OrvelUI/Notch/NotchBandCoordinator.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Notch/NotchModuleRoster.h"
#include "OrvelUI/Seams/SubsystemContext.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SystemEvents/SystemEventObserver.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class AwakeController;
class MeetingController;
class MeetingModel;
class NotchSurfaceView;
class PresenceMonitor;
class ScreenList;
class SessionEventCenter;
class SystemMetricsStore;

class NotchCoordinator final : public QObject, public NotchHost, public NotchDebugHooks {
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
        // The meeting controller behind the live band's and the meeting tab's controls; without
        // one the band offers what a meeting nobody can control allows.
        std::shared_ptr<MeetingController> meetingController;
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
    void noticePosted(const NotchNotification& notification) override;
    void applySettings(const Settings& effective) override;

    // MARK: parts
    [[nodiscard]] NotchController& controller() { return *m_controller; }
    [[nodiscard]] NotchModuleRegistry& registry() { return *m_registry; }
    [[nodiscard]] NotchActivityCenter& activities() { return *m_activities; }
    // The registered modules with what each declared; also the module switches.
    [[nodiscard]] NotchModuleRoster& modules() { return *m_modules; }
    [[nodiscard]] const NotchModuleRoster& modules() const { return *m_modules; }
    // The ambient band's loops and decisions.
    [[nodiscard]] NotchBandCoordinator& band() { return *m_band; }
    // Readies the expanded notch's fonts while the pointer first rests on the notch.
    [[nodiscard]] const FontEngineWarmUp& fontEngines() const { return *m_fontEngines; }
    // The surface view of the installed panel, or null.
    [[nodiscard]] NotchSurfaceView* surface() const {
        return m_surfaceWidget ? m_surface : nullptr;
    }
    [[nodiscard]] bool isStarted() const { return m_isStarted; }
    [[nodiscard]] bool isObservingSystemEvents() const {
        return !m_systemEvents->registrations().empty();
    }

    // The one way the notch opens a window (ours, or the desktop's settings): the notch goes
    // calm first, so the expanded notch never covers what opens; then `open` runs. The settings
    // gear, the camera pill and the application's force-delete window all come through here.
    void openWindow(const std::function<void()>& open);

    // MARK: debug hooks
    using DebugHook = NotchDebugHooks::Hook;
    std::expected<void, Refusal> runDebugHook(DebugHook hook, const QVariant& value) override;
    [[nodiscard]] QStringList describeNotch() const override;

signals:
    // The panel was installed anew (or removed: surface() is null then).
    void surfaceChanged();

private:
    // `open` routed through openWindow; empty stays empty (nothing to offer).
    template <class... Args>
    [[nodiscard]] std::function<void(Args...)> calmingFirst(std::function<void(Args...)> open) {
        if (!open) {
            return {};
        }
        QPointer<NotchCoordinator> self(this);
        return [self, open = std::move(open)](Args... arguments) {
            if (self) {
                self->openWindow([&] { open(arguments...); });
            } else {
                open(arguments...);
            }
        };
    }
    void install();
    void applyDebugHook(DebugHook hook, const QVariant& value);
    void handleSystemEvent(SystemEvent event);

    Environment m_environment;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::unique_ptr<NotchController> m_controller;
    std::unique_ptr<NotchModuleRegistry> m_registry;
    std::unique_ptr<NotchActivityCenter> m_activities;
    std::unique_ptr<NotchModuleRoster> m_modules;
    std::vector<std::unique_ptr<NotchActivitySource>> m_activitySources;
    std::unique_ptr<SystemEventObserver> m_systemEvents;
    // Debug hooks asked for before start, in order.
    std::vector<std::pair<DebugHook, QVariant>> m_pendingDebugHooks;
    std::unique_ptr<NotchBandCoordinator> m_band;
    std::unique_ptr<FontEngineWarmUp> m_fontEngines;
    bool m_workerPrepared = false;
    bool m_iconThemeRequested = false;
    TaskHandle m_iconThemeTurn;
    bool m_isEnabled = true;
    bool m_isStarted = false;
    QPointer<MeetingModel> m_model;
    QPointer<PresenceMonitor> m_presence;
    Callbacks m_callbacks;
    Calendar m_calendar;
    QPointer<QWidget> m_surfaceWidget;
    NotchSurfaceView* m_surface = nullptr;
    // The combination bound to joining, from the last settings applied.
    std::optional<ShortcutBinding> m_joinShortcut;
    QList<NotchNotification> m_notifications;
};

} // namespace orvel
