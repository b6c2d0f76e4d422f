#pragma once

// How a notch module joins the notch: its factory is given the notch's own objects and answers
// one registration, which carries the module, how the settings window lists it, and the few
// extra things it takes part in. The notch wires exactly what a registration declares; an
// empty hook is something the module does not do.

#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchNotification.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/WindowZone.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class AwakeController;
class NotchActivityCenter;
class NotchController;
class SystemMetricsStore;
struct MeetingEvent;
struct Settings;

// A notice of the application on the desktop, beside the notch. A second notice with the same
// identifier takes the place of the first.
struct DesktopNotice {
    QString identifier;
    QString title;
    // Empty for a title-only notice.
    QString body;

    friend bool operator==(const DesktopNotice&, const DesktopNotice&) = default;
};

// What the notch hands back to the application.
struct NotchHostCallbacks {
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
    // Shows a notice on the desktop. `onAnswered` runs once when the user answers the notice
    // there (clicks it or closes it), never after it was withdrawn or replaced.
    std::function<void(const DesktopNotice&, std::function<void()> onAnswered)> postNotice;
    // Takes the notice with this identifier off the desktop (also while it waits to be shown).
    std::function<void(const QString& identifier)> withdrawNotice;
};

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
    // Puts files on the file shelf (the module that takes dropped files, found at the call);
    // false when there is none. Valid for the notch's life.
    std::function<bool(const QList<QUrl>&)> addToShelf;
    // Puts a notice into the notifications' history without a band of its own (the module that
    // records notices, found at the call); false when there is none. Valid for the notch's life.
    std::function<bool(const NotchNotification&)> recordNotification;
    // Whether the band is free for the event of the module with this id right now: no meeting
    // band, no other module's event ahead of it, the notch neither opened, hidden nor off.
    // Valid for the notch's life.
    std::function<bool(const QString& moduleID)> isBandFreeFor;
};

// The menu-bar separator behind the application's switch and its debug hook. A module that
// declares the separator declares all four.
struct NotchMenuBarHooks {
    std::function<bool()> isSeparatorEnabled;
    std::function<void(bool enabled)> setSeparatorEnabled;
    std::function<void()> collapse;
    std::function<void()> dumpDiagnostics;
};

// What a module takes part in besides the module contract, each capability named once, here: an
// empty hook is one the module does not have. Each hook is called on the interface thread while
// the module lives. The notch calls the hooks up to `noticePosted`; the application calls the
// rest itself, each the one of the first module that declared it.
struct NotchModuleHooks {
    // The application's callbacks, once, before start.
    std::function<void(const NotchHostCallbacks&)> connect;
    // The effective settings, on every pass.
    std::function<void(const Settings&)> applySettings;
    // The pomodoro day streak as stored, once, when the host connects.
    std::function<void(std::int64_t streak, std::optional<Date> lastDay)> restorePomodoroStreak;
    // The machine woke or the clock or time zone changed: look at the clock again at once.
    std::function<void()> clockMayHaveJumped;
    // Local files dropped on the notch, in drop order (possibly none).
    std::function<void(const QList<QUrl>&)> addFiles;
    // The application's own notices: shown with a band, or only kept in the history.
    std::function<void(const NotchNotification&)> presentNotification;
    std::function<void(const NotchNotification&)> recordNotification;
    // A notice of the application was shown on the desktop, outside the notch. Every module
    // that declares it hears of each one.
    std::function<void(const NotchNotification&)> noticePosted;
    // The keep-awake hot key.
    std::function<void()> toggleAwake;
    // The window shortcuts: moves the front window into a zone; reports its own success.
    std::function<bool(WindowZone)> placeWindow;
    // Opens the system monitor's dashboard in the notch.
    std::function<void()> openSystemMonitorDashboard;
    // The menu-bar separator's switch, from the settings, and its debug action.
    std::optional<NotchMenuBarHooks> menuBar;
};

// One module as the notch registers it.
struct NotchModuleRegistration {
    // How the settings window lists the module: its id and name, on by default when it starts
    // switched on, and what it needs, if anything.
    ModuleDescriptor descriptor;
    NotchModuleHooks hooks;
    // What the module uses by reference without owning it; released only after the module.
    std::vector<std::shared_ptr<void>> keptAlive;
    std::unique_ptr<NotchModule> module;
};

// A registration of a freshly built module, described by the module itself (its id, its name,
// and on by default exactly when it is switched on as built) and by what it needs, if anything.
[[nodiscard]] NotchModuleRegistration
registration(std::unique_ptr<NotchModule> module,
             std::optional<QString> requirement = std::nullopt);

// Builds one module; none leaves it out.
using NotchModuleFactory =
    std::function<std::optional<NotchModuleRegistration>(NotchModuleContext&)>;

// Something besides the modules that publishes into the activity centre (the charger, the
// downloads). The notch builds each once, starts it when it starts watching activities and stops
// it when the notch stops; a source that is destroyed publishes nothing more.
class NotchActivitySource {
public:
    virtual ~NotchActivitySource() = default;
    virtual void start(NotchActivityCenter& activities) = 0;
    virtual void stop() = 0;
};

// Builds one activity source; null leaves it out.
using NotchActivitySourceFactory =
    std::function<std::unique_ptr<NotchActivitySource>(NotchModuleContext&)>;

} // namespace orvel
