#pragma once

// Seams for the subsystems the app coordinator wires but that are not built yet: the notch with
// its modules, keep-awake with its triggers, global shortcuts, meeting automation, the system
// status item, force delete, and the settings and onboarding windows. Each seam is what the
// coordinator calls of that subsystem; the "unbuilt" implementations do the least that keeps
// start-up, settings and shutdown in their order (they show nothing and start no loop). When a
// subsystem is built, its real type implements (or replaces) its seam here.

#include "OrvelBase/Date.h"
#include "OrvelCore/AutomationDefinitions.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/AwakeTrigger.h"
#include "OrvelCore/MetricRules.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelUI/Seams/ShortcutVocabulary.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

class CalendarStore;
class MeetingModel;
class PresenceMonitor;
class SettingsStore;
class SoftwareUpdating;
struct MeetingEvent;
struct Settings;

// One notification of the notch's notifications module.
struct NotchNotificationAction {
    QString id;
    QString title;
    bool isPrimary = false;
    friend bool operator==(const NotchNotificationAction&,
                           const NotchNotificationAction&) = default;
};

struct NotchNotification {
    QString id;
    QString title;
    std::optional<QString> detail;
    QList<NotchNotificationAction> actions;
    Date createdAt;
    friend bool operator==(const NotchNotification&, const NotchNotification&) = default;
};

// The notch coordinator with its modules (notch host, meeting control, keep-awake, timer,
// notifications, window, menu-bar, shelf, capture, dictation, clipboard, system monitor).
class NotchSeam {
public:
    // What the notch hands back to the application.
    struct Callbacks {
        // "Running late" on the meeting band.
        std::function<void(const MeetingEvent&)> onRunningLate;
        // A button of a notch notification: the notification's id and the action's id.
        std::function<void(const QString& id, const QString& action)> onNotificationAction;
        // The force-delete module, and the shelf's "send to force delete".
        std::function<void()> onOpenForceDelete;
        std::function<void(const QList<QUrl>&)> onSendToForceDelete;
        // A pomodoro round finished: the new streak and the day of the round.
        std::function<void(std::int64_t streak, Date day)> onStreakChanged;
        // The user picked other keep-awake options.
        std::function<void(const AwakeOptions&)> onAwakeOptionsChanged;
    };

    virtual ~NotchSeam() = default;

    // The meeting model and the shared presence monitor, the callbacks, and the timer's streak
    // as stored.
    virtual void connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                         std::int64_t streak, std::optional<Date> lastPomodoroDay) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Installs (true) or removes (false) the panel.
    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Hides the panel while the menu panel is open.
    virtual void setSuppressed(bool suppressed) = 0;
    virtual void present(const NotchNotification& notification) = 0;

    // The meeting controller's view of the microphone (none: unknown) and the sound output.
    [[nodiscard]] virtual std::optional<bool> isMicrophoneMuted() const = 0;
    [[nodiscard]] virtual bool isOutputAudible() const = 0;
    [[nodiscard]] virtual std::optional<QString> defaultBrowserBundleIdentifier() const = 0;
    // Whether the browser's front tab can be read by script.
    [[nodiscard]] virtual bool canScriptBrowser(const QString& bundleIdentifier) const = 0;
    // Reads the address of a browser's front tab. The read blocks on the browser, so it is
    // made to run on any thread and to keep nothing of the notch alive.
    [[nodiscard]] virtual std::function<std::optional<QUrl>(const QString& bundleIdentifier)>
    frontmostTabReader() const = 0;

    // The module settings assigned on every pass: the meeting controller's browser, the panel's
    // screens and hover handle, the clipboard's excluded applications, window snapping, the
    // capture folder, the dictation language, the system monitor's rules and pace, and the
    // keep-awake module's default options.
    virtual void applySettings(const Settings& effective) = 0;
    [[nodiscard]] virtual bool isMenuBarSeparatorEnabled() const = 0;
    virtual void setMenuBarSeparatorEnabled(bool enabled) = 0;
    virtual void collapseMenuBar() = 0;
    virtual void dumpMenuBarDiagnostics() = 0;

    [[nodiscard]] virtual QList<ModuleDescriptor> moduleDescriptors() const = 0;
    // The registered modules in registration order with their switch.
    [[nodiscard]] virtual QList<std::pair<QString, bool>> moduleStates() const = 0;
    virtual void setModuleEnabled(const QString& id, bool enabled) = 0;

    virtual void toggleAwake() = 0;
    // Reports its own success or failure.
    virtual bool placeWindow(WindowZone zone) = 0;
    // The system monitor's dashboard in the notch.
    virtual void openSystemMonitorDashboard() = 0;
};

// Keep-awake sessions and their triggers.
class KeepAwakeSeam {
public:
    virtual ~KeepAwakeSeam() = default;
    virtual void setTriggers(const QList<AwakeTrigger>& triggers) = 0;
    virtual void start() = 0;
    // Also ends a session a trigger started.
    virtual void stop() = 0;
};

// The global shortcuts.
class ShortcutSeam {
public:
    virtual ~ShortcutSeam() = default;
    // Stores the handler and installs the hot-key handler; presses call it from then on.
    virtual void start(std::function<void(ShortcutAction)> handler) = 0;
    // Registers the bindings (keyed by action raw value) and records why any was refused.
    virtual void apply(const QMap<QString, ShortcutBinding>& bindings) = 0;
    [[nodiscard]] virtual QHash<ShortcutAction, QString> failures() const = 0;
    // Unregisters every hot key and clears the failures.
    virtual void stop() = 0;
};

// Meeting automation rules.
class AutomationSeam {
public:
    virtual ~AutomationSeam() = default;
    virtual void setRules(const QList<AutomationRuleData>& rules) = 0;
    virtual void start() = 0;
    // Cancels the watch loop, then reverts the automation of a meeting in progress.
    virtual void stop() = 0;
};

// The optional metrics item in the tray.
class SystemStatusItemSeam {
public:
    virtual ~SystemStatusItemSeam() = default;
    virtual void setMetrics(const QList<MetricID>& metrics) = 0;
    virtual void install() = 0;
    virtual void remove() = 0;
    virtual void setOnOpenDashboard(std::function<void()> onOpenDashboard) = 0;
};

// The force-delete window.
class ForceDeleteSeam {
public:
    virtual ~ForceDeleteSeam() = default;
    virtual void present(const QList<QUrl>& items) = 0;
};

// What the settings window is built from.
struct SettingsWindowContent {
    SettingsStore* store = nullptr;
    CalendarStore* calendarStore = nullptr;
    std::function<void(std::function<void(bool granted)>)> onRequestCalendarAccess;
    QList<ModuleDescriptor> modules;
    // Raw value and display name of every shortcut action, in order.
    QList<std::pair<QString, QString>> shortcutActions;
    // Action raw value to the reason its binding was refused.
    QHash<QString, QString> shortcutFailures;
    SoftwareUpdating* updater = nullptr;
    // Run each time the window is shown.
    std::function<void()> onAppear;
};

// What the first-run window is built from.
struct OnboardingContent {
    SettingsStore* store = nullptr;
    CalendarStore* calendarStore = nullptr;
    std::function<void(std::function<void(bool granted)>)> onRequestCalendarAccess;
    std::function<void(std::function<void(bool granted)>)> onRequestNotifications;
    std::function<void()> onFinish;
};

// The settings window and the first-run onboarding.
class SettingsWindowSeam {
public:
    virtual ~SettingsWindowSeam() = default;
    virtual void showSettings(SettingsWindowContent content) = 0;
    virtual void showOnboarding(OnboardingContent content) = 0;
};

// One of each; an empty member stands for the unbuilt subsystem.
struct SubsystemSeams {
    std::unique_ptr<NotchSeam> notch;
    std::unique_ptr<KeepAwakeSeam> keepAwake;
    std::unique_ptr<ShortcutSeam> shortcuts;
    std::unique_ptr<AutomationSeam> automation;
    std::unique_ptr<SystemStatusItemSeam> systemStatusItem;
    std::unique_ptr<ForceDeleteSeam> forceDelete;
    std::unique_ptr<SettingsWindowSeam> settingsWindow;

    // Fills every empty member with its unbuilt implementation.
    void fillUnbuilt();
};

// The notch as long as none is built: it keeps its switches and shows nothing; the meeting
// controller knows no mute state and assumes the output audible; no browser can be scripted.
class UnbuiltNotch final : public NotchSeam {
public:
    void connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                 std::int64_t streak, std::optional<Date> lastPomodoroDay) override;
    void start() override;
    void stop() override {}
    [[nodiscard]] bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void setSuppressed(bool suppressed) override { m_suppressed = suppressed; }
    void present(const NotchNotification& notification) override;
    [[nodiscard]] std::optional<bool> isMicrophoneMuted() const override { return std::nullopt; }
    [[nodiscard]] bool isOutputAudible() const override { return true; }
    [[nodiscard]] std::optional<QString> defaultBrowserBundleIdentifier() const override {
        return std::nullopt;
    }
    [[nodiscard]] bool canScriptBrowser(const QString&) const override { return false; }
    [[nodiscard]] std::function<std::optional<QUrl>(const QString&)>
    frontmostTabReader() const override {
        return [](const QString&) { return std::optional<QUrl>(); };
    }
    void applySettings(const Settings&) override {}
    [[nodiscard]] bool isMenuBarSeparatorEnabled() const override { return m_separator; }
    void setMenuBarSeparatorEnabled(bool enabled) override { m_separator = enabled; }
    void collapseMenuBar() override {}
    void dumpMenuBarDiagnostics() override;
    [[nodiscard]] QList<ModuleDescriptor> moduleDescriptors() const override { return {}; }
    [[nodiscard]] QList<std::pair<QString, bool>> moduleStates() const override { return {}; }
    void setModuleEnabled(const QString&, bool) override {}
    void toggleAwake() override;
    bool placeWindow(WindowZone zone) override;
    void openSystemMonitorDashboard() override {}

    [[nodiscard]] bool isSuppressed() const { return m_suppressed; }
    // The notifications it was asked to show, newest last.
    [[nodiscard]] const QList<NotchNotification>& presented() const { return m_presented; }

private:
    bool m_enabled = true;
    bool m_suppressed = false;
    bool m_separator = false;
    QList<NotchNotification> m_presented;
};

} // namespace orvel
