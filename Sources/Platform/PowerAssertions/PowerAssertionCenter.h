#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// The assertion types the keep-awake sessions ask for, by their stored names.
namespace powerassertiontype {
inline const QString preventUserIdleSystemSleep = QStringLiteral("PreventUserIdleSystemSleep");
inline const QString preventUserIdleDisplaySleep = QStringLiteral("PreventUserIdleDisplaySleep");
inline const QString preventSystemSleep = QStringLiteral("PreventSystemSleep");
inline const QString preventDiskIdle = QStringLiteral("PreventDiskIdle");
} // namespace powerassertiontype

using PowerAssertionID = std::uint32_t;

// What the system made of an assertion: asked and not answered yet, held, refused, or waiting
// for the service that holds it (none on the bus yet; asked again when it appears).
enum class PowerAssertionState { pending, held, refused, waiting };

// Holds off some kind of sleep while an assertion lives. Interface thread only; neither call
// blocks on the system.
class PowerAssertionCenter {
public:
    virtual ~PowerAssertionCenter() = default;

    // Creates an assertion of `type` (one of powerassertiontype) listed under `name`; none when
    // the system refuses it or has nothing that holds off that kind of sleep.
    [[nodiscard]] virtual std::optional<PowerAssertionID> create(const QString& type,
                                                                 const QString& name) = 0;
    // Gives the assertion back. An id that is not held is ignored.
    virtual void release(PowerAssertionID id) = 0;
    // What the system made of a created assertion; centres that answer at once hold it.
    [[nodiscard]] virtual PowerAssertionState state(PowerAssertionID) const {
        return PowerAssertionState::held;
    }
    // Calls `onChange` after every change of the assertion's state, until it is released (a
    // later call replaces the earlier function).
    virtual void watch(PowerAssertionID, std::function<void()>) {}
    // Which of the services that hold assertions are there now, asked without blocking:
    // `answer` runs once, on the interface thread, with whether the system's sleep (logind) and
    // the screen's (the display's inhibitor) can be held off. Centres that answer at once hold
    // both.
    virtual void findServices(std::function<void(bool logind, bool displayInhibitor)> answer) {
        answer(true, true);
    }

    // The desktop's: logind's inhibitors on the system bus and the screen saver's (on GNOME the
    // session manager's) inhibitions on the session bus.
    static PowerAssertionCenter& shared();
};

} // namespace orvel
