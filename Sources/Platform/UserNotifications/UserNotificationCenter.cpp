/*
 * Defaults for centres that do not track delivered notifications: an empty list, and removal does
 * nothing.
 */
#include "Platform/UserNotifications/UserNotificationCenter.h"

namespace orvel {

void UserNotificationCenter::deliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    completion({});
}

void UserNotificationCenter::removeDeliveredNotifications(const QStringList&) {}

} // namespace orvel
