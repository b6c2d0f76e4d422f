/*
 * A login service held in plain fields: each call bumps its counter first, so failed calls count
 * too, then returns the preset failure or, when registering and unregistering, the unreachable
 * error, and only then changes the status.
 */
#include "Platform/LoginItem/InProcessLoginService.h"

namespace orvel {

namespace {

// As on a desktop where the service cannot be addressed: nothing can be registered or removed.
std::optional<LoginServiceError> unreachable(LoginServiceStatus status) {
    if (status != LoginServiceStatus::notFound) {
        return std::nullopt;
    }
    return LoginServiceError{QStringLiteral("no login item service here")};
}

} // namespace

std::expected<void, LoginServiceError> InProcessLoginService::registerApplication() {
    ++registerCalls;
    // The preset failure wins over the unreachable error and is not cleared here, so later calls
    // fail as well until it is reset.
    if (failure) {
        return std::unexpected(*failure);
    }
    if (auto error = unreachable(currentStatus)) {
        return std::unexpected(*error);
    }
    currentStatus = statusAfterRegistering;
    return {};
}

std::expected<void, LoginServiceError> InProcessLoginService::unregisterApplication() {
    ++unregisterCalls;
    if (failure) {
        return std::unexpected(*failure);
    }
    if (auto error = unreachable(currentStatus)) {
        return std::unexpected(*error);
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
