#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/MeetingEvent.h"
#include "OverlayKit/OverlayContent.h"
#include "SubsystemSeams/ShortcutVocabulary.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class AlertCoordinator;
class CalendarStore;
class ForceDeleteSeam;
class MeetingModel;
class SettingsStore;
class StatusItemController;
struct NotchModules;

// Does what the user or a debug variable asks for outside the settings: the global shortcut
// actions, the debug hooks that ride on the status item, the debug overlay, the browser-tab
// diagnostic and the quick meeting. Interface thread only.
class ActionDispatcher final : public QObject {
    Q_OBJECT

public:
    // What the actions act on; every one outlives the dispatcher.
    struct Targets {
        SettingsStore& settings;
        CalendarStore& calendarStore;
        MeetingModel& model;
        AlertCoordinator& alerts;
        const NotchModules& notch;
        ForceDeleteSeam& forceDelete;
    };

    struct Environment {
        std::function<Date()> now;
        // What the takeover says about the microphone, the output and the camera.
        std::function<OverlayReadiness()> readiness;
        // The process environment's debug variables (the real environment when empty).
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // Where the debug lines go (standard error when empty).
        std::function<void(const QByteArray& line)> writeDebugLine;
    };

    ActionDispatcher(Targets targets, Scheduler& scheduler, Environment environment,
                     QObject* parent = nullptr);
    ~ActionDispatcher() override;

    // The meeting item in the tray, while there is one; the panel actions need it.
    void setStatusItem(StatusItemController* statusItem);

    // One global shortcut action.
    void perform(ShortcutAction action);
    // The hooks the ORVEL_DEBUG_* variables ask for: force delete, the debug overlay, the
    // menu-bar separator, the browser-tab diagnostic and the panel. Their waits live as long as
    // the dispatcher.
    void runDebugHooks();
    // The takeover of the next meeting (or a sample meeting) that any button only closes.
    void showDebugOverlay();
    // Creates a meeting from now on in the default calendar, refreshes and recomputes; answers
    // the new event's id or why it could not be written.
    void
    createQuickMeeting(const QString& title, int minutes,
                       std::function<void(std::expected<QString, CalendarWriteError>)> completion);

    // The meeting the debug overlay shows when the calendar has none ("orvel.debug", starting
    // 90 s after `now`, with one meeting link in its notes).
    [[nodiscard]] static MeetingEvent debugSampleEvent(Date now);

private:
    void runForceDeleteHook(const QByteArray& value);
    void runMenuBarHook(const QByteArray& value);
    void runTabDiagnostic(std::optional<QString> bundleIdentifier);
    void runPanelHook();
    [[nodiscard]] std::optional<QByteArray> environmentVariable(const char* name) const;

    Targets m_targets;
    Scheduler& m_scheduler;
    Environment m_environment;
    QPointer<StatusItemController> m_statusItem;
    // The debug hooks' waits, and the debug overlay's wait for a first meeting.
    std::vector<TaskHandle> m_debugTasks;
    std::shared_ptr<std::function<void(int)>> m_debugOverlayRound;
};

} // namespace orvel
