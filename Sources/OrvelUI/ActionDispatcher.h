#pragma once

#include "OrvelUI/Actions/NamedAction.h"
#include "OrvelUI/ApplicationActions.h"
#include "SubsystemSeams/ShortcutVocabulary.h"

#include <QByteArray>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class StatusItemController;

// The application's named actions, gathered from the subsystems that contribute them (each its
// own list, Sources/OrvelUI/Actions/<Subsystem>Actions) and offered on the session bus. A global
// shortcut runs the action of its name; a debug hook is an action, and the environment variable
// that may name it runs it once at start through the same door. Interface thread only.
class ActionDispatcher final : public QObject, public ApplicationActions {
    Q_OBJECT

public:
    struct Environment {
        std::function<Date()> now;
        // The process environment's variables (the real environment when empty).
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // Where the debug lines go (standard error when empty).
        std::function<void(const QByteArray& line)> writeDebugLine;
        // Runs before an action is described or run, so that it finds what the start left for
        // after the first countdown already in place (nothing when empty).
        std::function<void()> beforeAction;
    };

    ActionDispatcher(Scheduler& scheduler, Environment environment, QObject* parent = nullptr);
    ~ActionDispatcher() override;

    // What the actions of every subsystem share; it lives as long as the dispatcher.
    [[nodiscard]] ActionContext& context() { return m_context; }
    // One subsystem's actions, listed after those added before.
    void addSource(ActionSource source);

    // The tray item, while there is one; the panel actions and the start variables of those
    // that ride on it need it.
    void setStatusItem(StatusItemController* statusItem);

    // One global shortcut: the action of its name.
    void perform(ShortcutAction action);

    // One action a start variable asks for: its action and the variable's text read as the
    // action's parameter, or why the text is not one the action takes.
    struct StartCall {
        QString variable;
        QString action;
        std::expected<std::optional<QVariant>, QString> parameter;
        // Seconds after start.
        TimeInterval delay = 0;
        // Runs only while there is a tray item.
        bool needsStatusItem = false;
    };
    // What the variables `read` answers ask for, in the order of the actions.
    [[nodiscard]] std::vector<StartCall>
    startCalls(const std::function<std::optional<QByteArray>(const char* name)>& read) const;
    // Reads the start variables once, at start, and runs what they ask for; a value the action
    // does not take, or a run the action refuses, is logged. Those that need the tray item run
    // only with one.
    void runStartVariables();

    // MARK: ApplicationActions
    [[nodiscard]] QStringList actionNames() const override;
    [[nodiscard]] std::optional<Description> describeAction(const QString& name) const override;
    std::expected<void, Failure> activateAction(const QString& name,
                                                const std::optional<QVariant>& parameter) override;

private:
    [[nodiscard]] ActionList actions() const;
    [[nodiscard]] std::optional<QByteArray> environmentVariable(const char* name) const;

    ActionContext m_context;
    std::function<std::optional<QByteArray>(const char* name)> m_environmentVariable;
    std::function<void()> m_beforeAction;
    std::vector<ActionSource> m_sources;
};

} // namespace orvel
