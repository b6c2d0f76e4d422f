#pragma once

// The notch as the app coordinator reaches it: the host (the panel with its notifications), its
// module switches, its debug hooks, and the hooks of its modules that the application calls
// itself. A face has a default named for what it does, which stands in for a notch that is not
// there: it keeps its switches, shows nothing and starts no loop. A module hook no module
// declared is empty, and the application does without it.

#include "NotchKit/NotchModuleRegistration.h"
#include "NotchKit/NotchNotification.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/ModuleDescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

class MeetingModel;
class PresenceMonitor;
struct MeetingEvent;
struct Settings;

// The notch panel: its lifecycle, its switches and its notifications. It hands the module
// settings on to its modules.
class NotchHost {
public:
    // What the notch hands back to the application.
    using Callbacks = NotchHostCallbacks;

    virtual ~NotchHost() = default;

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
    // A notice of the application that the desktop showed, outside the notch: the modules that
    // keep the application's notices hear of it.
    virtual void noticePosted(const NotchNotification& notification) = 0;
    // The module settings assigned on every pass: the panel's screens and hover handle, the
    // clipboard's excluded applications, window snapping, the capture folder, the dictation
    // language, the system monitor's rules and pace, and the keep-awake module's default
    // options.
    virtual void applySettings(const Settings& effective) = 0;
};

// The notch's modules as the settings window lists them and their switches.
class NotchModuleSwitches {
public:
    virtual ~NotchModuleSwitches() = default;
    [[nodiscard]] virtual QList<ModuleDescriptor> moduleDescriptors() const = 0;
    // The registered modules in registration order with their switch.
    [[nodiscard]] virtual QList<std::pair<QString, bool>> moduleStates() const = 0;
    virtual void setModuleEnabled(const QString& id, bool enabled) = 0;
};

// The notch's debug hooks, which the application's named actions run.
class NotchDebugHooks {
public:
    enum class Hook {
        // Local files (a QStringList of paths) onto the file shelf.
        shelf,
        // The monitor's fixed demo figures into the shared metrics store (no value).
        systemDemo,
        // A sample meeting in the hint band ("hint") or the live band ("live"), a tab by its raw
        // value, or a focused module ("focus:<id>").
        notch,
    };
    struct Refusal {
        enum class Kind {
            // The value is not one the hook knows.
            invalidParameter,
            // What the hook acts on is not in this notch.
            unavailable,
        };
        Kind kind = Kind::unavailable;
        QString message;
    };

    virtual ~NotchDebugHooks() = default;
    // Checks the value and runs the hook, at once once the notch runs, otherwise when it starts.
    virtual std::expected<void, Refusal> runDebugHook(Hook hook, const QVariant& value) = 0;
    // What the notch shows now, one "key:value" a line ("state:expanded", "tab:tools",
    // "band:<module id>", ...), for a test or a person outside the process; the "notch" hook's
    // state. Empty without a notch on screen.
    [[nodiscard]] virtual QStringList describeNotch() const { return {}; }
};

// The notch as its factory hands it to the coordinator. One object may stand behind several
// faces (a host that is also the module registry), hence shared ownership. An empty face is one
// this notch does not have: `fillAbsent` puts the face's default in its place.
struct NotchModules {
    std::shared_ptr<NotchHost> host;
    std::shared_ptr<NotchModuleSwitches> registry;
    std::shared_ptr<NotchDebugHooks> debugHooks;
    // The modules' hooks the application calls itself, each the one of the first module that
    // declared it and empty where none did: `toggleAwake` (the keep-awake hot key),
    // `placeWindow` (the window shortcuts), `openSystemMonitorDashboard` (the metrics tray item)
    // and `menuBar` (the separator's switch and its debug action). The notch calls the others
    // itself. They reach into modules the host owns: keep them together with it.
    NotchModuleHooks hooks;

    void fillAbsent();
};

// No notch panel: it keeps its switches, shows nothing and only records the notifications it
// was asked to present.
class NoNotch final : public NotchHost {
public:
    void connect(MeetingModel& model, PresenceMonitor& presence, Callbacks callbacks,
                 std::int64_t streak, std::optional<Date> lastPomodoroDay) override;
    void start() override;
    void stop() override {}
    [[nodiscard]] bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void setSuppressed(bool suppressed) override { m_suppressed = suppressed; }
    void present(const NotchNotification& notification) override;
    void noticePosted(const NotchNotification&) override {}
    void applySettings(const Settings&) override {}

    [[nodiscard]] bool isSuppressed() const { return m_suppressed; }
    // The notifications it was asked to show, newest last.
    [[nodiscard]] const QList<NotchNotification>& presented() const { return m_presented; }

private:
    bool m_enabled = true;
    bool m_suppressed = false;
    QList<NotchNotification> m_presented;
};

// No notch modules to list or switch.
class NoNotchModuleSwitches final : public NotchModuleSwitches {
public:
    [[nodiscard]] QList<ModuleDescriptor> moduleDescriptors() const override { return {}; }
    [[nodiscard]] QList<std::pair<QString, bool>> moduleStates() const override { return {}; }
    void setModuleEnabled(const QString&, bool) override {}
};

// No notch to run a debug hook in.
class NoNotchDebugHooks final : public NotchDebugHooks {
public:
    std::expected<void, Refusal> runDebugHook(Hook, const QVariant&) override {
        return std::unexpected(Refusal{Refusal::Kind::unavailable, QStringLiteral("no notch")});
    }
};

} // namespace orvel
