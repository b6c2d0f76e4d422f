#pragma once

// The vocabulary of the application's named actions as each subsystem contributes them: the
// action, the environment variable that may run it at start, and what the actions of every
// subsystem share. The dispatcher (OrvelUI/ActionDispatcher.h) only gathers them.

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelUI/ApplicationActions.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class StatusItemController;

using ActionResult = std::expected<void, ApplicationActions::Failure>;

// The action exists but cannot run in this application now (its subsystem is absent).
[[nodiscard]] std::unexpected<ApplicationActions::Failure>
actionUnavailable(const QString& message);

// How an environment variable runs an action once at start: its text, read as the action's
// parameter, goes through the same door as a call on the session bus.
struct StartVariable {
    // The text as the action's parameter (nothing for an action without one), or why the action
    // does not take it.
    using Reader =
        std::function<std::expected<std::optional<QVariant>, QString>(const QByteArray& text)>;

    const char* name = nullptr;
    Reader read;
    // Seconds after start.
    TimeInterval delay = 0;
    // Runs only while there is a tray item.
    bool needsStatusItem = false;

    // Any text: the variable's presence runs the action, which takes no parameter.
    [[nodiscard]] static Reader presence();
    // Exactly `word` runs the action, which takes no parameter; any other text is refused.
    [[nodiscard]] static Reader exactly(const char* word);
    // Paths separated by ":", empty pieces dropped, as a QStringList; exactly `noneWord` (when
    // given) for no paths.
    [[nodiscard]] static Reader paths(const char* noneWord = nullptr);
    // The text as a QString; exactly `emptyWord` (when given) for the empty string.
    [[nodiscard]] static Reader text(const char* emptyWord = nullptr);
    // True for exactly `word`, false for any other text.
    [[nodiscard]] static Reader flag(const char* word);
};

struct NamedAction {
    QString name;
    // The D-Bus signature of its one parameter ("s", "as", "b"); empty when it takes none.
    QString parameterType;
    // A switch, which also runs without its parameter and then toggles.
    bool parameterOptional = false;
    // Empty for an action without state.
    std::function<QVariant()> state;
    // Runs with the parameter already checked against its type (an invalid QVariant for none).
    std::function<ActionResult(const QVariant& parameter)> activate;
    // The debug hook's variable, for an action that may run at start.
    std::optional<StartVariable> startVariable;
};

using ActionList = std::vector<NamedAction>;
// One subsystem's actions, asked for at every lookup (a notch module's switch exists only once
// the notch has its modules).
using ActionSource = std::function<ActionList()>;

// What the actions of every subsystem share, owned by the dispatcher that gathers them: the
// clock, the waits they start (which end with the dispatcher at the latest), the tray item while
// there is one, and where debug lines go. Interface thread only, but for the line writer it
// hands out.
class ActionContext final {
public:
    ActionContext(Scheduler& scheduler, std::function<Date()> now,
                  std::function<void(const QByteArray& line)> writeDebugLine);
    ~ActionContext();
    ActionContext(const ActionContext&) = delete;
    ActionContext& operator=(const ActionContext&) = delete;

    [[nodiscard]] Date now() const { return m_now(); }
    // Runs `work` after `delay` seconds, unless the context has gone by then.
    void after(TimeInterval delay, std::function<void()> work);

    [[nodiscard]] StatusItemController* statusItem() const;
    void setStatusItem(StatusItemController* statusItem);

    // Writes one line (its UTF-8 bytes and a line feed, in one write) where the debug lines go,
    // standard error by default. The writer may be called from any thread.
    [[nodiscard]] std::function<void(const QString& line)> debugLineWriter() const;

private:
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    std::function<void(const QByteArray& line)> m_writeDebugLine;
    QPointer<StatusItemController> m_statusItem;
    std::vector<TaskHandle> m_waits;
};

} // namespace orvel
