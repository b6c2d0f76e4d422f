#include "Platform/UserNotifications/UserNotificationCenter.h"

#include "OrvelBase/QtScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

namespace orvel {

UserNotificationCenter& UserNotificationCenter::current() {
    // Lives as long as the process: the application, its sink and its delegate all keep it.
    static auto* center = new FreedesktopUserNotificationCenter(
        QDBusConnection::sessionBus(), QtScheduler::shared(),
        [] { return Date::fromQDateTime(QDateTime::currentDateTimeUtc()); });
    return *center;
}

} // namespace orvel
