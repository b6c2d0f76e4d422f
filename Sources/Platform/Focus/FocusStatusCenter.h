#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusMessage;

namespace orvel {

// The desktop's do-not-disturb state, which stands for Focus here. Reading it never waits: the
// desktop implementation keeps the last state the desktop announced, and may be read from any
// thread.
class FocusStatusCenter {
public:
    virtual ~FocusStatusCenter() = default;
    // True or false as the desktop says; nullopt when nothing answers.
    [[nodiscard]] virtual std::optional<bool> isFocused() const = 0;

    // The session's do-not-disturb state, created on first use on the interface thread.
    static FocusStatusCenter& system();
};

} // namespace orvel
