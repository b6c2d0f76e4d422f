/*
 * Gathers named actions from the added sources, then describes or runs the one whose name is asked
 * for. Shortcuts, outside callers and start variables all end in activateAction, which checks the
 * parameter before the action sees it. The list is built anew from the sources at each lookup, in
 * the order they were added, so the first action of a given name wins. Sources and the tray item
 * have to be set before runStartVariables, which works from what is there at that moment. Delayed
 * runs are held by the context, a member, and so cannot outlast the dispatcher.
 */
#include "OrvelUI/ActionDispatcher.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"

namespace orvel {

namespace {

// The value type each parameter signature is handed over as.
bool holdsType(const QVariant& value, const QString& parameterType) {
    // The stored type has to match exactly and nothing is converted: a QString "true" is refused
    // for "b", although QVariant could turn it into a bool.
    if (parameterType == QStringLiteral("s")) {
        return value.metaType() == QMetaType::fromType<QString>();
    }
    if (parameterType == QStringLiteral("as")) {
        return value.metaType() == QMetaType::fromType<QStringList>();
    }
    if (parameterType == QStringLiteral("b")) {
        return value.metaType() == QMetaType::fromType<bool>();
    }
    // A signature without a branch above refuses every value, so a new parameter type has to be
    // added here as well.
    return false;
}

} // namespace

// Each initializer moves a different member out of `environment`, so none of them reads what
// another has already emptied.
ActionDispatcher::ActionDispatcher(Scheduler& scheduler, Environment environment, QObject* parent)
    : QObject(parent)
    , m_context(scheduler, std::move(environment.now), std::move(environment.writeDebugLine))
    , m_environmentVariable(std::move(environment.environmentVariable))
    , m_beforeAction(std::move(environment.beforeAction)) {
    assertInterfaceThread();
}

ActionDispatcher::~ActionDispatcher() = default;

// The source is only stored here and first called at the next lookup. Whatever it captures by
// reference has to stay alive as long as lookups can happen.
void ActionDispatcher::addSource(ActionSource source) {
    assertInterfaceThread();
    m_sources.push_back(std::move(source));
}

void ActionDispatcher::setStatusItem(StatusItemController* statusItem) {
    assertInterfaceThread();
    m_context.setStatusItem(statusItem);
}

// The raw value of the enum case has to equal an action's name, or the lookup ends in
// unknownAction. No parameter is passed, so a switch toggles and an action that requires a value
// is refused.
void ActionDispatcher::perform(ShortcutAction action) {
    assertInterfaceThread();
    // A key press has no caller to answer: a refusal (no tray item, no window placed) ends here.
    (void)activateAction(QString::fromLatin1(EnumCases<ShortcutAction>::raw(action)), std::nullopt);
}

ActionList ActionDispatcher::actions() const {
    ActionList all;
    for (const ActionSource& source : m_sources) {
        // The list a source returns is a temporary that lives until the loop ends, so its actions
        // can be moved out instead of copied.
        for (NamedAction& action : source()) {
            all.push_back(std::move(action));
        }
    }
    return all;
}

std::optional<QByteArray> ActionDispatcher::environmentVariable(const char* name) const {
    if (m_environmentVariable) {
        return m_environmentVariable(name);
    }
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. Asking
    // first keeps the two apart, since a variable that is set but empty still asks for its action.
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

// MARK: ApplicationActions

QStringList ActionDispatcher::actionNames() const {
    assertInterfaceThread();
    QStringList names;
    for (const NamedAction& action : actions()) {
        names.append(action.name);
    }
    return names;
}

std::optional<ApplicationActions::Description>
ActionDispatcher::describeAction(const QString& name) const {
    assertInterfaceThread();
    // This comes before actions(), because the sources build their lists from the state this
    // callback may still change.
    if (m_beforeAction) {
        m_beforeAction();
    }
    for (const NamedAction& action : actions()) {
        if (action.name == name) {
            return Description{action.parameterType, action.state
                                                         ? std::optional<QVariant>(action.state())
                                                         : std::nullopt};
        }
    }
    return std::nullopt;
}

std::expected<void, ApplicationActions::Failure>
ActionDispatcher::activateAction(const QString& name, const std::optional<QVariant>& parameter) {
    assertInterfaceThread();
    if (m_beforeAction) {
        m_beforeAction();
    }
    for (const NamedAction& action : actions()) {
        if (action.name != name) {
            continue;
        }
        // A switch may be toggled without its value; every other parameter is required.
        const bool toggles = !parameter && action.parameterOptional;
        // The first test is true when a value comes without a declared type or a type without a
        // value. For "as", no value gives false != true and is refused; a QString gives true !=
        // true, passes that test and then fails holdsType. A switch called without a value skips
        // both tests, but one called with a value is checked like any other action.
        if (!toggles && (parameter.has_value() != !action.parameterType.isEmpty() ||
                         (parameter && !holdsType(*parameter, action.parameterType)))) {
            return std::unexpected(Failure{Failure::Kind::invalidParameter,
                                           action.parameterType.isEmpty()
                                               ? QStringLiteral("%1 takes no parameter").arg(name)
                                               : QStringLiteral("%1 takes one parameter of type %2")
                                                     .arg(name, action.parameterType)});
        }
        // A missing parameter arrives as an invalid QVariant, which is how a switch tells "toggle"
        // from an explicit false.
        return action.activate(parameter.value_or(QVariant()));
    }
    return std::unexpected(
        Failure{Failure::Kind::unknownAction, QStringLiteral("no action named %1").arg(name)});
}

// MARK: start variables

std::vector<ActionDispatcher::StartCall> ActionDispatcher::startCalls(
    const std::function<std::optional<QByteArray>(const char* name)>& read) const {
    // Only reads and parses; nothing runs here. A text the reader refuses stays in the result as
    // an error, so that the caller can report it.
    std::vector<StartCall> calls;
    for (const NamedAction& action : actions()) {
        if (!action.startVariable) {
            continue;
        }
        const StartVariable& variable = *action.startVariable;
        // Only an unset variable is passed over. An empty text still reaches the reader, which may
        // accept it (an empty path list) or refuse it (a required word).
        if (const std::optional<QByteArray> text = read(variable.name)) {
            calls.push_back({QString::fromLatin1(variable.name), action.name, variable.read(*text),
                             variable.delay, variable.needsStatusItem});
        }
    }
    return calls;
}

// The whole list of calls is made before the first one runs, so an action that changes what the
// sources offer does not change which calls follow. The tray item is looked up during this loop,
// before any delay.
void ActionDispatcher::runStartVariables() {
    assertInterfaceThread();
    for (const StartCall& call :
         startCalls([this](const char* name) { return environmentVariable(name); })) {
        // Tests the outer expected, that is, whether the text was accepted. An accepted text may
        // still hold an empty optional, which means the action runs without a parameter.
        if (!call.parameter) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("hata ayıklama kancası %1 (%2): %3")
                       .arg(call.variable, call.action, call.parameter.error());
            continue;
        }
        // Those that ride on the tray item do not run without one.
        if (call.needsStatusItem && m_context.statusItem() == nullptr) {
            continue;
        }
        // `call` is copied because the list it belongs to is gone by the time a delayed run
        // starts.
        auto run = [this, call] {
            if (const auto ran = activateAction(call.action, *call.parameter); !ran) {
                qCWarning(lcApp).noquote()
                    << QStringLiteral("hata ayıklama kancası %1 (%2): %3")
                           .arg(call.variable, call.action, ran.error().message);
            }
        };
        // The waits end with the dispatcher, whose context holds them.
        if (call.delay > 0) {
            m_context.after(call.delay, std::move(run));
        } else {
            // Without a delay the action runs inside the loop, before the next variable's call is
            // handled.
            run();
        }
    }
}

} // namespace orvel
