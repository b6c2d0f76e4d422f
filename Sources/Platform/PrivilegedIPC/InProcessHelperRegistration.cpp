/*
 * Keeps the unit's state in memory behind one mutex, which each method takes, so a test may change
 * the answers while another thread asks. Enabling either returns the configured error or moves the
 * state to the configured outcome.
 */
#include "Platform/PrivilegedIPC/HelperRegistration.h"

namespace orvel::ipc {

std::expected<HelperUnitState, RegistrationError> InProcessHelperRegistration::state() {
    const std::lock_guard guard(m_lock);
    return m_state;
}

std::expected<void, RegistrationError> InProcessHelperRegistration::enableAndStart() {
    const std::lock_guard guard(m_lock);
    // Counted before the error is looked at, so refused attempts show up in enableCalls too.
    ++m_enableCalls;
    // The error is copied, not consumed: it answers each later call until it is replaced, and the
    // state stays as it was.
    if (m_enableError) {
        return std::unexpected(*m_enableError);
    }
    m_state = m_stateAfterEnabling;
    return {};
}

void InProcessHelperRegistration::setState(HelperUnitState state) {
    const std::lock_guard guard(m_lock);
    m_state = state;
}

void InProcessHelperRegistration::setEnableError(std::optional<RegistrationError> error) {
    const std::lock_guard guard(m_lock);
    m_enableError = std::move(error);
}

void InProcessHelperRegistration::setStateAfterEnabling(HelperUnitState state) {
    const std::lock_guard guard(m_lock);
    m_stateAfterEnabling = state;
}

int InProcessHelperRegistration::enableCalls() const {
    const std::lock_guard guard(m_lock);
    return m_enableCalls;
}

} // namespace orvel::ipc
