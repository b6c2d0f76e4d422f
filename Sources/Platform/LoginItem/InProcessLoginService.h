#pragma once

#include "Platform/LoginItem/LoginService.h"

#include <QString>
#include <expected>
#include <optional>

namespace orvel {

// A service kept in memory, for tests: its status and failures are set by the test, and every
// call is counted. While the status is notFound, registering and unregistering fail, as they do
// where the real service cannot be addressed.
class InProcessLoginService final : public LoginService {
public:
    LoginServiceStatus currentStatus = LoginServiceStatus::notRegistered;
    // When set, the next register, unregister or settings call fails with it (and the status
    // stays as it is).
    std::optional<LoginServiceError> failure;
    // The status a successful registration leaves (enabled unless a test wants approval).
    LoginServiceStatus statusAfterRegistering = LoginServiceStatus::enabled;

    int registerCalls = 0;
    int unregisterCalls = 0;
    int settingsCalls = 0;

    [[nodiscard]] LoginServiceStatus status() const override { return currentStatus; }
    std::expected<void, LoginServiceError> registerApplication() override;
    std::expected<void, LoginServiceError> unregisterApplication() override;
    std::expected<void, LoginServiceError> openLoginItemsSettings() override;
};

} // namespace orvel
