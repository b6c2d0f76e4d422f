#include "Platform/UserNotifications/UserNotificationCenter.h"

#include "Platform/Runtime/QtScheduler.h"
#include "Platform/UserNotifications/FreedesktopNotificationCenter.h"

namespace orvel {

UserNotificationCenter& UserNotificationCenter::current() {
    // Lives as long as the process: the application, its sink and its delegate all keep it.
    static auto* center =
        new FreedesktopNotificationCenter(QDBusConnection::sessionBus(), QtScheduler::shared(), [] {
            return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
        });
    return *center;
}

} // namespace orvel
