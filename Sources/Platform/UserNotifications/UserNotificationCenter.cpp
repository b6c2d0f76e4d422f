#include "Platform/UserNotifications/UserNotificationCenter.h"

#include "OrvelBase/QtScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

namespace orvel {

void UserNotificationCenter::deliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    completion({});
}

void UserNotificationCenter::removeDeliveredNotifications(const QStringList&) {}

UserNotificationCenter& UserNotificationCenter::current() {
    // Lives as long as the process: the application, its sink and its delegate all keep it.
    static auto* center = new FreedesktopUserNotificationCenter(
        QDBusConnection::sessionBus(), QtScheduler::shared(),
        [] { return Date::fromQDateTime(QDateTime::currentDateTimeUtc()); },
        FreedesktopUserNotificationCenter::defaultRecordPath());
    return *center;
}

} // namespace orvel
