#pragma once

#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <deque>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace orvel {

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). The service shows notifications at once, so requests wait on the scheduler
// until they are due (see ScheduledNotificationCenter). A category's actions become the
// notification's actions; clicking the notification, pressing an action and dismissing it come
// back through ActionInvoked and NotificationClosed. Permission and alert style follow whether
// the service answers. Every call to the service is asynchronous.
class FreedesktopUserNotificationCenter final : public QObject, public ScheduledNotificationCenter {
    Q_OBJECT

public:
    static constexpr auto serviceName = "org.freedesktop.Notifications";
    static constexpr auto objectPath = "/org/freedesktop/Notifications";
    // How many shown notifications are remembered for their answers.
    static constexpr qsizetype rememberedNotifications = 256;

    FreedesktopUserNotificationCenter(QDBusConnection bus, Scheduler& scheduler,
                                      std::function<Date()> now, QObject* parent = nullptr);
    ~FreedesktopUserNotificationCenter() override;

    void notificationSettings(std::function<void(NotificationSettings)> completion) override;
    void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) override;

protected:
    std::optional<UserNotificationError> refusal(const NotificationRequest& request) override;
    void present(const DeliveredNotification& notification,
                 NotificationPresentationOptions options) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void withCapabilities(std::function<void(const QStringList&)> continuation);
    void notify(const DeliveredNotification& notification, NotificationPresentationOptions options,
                const QStringList& capabilities);
    void remember(uint id, const DeliveredNotification& notification);
    std::optional<DeliveredNotification> take(uint id);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher;
    std::optional<QStringList> m_capabilities; // cleared when the service changes hands
    QHash<uint, DeliveredNotification> m_shown;
    std::deque<uint> m_shownOrder;
};

} // namespace orvel
