/*
 * A login service held in memory: each call is counted, then fails with the preset error if there
 * is one, and otherwise registering and unregistering set the status.
 */
#include "Platform/LoginItem/LoginService.h"

namespace orvel {

std::expected<void, LoginServiceError> InMemoryLoginService::registerApplication() {
    ++registerCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    currentStatus = statusAfterRegistering;
    return {};
}

std::expected<void, LoginServiceError> InMemoryLoginService::unregisterApplication() {
    ++unregisterCalls;
    // Returning here keeps the status unchanged, though the call has been counted.
    if (failure) {
        return std::unexpected(*failure);
    }
    currentStatus = LoginServiceStatus::notRegistered;
    return {};
}

std::expected<void, LoginServiceError> InMemoryLoginService::openLoginItemsSettings() {
    ++settingsCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    return {};
}

} // namespace orvel
