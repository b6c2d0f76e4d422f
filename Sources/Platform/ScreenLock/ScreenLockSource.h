#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusMessage;

namespace orvel {

// Ends an observation when destroyed.
class ScreenLockObservation {
public:
    virtual ~ScreenLockObservation() = default;
};

// Whether the session's screen is locked: asked once, or followed as it changes. Lives on the
// interface thread; answers and changes arrive there.
class ScreenLockSource {
public:
    virtual ~ScreenLockSource() = default;
    // The state now; nullopt when nothing answers.
    virtual void queryLocked(std::function<void(std::optional<bool>)> completion) = 0;
    // Calls `onChange` with the new state at every lock and unlock until the observation ends.
    [[nodiscard]] virtual std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) = 0;

    // The session's screen lock, created on first use on the interface thread.
    static ScreenLockSource& system();
};

// Observers and their removal, shared by the implementations.
class ScreenLockObservers {
public:
    ScreenLockObservers();
    [[nodiscard]] std::unique_ptr<ScreenLockObservation> add(std::function<void(bool)> onChange);
    void notify(bool locked) const;
    [[nodiscard]] std::size_t count() const;

private:
    struct Shared;
    class Observation;
    std::shared_ptr<Shared> m_shared;
};

} // namespace orvel
