/*
 * Keeps presented notifications in memory and answers from preset values: due requests arrive in
 * present, which records them, and simulateResponse plays the user's answer back through respond.
 */
#include "Platform/UserNotifications/InProcessNotificationCenter.h"

namespace orvel {

InProcessNotificationCenter::InProcessNotificationCenter(Scheduler& scheduler,
                                                         std::function<Date()> now)
    : ScheduledNotificationCenter(scheduler, std::move(now)) {}

void InProcessNotificationCenter::notificationSettings(
    std::function<void(NotificationSettings)> completion) {
    completion(m_settings);
}

void InProcessNotificationCenter::requestAuthorization(
    NotificationAuthorizationOptions options,
    std::function<void(std::expected<bool, UserNotificationError>)> completion) {
    m_authorizationRequests.push_back(options);
    completion(m_authorizationAnswer);
}

bool InProcessNotificationCenter::simulateResponse(const QString& requestIdentifier,
                                                   const QString& actionIdentifier) {
    // Searched from the newest back, so a request presented twice is answered for its latest
    // presentation. Nothing is marked as answered, so the same one can be answered again.
    for (auto it = m_presented.rbegin(); it != m_presented.rend(); ++it) {
        if (it->notification.request.identifier == requestIdentifier) {
            respond(it->notification, actionIdentifier);
            return true;
        }
    }
    return false;
}

std::optional<UserNotificationError>
InProcessNotificationCenter::refusal(const NotificationRequest&) {
    return m_addFailure;
}

bool InProcessNotificationCenter::keeps(const NotificationRequest& request) {
    // An identifier that is already pending is kept even at full capacity. With a capacity of 2
    // and a and b pending, a is kept and c is not. Without a capacity there is no limit.
    return !m_capacity || isPending(request.identifier) || pendingCount() < *m_capacity;
}

void InProcessNotificationCenter::present(const DeliveredNotification& notification,
                                          NotificationPresentationOptions options) {
    m_presented.push_back(Presentation{notification, options});
}

} // namespace orvel
