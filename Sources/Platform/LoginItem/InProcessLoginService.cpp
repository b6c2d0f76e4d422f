#include "Platform/LoginItem/InProcessLoginService.h"

namespace orvel {

std::expected<void, LoginServiceError> InProcessLoginService::registerApplication() {
    ++registerCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    currentStatus = statusAfterRegistering;
    return {};
}

std::expected<void, LoginServiceError> InProcessLoginService::unregisterApplication() {
    ++unregisterCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    currentStatus = LoginServiceStatus::notRegistered;
    return {};
}

std::expected<void, LoginServiceError> InProcessLoginService::openLoginItemsSettings() {
    ++settingsCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    return {};
}

} // namespace orvel
