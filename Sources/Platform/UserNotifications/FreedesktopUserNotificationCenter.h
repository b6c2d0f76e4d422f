#pragma once

#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <deque>
#include <map>
#include <vector>

class QDBusPendingCallWatcher;

namespace orvel {

class BusNameOwner;

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). The service shows notifications at once, so requests wait on the scheduler
// until they are due (see ScheduledNotificationCenter). A category's actions become the
// notification's actions; clicking the notification, pressing an action and dismissing it come
// back through ActionInvoked and NotificationClosed. Permission and alert style follow whether
// the service answers. Every call to the service is asynchronous.
//
// Notifications that fall due while no service runs are kept and shown when one appears, unless
// they have expired by then. A shown notification with an expiration date is closed on the
// service at that instant. The ids of the notifications on screen are kept in a record file, so
// that the next run closes what a run that crashed left behind.
class FreedesktopUserNotificationCenter final : public QObject, public ScheduledNotificationCenter {
    Q_OBJECT

public:
    static constexpr auto serviceName = "org.freedesktop.Notifications";
    static constexpr auto objectPath = "/org/freedesktop/Notifications";
    // How many shown notifications are remembered for their answers.
    static constexpr qsizetype rememberedNotifications = 256;

    // `recordPath` is the file that keeps the ids of the notifications on screen; empty keeps
    // none.
    FreedesktopUserNotificationCenter(QDBusConnection bus, Scheduler& scheduler,
                                      std::function<Date()> now, QString recordPath = {},
                                      QObject* parent = nullptr);
    ~FreedesktopUserNotificationCenter() override;

    // notifications.json in the user's state folder ($XDG_STATE_HOME/Orvel, normally
    // ~/.local/state/Orvel).
    [[nodiscard]] static QString defaultRecordPath();

    void notificationSettings(std::function<void(NotificationSettings)> completion) override;
    void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) override;
    void
    deliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;
    [[nodiscard]] bool hasLostService() const override { return m_lostService; }

protected:
    std::optional<UserNotificationError> refusal(const NotificationRequest& request) override;
    void present(const DeliveredNotification& notification,
                 NotificationPresentationOptions options) override;

private slots:
    // The service's signals, taken from any sender (naming the service would make the bus be
    // asked for its owner, and waited for) and kept only from the connection that owns it.
    void onActionInvokedSignal(uint id, const QString& actionKey, const QDBusMessage& message);
    void onNotificationClosedSignal(uint id, uint reason, const QDBusMessage& message);

private:
    // A notification on the service's screen: what it shows, which connection showed it (its
    // id means something only there) and the timer that closes it when it expires.
    struct Shown {
        DeliveredNotification notification;
        QString server;
        TaskHandle expiry;
    };
    struct Undelivered {
        DeliveredNotification notification;
        NotificationPresentationOptions options;
    };
    // A signal about an id that no answered Notify call has given yet.
    struct EarlySignal {
        uint id = 0;
        bool closed = false;
        QString actionKey;
        uint reason = 0;
    };
    struct Closing {
        uint id = 0;
        QString server;
    };

    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onServiceOwnerChanged(const QString& newOwner);
    void withCapabilities(std::function<void(const QStringList&)> continuation);
    void notify(const DeliveredNotification& notification, NotificationPresentationOptions options,
                const QStringList& capabilities);
    void onNotifyAnswered(const DeliveredNotification& notification,
                          NotificationPresentationOptions options, const QDBusMessage& reply);
    void keepUndelivered(const DeliveredNotification& notification,
                         NotificationPresentationOptions options);
    void remember(uint id, const DeliveredNotification& notification, const QString& server);
    std::optional<DeliveredNotification> take(uint id);
    void closeOnService(uint id, const QString& server);
    void replayEarlySignals(uint id);

    void readLeftovers();
    void writeRecord();

    QDBusConnection m_bus;
    BusNameOwner* m_serviceOwner;
    std::optional<QStringList> m_capabilities; // cleared when the service changes hands
    std::map<uint, Shown> m_shown;
    std::deque<uint> m_shownOrder;
    std::vector<Undelivered> m_undelivered;
    bool m_lostService = false;
    int m_notifyCallsInFlight = 0;
    std::vector<EarlySignal> m_earlySignals;
    QString m_recordPath;
    // The bus's id: notification ids in the record mean something only on the same bus.
    QString m_busID;
    bool m_recordReady = false;
    // The record as it stands on disk, so that a write that would change nothing (most launches)
    // costs no disk flush on the interface thread.
    QByteArray m_writtenRecord;
    std::vector<Closing> m_closing; // close calls not answered yet, kept in the record
};

} // namespace orvel
