#pragma once

// The composition root of the notch: it owns the controller with its panel, the module registry
// and every module, the activity centre and its own observer of system events; it registers the
// modules in one fixed order, describes them for the settings window, switches the whole notch
// on and off, installs the surface view and keeps the ambient band (calm, hint, live, activity)
// in step with the meeting, the modules and the activities.

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Seams/SubsystemContext.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SystemEvents/SystemEventObserver.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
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

// What a module factory is given: the notch's own objects and the application's shared ones.
// Valid only during the call; a module keeps what it needs.
struct NotchModuleContext {
    NotchController& controller;
    NotchActivityCenter& activities;
    Scheduler& scheduler;
    std::function<Date()> now;
    // Shared with the rest of the application; null where it was not built.
    std::shared_ptr<AwakeController> keepAwake;
    std::shared_ptr<SystemMetricsStore> metrics;
    // Puts files on the file shelf (the module with that face, found at the call); false when
    // there is none. Valid for the coordinator's life.
    std::function<bool(const QList<QUrl>&)> addToShelf;
    // Puts a notice into the notifications' history without a band of its own (the module
    // with that face, found at the call); false when there is none. Valid for the
    // coordinator's life.
    std::function<bool(const NotchNotification&)> recordNotification;
    // Whether the band is free for the event of the module with this id right now: no meeting
    // band, no other module's event ahead of it, the notch neither opened, hidden nor off.
    // Valid for the coordinator's life.
    std::function<bool(const QString& moduleID)> isBandFreeFor;
};

// Builds one module; null leaves it out.
using NotchModuleFactory = std::function<std::unique_ptr<NotchModule>(NotchModuleContext&)>;

// Something besides the modules that publishes into the activity centre (the charger watcher).
// The coordinator builds each once, starts it when it starts watching activities and stops it
// when the notch stops; a source that is destroyed publishes nothing more.
class NotchActivitySource {
public:
    virtual ~NotchActivitySource() = default;
    virtual void start(NotchActivityCenter& activities) = 0;
    virtual void stop() = 0;
};

// Builds one activity source; null leaves it out.
using NotchActivitySourceFactory =
    std::function<std::unique_ptr<NotchActivitySource>(NotchModuleContext&)>;

// Optional faces a module may implement besides NotchModule. The coordinator finds them with a
// cast, so a module that needs the application's callbacks or settings, or that takes files
// dropped on the notch, says so by deriving from the face.
class NotchModuleHooks {
public:
    virtual ~NotchModuleHooks() = default;
    // The application's callbacks, once, before start.
    virtual void connect(const NotchHost::Callbacks& callbacks) = 0;
    // The effective settings, on every pass.
    virtual void applySettings(const Settings& effective) = 0;
};

class NotchFileShelf {
public:
    virtual ~NotchFileShelf() = default;
    // Local files dropped on the notch, in drop order (possibly none).
    virtual void addFiles(const QList<QUrl>& files) = 0;
};

// The module that shows the application's own notices: the host's present() goes to it.
class NotchNotificationSink {
public:
    virtual ~NotchNotificationSink() = default;
    virtual void presentNotification(const NotchNotification& notification) = 0;
    // Into the history only: no band, the current notice stays.
    virtual void recordNotification(const NotchNotification& notification) = 0;
};

// A module that keeps the pomodoro day streak: the stored values, once, when the host connects.
class NotchStreakKeeper {
public:
    virtual ~NotchStreakKeeper() = default;
    virtual void restorePomodoroStreak(std::int64_t streak, std::optional<Date> lastDay) = 0;
};

// A module with deadlines on the wall clock: told when the machine woke or the clock or time
// zone changed, so that it looks at the clock again at once.
class NotchClockWatcher {
public:
    virtual ~NotchClockWatcher() = default;
    virtual void clockMayHaveJumped() = 0;
};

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

class NotchCoordinator final : public QObject, public NotchHost, public NotchModuleSwitches {
    Q_OBJECT
public:
    // The meeting band's window before a start, and the calm countdown's window.
    static constexpr TimeInterval hintThreshold = 300;
    static constexpr TimeInterval calmCountdownWindow = 43'200;
    static constexpr TimeInterval activityAgeLimit = 600;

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

    // The modules that are on until the user says otherwise.
    static const QSet<QString>& defaultEnabled();
    // What a module needs, shown beside its switch; none when nothing.
    static std::optional<QString> requirementNote(const QString& id);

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

    // MARK: NotchModuleSwitches
    [[nodiscard]] QList<ModuleDescriptor> moduleDescriptors() const override;
    [[nodiscard]] QList<std::pair<QString, bool>> moduleStates() const override;
    void setModuleEnabled(const QString& id, bool enabled) override;

    // MARK: parts
    [[nodiscard]] NotchController& controller() { return *m_controller; }
    [[nodiscard]] NotchModuleRegistry& registry() { return *m_registry; }
    [[nodiscard]] NotchActivityCenter& activities() { return *m_activities; }
    [[nodiscard]] MeetingControls& meetingControls() const { return *m_meetingControls; }
    [[nodiscard]] const std::vector<std::unique_ptr<NotchModule>>& modules() const {
        return m_modules;
    }
    // The first registered module that implements `Face`, or null.
    template <typename Face> [[nodiscard]] Face* moduleWith() const {
        for (const auto& module : m_modules) {
            if (auto* face = dynamic_cast<Face*>(module.get())) {
                return face;
            }
        }
        return nullptr;
    }
    // The surface view of the installed panel, or null.
    [[nodiscard]] NotchSurfaceView* surface() const {
        return m_surfaceWidget ? m_surface : nullptr;
    }
    [[nodiscard]] bool isStarted() const { return m_isStarted; }
    // Which watch loops run (events, meeting band, activities), for tests and diagnostics.
    [[nodiscard]] bool isWatchingEvents() const { return !m_eventWatch.empty(); }
    [[nodiscard]] bool isWatchingMeetingBand() const { return m_watchesMeetingBand; }
    [[nodiscard]] bool isWatchingActivities() const { return !m_activityWatch.empty(); }
    [[nodiscard]] bool isObservingSystemEvents() const {
        return !m_systemEvents->registrations().empty();
    }
    [[nodiscard]] const std::optional<MeetingBanner>& debugBanner() const { return m_debugBanner; }

    // MARK: arbitration (the loops' decisions, also run by hand in tests)
    // The meeting band for the model's state and capture; none without a model.
    [[nodiscard]] MeetingBanner meetingBand() const;
    // Whether the calm notch has something to show: a countdown within the calm window, or a
    // module glyph on either side.
    [[nodiscard]] bool hasCalmContent() const;
    void applyMeetingBanner();
    void applyActivityBand();
    void applyWinningEvent();

signals:
    // The panel was installed anew (or removed: surface() is null then).
    void surfaceChanged();

private:
    void install();
    void runDebugHooks();
    void handleSystemEvent(SystemEvent event);
    void watchForEvents();
    void watchForMeetingBanner();
    void watchForActivities();
    void applyCalmContent();
    [[nodiscard]] std::optional<QByteArray> variable(const char* name) const;
    static void disconnectAll(std::vector<QMetaObject::Connection>& connections);

    Environment m_environment;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::unique_ptr<NotchController> m_controller;
    std::unique_ptr<NotchModuleRegistry> m_registry;
    std::unique_ptr<NotchActivityCenter> m_activities;
    std::shared_ptr<MeetingControls> m_meetingControls;
    std::vector<std::unique_ptr<NotchModule>> m_modules;
    std::vector<std::unique_ptr<NotchActivitySource>> m_activitySources;
    std::unique_ptr<SystemEventObserver> m_systemEvents;
    std::optional<MeetingBanner> m_debugBanner;
    bool m_isEnabled = true;
    bool m_isStarted = false;
    bool m_watchesMeetingBand = false;
    std::vector<QMetaObject::Connection> m_eventWatch;
    std::vector<QMetaObject::Connection> m_bannerWatch;
    std::vector<QMetaObject::Connection> m_activityWatch;
    std::optional<NotchEvent> m_appliedEvent;
    QPointer<MeetingModel> m_model;
    QPointer<PresenceMonitor> m_presence;
    Callbacks m_callbacks;
    Calendar m_calendar;
    QPointer<QWidget> m_surfaceWidget;
    NotchSurfaceView* m_surface = nullptr;
    QList<NotchNotification> m_notifications;
};

// The notch faces the app coordinator reaches, all backed by `coordinator`: the host and the
// module switches are the coordinator itself, the meeting controls its own, and every other face
// the first module that implements it (a default where none does).
[[nodiscard]] NotchModules notchModules(std::shared_ptr<NotchCoordinator> coordinator);

} // namespace orvel
