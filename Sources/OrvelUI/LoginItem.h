#pragma once

#include <memory>

namespace orvel {

class LoginService;

// Starts the application at login by registering it as the session's login item. A namespace
// of static operations over one login service (the XDG autostart entry of this process unless
// a test replaces it).
class LoginItem final {
public:
    enum class State {
        enabled,
        disabled,
        requiresApproval,
        unavailable,
    };

    LoginItem() = delete;

    // Reads the service's status each time.
    [[nodiscard]] static State state();
    // Registers (true) or, only when enabled, unregisters (false); a failure is logged, never
    // thrown, and shows only in the state returned, which is read afterwards.
    static State setEnabled(bool enabled);
    // Opens the desktop's settings page for login items; where there is none, logs why.
    static void openSystemSettings();

    [[nodiscard]] static LoginService& service();
    // Replaces the service (tests); null restores the system's.
    static void setService(std::unique_ptr<LoginService> service);
};

} // namespace orvel
