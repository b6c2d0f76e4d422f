#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <expected>
#include <optional>

namespace orvel {

// The application's named actions: what the global shortcuts and the debug hooks do, offered by
// name so that the desktop, a shell (`gapplication action`, `gdbus`) or a test of the built
// program can run them. Interface thread only.
class ApplicationActions {
public:
    struct Description {
        // The D-Bus signature of the one parameter the action takes ("s", "as", "b"); empty
        // when it takes none.
        QString parameterType;
        // The action's state (a Boolean switch, a list), when it has one.
        std::optional<QVariant> state;
    };

    struct Failure {
        enum class Kind {
            // No action has that name.
            unknownAction,
            // The parameter is missing, of another type, or a value the action does not know.
            invalidParameter,
            // The action exists but cannot run in this application (its subsystem is absent).
            unavailable,
        };
        Kind kind = Kind::unknownAction;
        QString message;
    };

    virtual ~ApplicationActions() = default;
    // Every action's name, in a fixed order.
    [[nodiscard]] virtual QStringList actionNames() const = 0;
    [[nodiscard]] virtual std::optional<Description> describeAction(const QString& name) const = 0;
    // Runs the action; `parameter` holds a value of the action's parameter type (QString,
    // QStringList, bool), or nothing.
    virtual std::expected<void, Failure>
    activateAction(const QString& name, const std::optional<QVariant>& parameter) = 0;
};

} // namespace orvel
