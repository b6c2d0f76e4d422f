/*
 * Translates the sink's operations into calls on the notification centre and its answers back into
 * the sink's types. Both ways of scheduling meet in add(), which sets the shortest delay and notes
 * from the outcome whether the service connection is lost. Answers may come after the sink is
 * gone, so callbacks that use its members hold a lifetime ticket and check it first, while the
 * caller's completion runs either way. Cancelling and withdrawing have no answer to wait for and
 * complete within the call.
 */
#include "NotificationsKit/UserNotificationSink.h"

#include "NotificationsKit/AlertActions.h"
#include "OrvelBase/Logging.h"

#include <cmath>

namespace orvel {

// The centre is held by reference and has to outlive the sink.
UserNotificationSink::UserNotificationSink(UserNotificationCenter& center, Scheduler& scheduler)
    : m_center(center)
    , m_lifetime(scheduler) {}

UserNotificationSink::~UserNotificationSink() = default;

NotificationAuthorization
UserNotificationSink::authorization(NotificationAuthorizationStatus status) {
    // A number outside the four cases, such as 4, becomes denied, so canDeliver() says no rather
    // than assuming a permission.
    switch (static_cast<int>(status)) {
    case 0:
        return NotificationAuthorization::notDetermined;
    case 1:
        return NotificationAuthorization::denied;
    case 2:
        return NotificationAuthorization::authorized;
    case 3:
        return NotificationAuthorization::provisional;
    default:
        return NotificationAuthorization::denied;
    }
}

void UserNotificationSink::authorizationStatus(
    std::function<void(NotificationAuthorization)> completion) {
    // The callback captures only the completion and calls a static function, so it needs no
    // lifetime ticket. The settings are asked for on each call, so a change the user makes shows
    // in the next answer.
    m_center.notificationSettings(
        [completion = std::move(completion)](NotificationSettings settings) {
            completion(authorization(settings.authorizationStatus));
        });
}

void UserNotificationSink::usesTransientBanners(std::function<void(bool)> completion) {
    m_center.notificationSettings(
        [completion = std::move(completion)](NotificationSettings settings) {
            completion(settings.alertStyle == NotificationAlertStyle::banner);
        });
}

void UserNotificationSink::requestAuthorization(std::function<void(bool)> completion) {
    NotificationAuthorizationOptions options;
    options.alert = true;
    options.sound = true;
    options.providesAppNotificationSettings = true;
    m_center.requestAuthorization(
        options, [this, lifetime = m_lifetime.ticket(), completion = std::move(completion)](
                     std::expected<bool, UserNotificationError> answer) {
            // A failed request and a refusal both reach the caller as false; only the failure is
            // logged.
            if (!answer) {
                qCCritical(lcNotifications, "bildirim izni alınamadı: %s",
                           qUtf8Printable(answer.error().message));
                completion(false);
                return;
            }
            // Registration depends on an answer having arrived, not on its being yes, so a refusal
            // registers the categories too. It uses the sink's centre and is skipped once the sink
            // is gone. It comes before the completion, so a caller that schedules from there finds
            // the category already set.
            if (lifetime.isCurrent()) {
                registerCategories();
            }
            completion(*answer);
        });
}

void UserNotificationSink::registerCategories() {
    NotificationCategory meeting{rawText(AlertCategory::meeting), {}, true};
    // The actions are added in the order allCases() yields them, and join is the one action
    // created with its last field true.
    for (const AlertAction action : allCases<AlertAction>()) {
        meeting.actions.append(
            NotificationAction{rawText(action), title(action), action == AlertAction::join});
    }
    m_center.setNotificationCategories({meeting});
}

bool UserNotificationSink::hasLostNotificationService() const {
    // Two independent signs of a lost service, either of which is enough. A later accepted request
    // clears the sink's own flag but not what the centre reports.
    return m_hasLostNotificationService || m_center.hasLostService();
}

void UserNotificationSink::schedule(const QString& identifier, const QString& title,
                                    const QString& body, TimeInterval after,
                                    const QString& categoryIdentifier,
                                    const QString& threadIdentifier,
                                    ScheduleCompletion completion) {
    // The empty expiry is all that sets this apart from scheduleExpiring().
    add(identifier, title, body, after, std::nullopt, categoryIdentifier, threadIdentifier,
        std::move(completion));
}

void UserNotificationSink::scheduleExpiring(const QString& identifier, const QString& title,
                                            const QString& body, TimeInterval after, Date expiresAt,
                                            const QString& categoryIdentifier,
                                            const QString& threadIdentifier,
                                            ScheduleCompletion completion) {
    add(identifier, title, body, after, expiresAt, categoryIdentifier, threadIdentifier,
        std::move(completion));
}

void UserNotificationSink::add(const QString& identifier, const QString& title, const QString& body,
                               TimeInterval after, std::optional<Date> expiresAt,
                               const QString& categoryIdentifier, const QString& threadIdentifier,
                               ScheduleCompletion completion) {
    NotificationContent content{title,
                                body,
                                true,
                                categoryIdentifier,
                                threadIdentifier,
                                NotificationInterruptionLevel::timeSensitive,
                                1.0,
                                expiresAt};
    // Zero, negative and not-a-number delays (an alert whose time has passed) all show shortly.
    const TimeInterval delay = std::isnan(after) || after < shortestDelay ? shortestDelay : after;
    // The delay above tests for not-a-number separately because such a value compares false with
    // everything and would slip past the minimum. Delays of -30 and 0.2 both go out as 0.5, while
    // 90 stays 90.
    m_center.add(
        NotificationRequest{identifier, std::move(content), delay},
        [this, lifetime = m_lifetime.ticket(),
         completion = std::move(completion)](std::expected<void, UserNotificationError> outcome) {
            // The flag belongs to the sink, so it is touched only while the sink exists. It is
            // updated before the completion runs, so a caller that asks
            // hasLostNotificationService() from there sees this outcome. An error other than an
            // interrupted connection leaves the flag as it was.
            if (lifetime.isCurrent()) {
                if (outcome) {
                    m_hasLostNotificationService = false;
                } else if (outcome.error().code ==
                           UserNotificationError::Code::serviceConnectionInterrupted) {
                    m_hasLostNotificationService = true;
                    qCCritical(lcNotifications,
                               "bildirim servisi bağlantısı koptu (4097) — overlay çalışmaya "
                               "devam ediyor");
                }
            }
            completion(std::move(outcome));
        });
}

void UserNotificationSink::cancel(const QStringList& identifiers,
                                  std::function<void()> completion) {
    // The removal hands back no result, so the completion runs before cancel() returns; callers
    // must be ready for that.
    m_center.removePendingRequests(identifiers);
    completion();
}

void UserNotificationSink::pendingNotifications(
    std::function<void(PendingNotifications)> completion) {
    m_center.pendingRequests(
        [completion = std::move(completion)](QList<PendingNotificationRequest> requests) {
            PendingNotifications pending;
            pending.reserve(requests.size());
            for (const PendingNotificationRequest& entry : requests) {
                // The due time is passed on with the identifier because reconciling compares it
                // with the plan to find moved alerts.
                pending.insert(entry.request.identifier, entry.fireDate);
            }
            completion(std::move(pending));
        });
}

void UserNotificationSink::deliveredIdentifiers(std::function<void(QSet<QString>)> completion) {
    m_center.deliveredNotifications(
        [completion = std::move(completion)](QList<DeliveredNotification> delivered) {
            QSet<QString> identifiers;
            identifiers.reserve(delivered.size());
            // Nothing is filtered by owner here, so a caller must pick out its own identifiers
            // before withdrawing any.
            for (const DeliveredNotification& notification : delivered) {
                identifiers.insert(notification.request.identifier);
            }
            completion(std::move(identifiers));
        });
}

void UserNotificationSink::withdraw(const QStringList& identifiers,
                                    std::function<void()> completion) {
    // Acts on notifications already delivered; requests still waiting are left to cancel().
    m_center.removeDeliveredNotifications(identifiers);
    completion();
}

} // namespace orvel
