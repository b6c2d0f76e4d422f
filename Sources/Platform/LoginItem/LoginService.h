#pragma once

#include <QString>

#include <expected>
#include <optional>

namespace orvel {

// The registration state of the application's own login item.
enum class LoginServiceStatus {
    notRegistered,
    enabled,
    // Registered, but the user must allow it in the desktop's settings before it starts.
    requiresApproval,
    // The service cannot be found or addressed here.
    notFound,
};

struct LoginServiceError {
    // A description fit for a log line.
    QString message;
};

// The desktop's service that starts the application when the user logs in.
class LoginService {
public:
    virtual ~LoginService() = default;

    [[nodiscard]] virtual LoginServiceStatus status() const = 0;
    // Registers the application; registering again while registered is allowed.
    virtual std::expected<void, LoginServiceError> registerApplication() = 0;
    virtual std::expected<void, LoginServiceError> unregisterApplication() = 0;
    // Opens the desktop's own settings page for login items, where there is one.
    virtual std::expected<void, LoginServiceError> openLoginItemsSettings() = 0;
};

} // namespace orvel
