// The desktop's notices: a join that failed, the notch modules' notices and their answers, and
// the notifications the desktop reports as shown.

#include "OrvelUI/AppCoordinator.h"

#include "NotificationsKit/NotificationSink.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"

namespace orvel {

void AppCoordinator::reportLaunchFailure(const QString& message) {
    qCWarning(lcApp).noquote() << QStringLiteral("toplantıya katılınamadı: %1").arg(message);
    // One identifier outside the planned alerts' prefix: the reconciler leaves it alone, and a
    // second failure replaces the first instead of stacking up.
    m_sink->schedule(QStringLiteral("orvel.launch-failure"),
                     localized("OrvelUI", QStringLiteral("Toplantıya katılınamadı")), message, 0,
                     QString(), QString(), [](std::expected<void, UserNotificationError> result) {
                         if (!result) {
                             qCWarning(lcApp).noquote()
                                 << QStringLiteral("katılma hatası bildirilemedi: %1")
                                        .arg(result.error().message);
                         }
                     });
}

void AppCoordinator::postNotice(const DesktopNotice& notice, std::function<void()> onAnswered) {
    // A notice posted again replaces the first, and so does its answer.
    m_noticeAnswers.insert(notice.identifier, std::move(onAnswered));
    QPointer<AppCoordinator> self(this);
    m_sink->schedule(
        notice.identifier, notice.title, notice.body, 0, QString(), QString(),
        [self, identifier = notice.identifier](std::expected<void, UserNotificationError> result) {
            if (result) {
                return;
            }
            qCWarning(lcApp).noquote() << QStringLiteral("bildirim gösterilemedi: %1 — %2")
                                              .arg(identifier, result.error().message);
            if (self) {
                self->m_noticeAnswers.remove(identifier);
            }
        });
}

void AppCoordinator::withdrawNotice(const QString& identifier) {
    m_noticeAnswers.remove(identifier);
    // Still waiting for its moment, or already on screen.
    m_sink->cancel({identifier}, [] {});
    m_sink->withdraw({identifier}, [] {});
}

void AppCoordinator::handleNotificationAnswer(
    const NotificationDelegate::Interaction& interaction) {
    assertInterfaceThread();
    if (const std::function<void()> answer = m_noticeAnswers.take(interaction.alertIdentifier)) {
        answer();
        return;
    }
    m_alerts->handleNotificationAction(interaction);
}

void AppCoordinator::noticeShown(const DeliveredNotification& notification) {
    assertInterfaceThread();
    const NotificationContent& content = notification.request.content;
    m_notch.host->noticePosted(NotchNotification{
        notification.request.identifier,
        content.title,
        content.body.isEmpty() ? std::nullopt : std::optional<QString>(content.body),
        {},
        notification.date});
}

} // namespace orvel
