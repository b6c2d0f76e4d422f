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
    for (auto it = m_presented.rbegin(); it != m_presented.rend(); ++it) {
        if (it->notification.request.identifier == requestIdentifier) {
            respond(it->notification, actionIdentifier);
            return true;
        }
    }
    return false;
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
}

} // namespace orvel
