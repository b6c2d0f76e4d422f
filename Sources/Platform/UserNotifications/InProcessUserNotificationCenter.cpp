#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"

namespace orvel {

InProcessUserNotificationCenter::InProcessUserNotificationCenter(Scheduler& scheduler,
                                                                 std::function<Date()> now)
    : ScheduledNotificationCenter(scheduler, std::move(now)) {}

void InProcessUserNotificationCenter::notificationSettings(
    std::function<void(NotificationSettings)> completion) {
    completion(m_settings);
}

void InProcessUserNotificationCenter::requestAuthorization(
    NotificationAuthorizationOptions options,
    std::function<void(std::expected<bool, UserNotificationError>)> completion) {
    m_authorizationRequests.push_back(options);
    completion(m_authorizationAnswer);
}

bool InProcessUserNotificationCenter::simulateResponse(const QString& requestIdentifier,
                                                       const QString& actionIdentifier) {
    if (actionIdentifier == dismissActionIdentifier()) {
        return simulateDismissal(requestIdentifier);
    }
    const auto shown = takeShown(requestIdentifier);
    if (!shown) {
        return false;
    }
    respond(*shown, actionIdentifier);
    return true;
}

bool InProcessUserNotificationCenter::simulateDismissal(const QString& requestIdentifier) {
    const auto shown = takeShown(requestIdentifier);
    if (!shown) {
        return false;
    }
    const auto found = category(shown->request.content.categoryIdentifier);
    if (found && found->reportsDismissal) {
        respond(*shown, dismissActionIdentifier());
    }
    return true;
}

std::optional<DeliveredNotification>
InProcessUserNotificationCenter::takeShown(const QString& requestIdentifier) {
    for (std::size_t index = m_presented.size(); index-- > 0;) {
        const Presentation& presentation = m_presented[index];
        if (presentation.notification.request.identifier != requestIdentifier) {
            continue;
        }
        if (m_answered[index] || (!presentation.options.banner && !presentation.options.list)) {
            return std::nullopt;
        }
        m_answered[index] = true;
        return presentation.notification;
    }
    return std::nullopt;
}

std::optional<UserNotificationError>
InProcessUserNotificationCenter::refusal(const NotificationRequest&) {
    return m_addFailure;
}

bool InProcessUserNotificationCenter::keeps(const NotificationRequest& request) {
    return !m_capacity || isPending(request.identifier) || pendingCount() < *m_capacity;
}

void InProcessUserNotificationCenter::present(const DeliveredNotification& notification,
                                              NotificationPresentationOptions options) {
    m_presented.push_back(Presentation{notification, options});
    m_answered.push_back(false);
}

} // namespace orvel
