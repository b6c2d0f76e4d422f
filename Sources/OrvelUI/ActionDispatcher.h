#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelUI/ApplicationActions.h"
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
class AwakeController;
class CalendarStore;
class ForceDeleteSeam;
class MeetingControllerControls;
class MeetingModel;
class SettingsStore;
class StatusItemController;
struct NotchModules;

// Does what the user or a debug variable asks for outside the settings: the global shortcut
// actions, the debug hooks, the debug overlay, the browser-tab diagnostic and the quick meeting.
// Each shortcut action, debug hook and notch module switch is also a named action (see
// actionNames()), which the application offers on the session bus; the ORVEL_DEBUG_* variables
// read at start run the same actions. Interface thread only.
class ActionDispatcher final : public QObject, public ApplicationActions {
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
        // The browser-tab diagnostic's browser and tab reader.
        MeetingControllerControls& meetingControls;
        // The one keep-awake session, whose state the keep-awake action reports; may be null.
        std::shared_ptr<AwakeController> keepAwake;
    };

    struct Environment {
        std::function<Date()> now;
        // What the takeover says about the microphone, the output and the camera.
        std::function<OverlayReadiness()> readiness;
        // The process environment's debug variables (the real environment when empty).
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // Where the debug lines go (standard error when empty).
        std::function<void(const QByteArray& line)> writeDebugLine;
        // Shows the settings window; the action is unavailable when empty.
        std::function<void()> openSettings;
    };

    ActionDispatcher(Targets targets, Scheduler& scheduler, Environment environment,
                     QObject* parent = nullptr);
    ~ActionDispatcher() override;

    // The meeting item in the tray, while there is one; the panel actions need it.
    void setStatusItem(StatusItemController* statusItem);

    // One global shortcut action.
    void perform(ShortcutAction action);
    // The one reading of the ORVEL_DEBUG_* hook variables, at start: each set variable runs its
    // action (force delete, the debug overlay, the menu-bar separator, the browser-tab
    // diagnostic, the panel, the file shelf, the monitor's demo figures, the notch's band or
    // tab). Those that need the tray item run only with one. Their waits live as long as the
    // dispatcher.
    void runDebugHooks();

    // One action the ORVEL_DEBUG_* variables ask for at start.
    struct DebugHookCall {
        QString action;
        std::optional<QVariant> parameter;
        // Seconds after start.
        TimeInterval delay = 0;
        // Runs only while there is a tray item.
        bool needsStatusItem = false;
    };
    // What the variables that `read` answers ask for, in the order it runs.
    [[nodiscard]] static std::vector<DebugHookCall>
    debugHookCalls(const std::function<std::optional<QByteArray>(const char* name)>& read);

    // MARK: ApplicationActions
    [[nodiscard]] QStringList actionNames() const override;
    [[nodiscard]] std::optional<Description> describeAction(const QString& name) const override;
    std::expected<void, Failure> activateAction(const QString& name,
                                                const std::optional<QVariant>& parameter) override;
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
    struct NamedAction;
    [[nodiscard]] std::vector<NamedAction> namedActions() const;
    void runMenuBarHook(bool collapses);
    void runTabDiagnostic(std::optional<QString> bundleIdentifier);
    void openPanel();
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
