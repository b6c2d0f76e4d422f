#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "OrvelBase/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcFreedesktopNotifications, "notifications.service")

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// The reason NotificationClosed gives when the user dismissed the notification.
constexpr uint closedByUser = 2;

// The freedesktop urgency closest to each level: time-sensitive notifications are critical,
// the one urgency that desktops let through do-not-disturb.
uchar urgency(NotificationInterruptionLevel level) {
    switch (level) {
    case NotificationInterruptionLevel::passive:
        return 0;
    case NotificationInterruptionLevel::active:
        return 1;
    case NotificationInterruptionLevel::timeSensitive:
    case NotificationInterruptionLevel::critical:
        return 2;
    }
    return 1;
}

QDBusMessage serviceCall(const QString& method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(FreedesktopUserNotificationCenter::serviceName),
        QString::fromLatin1(FreedesktopUserNotificationCenter::objectPath), interfaceName, method);
}

} // namespace

FreedesktopUserNotificationCenter::FreedesktopUserNotificationCenter(QDBusConnection bus,
                                                                     Scheduler& scheduler,
                                                                     std::function<Date()> now,
                                                                     QObject* parent)
    : QObject(parent)
    , ScheduledNotificationCenter(scheduler, std::move(now))
    , m_bus(std::move(bus))
    , m_serviceWatcher(new QDBusServiceWatcher(QString::fromLatin1(serviceName), m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this)) {
    // Another server has other capabilities and other notification ids.
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        m_capabilities.reset();
        m_shown.clear();
        m_shownOrder.clear();
    });
    const QString service = QString::fromLatin1(serviceName);
    const QString path = QString::fromLatin1(objectPath);
    m_bus.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopUserNotificationCenter::~FreedesktopUserNotificationCenter() = default;

void FreedesktopUserNotificationCenter::notificationSettings(
    std::function<void(NotificationSettings)> completion) {
    if (!m_bus.isConnected()) {
        completion({NotificationAuthorizationStatus::denied, NotificationAlertStyle::none});
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // A service that answers shows notifications as banners that time out.
                completion(call->isError()
                               ? NotificationSettings{NotificationAuthorizationStatus::denied,
                                                      NotificationAlertStyle::none}
                               : NotificationSettings{NotificationAuthorizationStatus::authorized,
                                                      NotificationAlertStyle::banner});
            });
}

void FreedesktopUserNotificationCenter::requestAuthorization(
    NotificationAuthorizationOptions,
    std::function<void(std::expected<bool, UserNotificationError>)> completion) {
    if (auto error = refusal({})) {
        completion(std::unexpected(std::move(*error)));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                completion(!call->isError());
            });
}

std::optional<UserNotificationError>
FreedesktopUserNotificationCenter::refusal(const NotificationRequest&) {
    if (m_bus.isConnected()) {
        return std::nullopt;
    }
    return UserNotificationError{UserNotificationError::Code::serviceConnectionInterrupted,
                                 QStringLiteral("oturum veri yoluna bağlantı yok")};
}

void FreedesktopUserNotificationCenter::present(const DeliveredNotification& notification,
                                                NotificationPresentationOptions options) {
    if (!options.banner && !options.list) {
        return; // the delegate wants it neither on screen nor in the list
    }
    withCapabilities([this, notification, options](const QStringList& capabilities) {
        notify(notification, options, capabilities);
    });
}

void FreedesktopUserNotificationCenter::withCapabilities(
    std::function<void(const QStringList&)> continuation) {
    if (m_capabilities) {
        continuation(*m_capabilities);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, continuation = std::move(continuation)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    continuation({}); // plain text is safe with any server; ask again next time
                    return;
                }
                m_capabilities = reply.value();
                continuation(*m_capabilities);
            });
}

void FreedesktopUserNotificationCenter::notify(const DeliveredNotification& notification,
                                               NotificationPresentationOptions options,
                                               const QStringList& capabilities) {
    const NotificationRequest& request = notification.request;
    const NotificationContent& content = request.content;
    // Clicking the notification itself is the "default" action.
    QStringList actions{QStringLiteral("default"), QString()};
    if (const auto found = category(content.categoryIdentifier)) {
        for (const NotificationAction& action : found->actions) {
            actions << action.identifier << action.title;
        }
    }
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(urgency(content.interruptionLevel))}};
    if (options.sound && content.playsDefaultSound) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // Servers with markup would read "Q&A" or "<3" as broken markup.
    const QString body = capabilities.contains(QStringLiteral("body-markup"))
                             ? content.body.toHtmlEscaped()
                             : content.body;
    QDBusMessage call = serviceCall(QStringLiteral("Notify"));
    call << QStringLiteral("Orvel") << uint(0) << QString() << content.title << body << actions
         << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    qCWarning(lcFreedesktopNotifications).noquote()
                        << "bildirim gösterilemedi:" << notification.request.identifier
                        << reply.error().message();
                    return;
                }
                remember(reply.value(), notification);
            });
}

void FreedesktopUserNotificationCenter::remember(uint id,
                                                 const DeliveredNotification& notification) {
    if (!m_shown.contains(id)) {
        m_shownOrder.push_back(id);
    }
    m_shown.insert(id, notification);
    while (m_shownOrder.size() > static_cast<std::size_t>(rememberedNotifications)) {
        m_shown.remove(m_shownOrder.front());
        m_shownOrder.pop_front();
    }
}

std::optional<DeliveredNotification> FreedesktopUserNotificationCenter::take(uint id) {
    const auto found = m_shown.constFind(id);
    if (found == m_shown.constEnd()) {
        return std::nullopt;
    }
    DeliveredNotification notification = *found;
    m_shown.erase(found);
    std::erase(m_shownOrder, id);
    return notification;
}

void FreedesktopUserNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    // Forgetting the notification here also ignores the NotificationClosed that servers send
    // after an action, which must not read as a dismissal.
    const auto notification = take(id);
    if (!notification) {
        return;
    }
    respond(*notification,
            actionKey == QStringLiteral("default") ? defaultActionIdentifier() : actionKey);
}

void FreedesktopUserNotificationCenter::onNotificationClosed(uint id, uint reason) {
    const auto notification = take(id);
    if (!notification || reason != closedByUser) {
        return;
    }
    const auto found = category(notification->request.content.categoryIdentifier);
    if (found && found->reportsDismissal) {
        respond(*notification, dismissActionIdentifier());
    }
}

} // namespace orvel
