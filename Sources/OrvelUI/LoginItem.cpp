/*
 * Turns the login service's status into the states the interface shows and passes requests to
 * enable or disable it on to that service. All operations share one service held in a static slot,
 * built on first use and replaceable through setService(). Failures are logged, and callers learn
 * the outcome from the state.
 */
#include "OrvelUI/LoginItem.h"

#include "OrvelBase/Logging.h"
#include "Platform/LoginItem/XdgAutostartLoginService.h"

namespace orvel {

namespace {

// Returns the slot itself, not the service, so that service() can fill it and setService() can
// replace or empty it.
std::unique_ptr<LoginService>& currentService() {
    static std::unique_ptr<LoginService> service;
    return service;
}

LoginItem::State stateFrom(LoginServiceStatus status) {
    switch (status) {
    case LoginServiceStatus::notRegistered:
        return LoginItem::State::disabled;
    case LoginServiceStatus::enabled:
        return LoginItem::State::enabled;
    case LoginServiceStatus::requiresApproval:
        return LoginItem::State::requiresApproval;
    case LoginServiceStatus::notFound:
        break;
    }
    return LoginItem::State::unavailable;
}

} // namespace

// The reference holds only until the next setService(), which destroys the service behind it.
LoginService& LoginItem::service() {
    auto& service = currentService();
    if (!service) {
        service = std::make_unique<XdgAutostartLoginService>(
            XdgAutostartLoginService::forCurrentApplication());
    }
    return *service;
}

void LoginItem::setService(std::unique_ptr<LoginService> service) {
    currentService() = std::move(service);
}

LoginItem::State LoginItem::state() {
    return stateFrom(service().status());
}

LoginItem::State LoginItem::setEnabled(bool enabled) {
    LoginService& loginService = service();
    // Starts out as success, so disabling an item that is not enabled logs nothing.
    std::expected<void, LoginServiceError> result;
    if (enabled) {
        result = loginService.registerApplication();
    } else if (loginService.status() == LoginServiceStatus::enabled) {
        // Any other status is left alone: a registration that awaits approval stays.
        result = loginService.unregisterApplication();
    }
    if (!result) {
        qCWarning(lcLoginItem, "başlangıç öğesi ayarlanamadı: %s",
                  qUtf8Printable(result.error().message));
    }
    // Read again after the attempt, so a failed registration returns the real status, not the
    // requested one.
    return stateFrom(loginService.status());
}

void LoginItem::openSystemSettings() {
    const auto result = service().openLoginItemsSettings();
    if (!result) {
        qCWarning(lcLoginItem, "başlangıç öğeleri ayarları açılamadı: %s",
                  qUtf8Printable(result.error().message));
    }
}

} // namespace orvel
