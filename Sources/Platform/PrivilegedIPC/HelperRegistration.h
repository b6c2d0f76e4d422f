#pragma once

#include <QString>

#include <expected>
#include <mutex>
#include <optional>

namespace orvel::ipc {

// Whether the helper's socket unit is installed and enabled on the system.
enum class HelperUnitState {
    enabled,  // installed and enabled: systemd listens for the helper
    disabled, // installed, not enabled
    missing,  // not installed (no unit file)
};

struct RegistrationError {
    enum class Kind {
        denied, // the administrator's authorisation was refused or dismissed
        failed, // anything else
    };
    Kind kind = Kind::failed;
    QString description;

    friend bool operator==(const RegistrationError&, const RegistrationError&) = default;
};

// Registers the privileged helper with the system's service manager. Calls block (the enabling
// one for as long as the administrator takes to authorise it): never make them on the interface
// thread.
class HelperRegistration {
public:
    virtual ~HelperRegistration() = default;

    [[nodiscard]] virtual std::expected<HelperUnitState, RegistrationError> state() = 0;
    // Enables and starts the socket unit, asking for the administrator's authorisation.
    virtual std::expected<void, RegistrationError> enableAndStart() = 0;
};

// The service manager as plain state, for tests.
class InProcessHelperRegistration final : public HelperRegistration {
public:
    std::expected<HelperUnitState, RegistrationError> state() override;
    std::expected<void, RegistrationError> enableAndStart() override;

    void setState(HelperUnitState state);
    // What enabling answers from now on; none: it succeeds and the unit ends up
    // `stateAfterEnabling`.
    void setEnableError(std::optional<RegistrationError> error);
    void setStateAfterEnabling(HelperUnitState state);
    [[nodiscard]] int enableCalls() const;

private:
    mutable std::mutex m_lock;
    HelperUnitState m_state = HelperUnitState::disabled;
    HelperUnitState m_stateAfterEnabling = HelperUnitState::enabled;
    std::optional<RegistrationError> m_enableError;
    int m_enableCalls = 0;
};

} // namespace orvel::ipc
