#pragma once

#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <map>
#include <vector>

namespace orvel {

// A notification centre in memory, for tests: pending requests fire on the given scheduler and
// are recorded as delivered with the presentation the delegate chose; a test answers them with
// simulateResponse() or simulateDismissal() and scripts permission, settings, refusals and a
// pending limit. Like a desktop notification service, a shown notification takes one answer, a
// notification the delegate kept off the screen and the list takes none, and a dismissal is
// reported only for categories that ask for it. While the settings deny notifications (as when
// the desktop's service is gone) notifications that fall due are held and shown once the
// settings allow them again, unless they have expired; a shown notification with an expiration
// date is withdrawn at that instant.
class InProcessUserNotificationCenter final : public ScheduledNotificationCenter {
public:
    struct Presentation {
        DeliveredNotification notification;
        NotificationPresentationOptions options;
    };

    InProcessUserNotificationCenter(Scheduler& scheduler, std::function<Date()> now);

    void notificationSettings(std::function<void(NotificationSettings)> completion) override;
    void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) override;

    // Allowing notifications again shows the ones held meanwhile.
    void setSettings(NotificationSettings settings);
    void setAuthorizationAnswer(std::expected<bool, UserNotificationError> answer) {
        m_authorizationAnswer = std::move(answer);
    }
    // While set, every add fails with this error.
    void setAddFailure(std::optional<UserNotificationError> failure) {
        m_addFailure = std::move(failure);
    }
    // Accepts but silently drops requests once this many are pending.
    void setPendingCapacity(std::optional<std::size_t> capacity) { m_capacity = capacity; }

    [[nodiscard]] const std::vector<NotificationAuthorizationOptions>&
    authorizationRequests() const {
        return m_authorizationRequests;
    }
    [[nodiscard]] const std::vector<Presentation>& presented() const { return m_presented; }
    // The identifiers of shown notifications taken off the screen (removed or expired), in order.
    [[nodiscard]] const QStringList& withdrawn() const { return m_withdrawn; }

    void
    deliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;
    [[nodiscard]] bool hasLostService() const override { return !m_held.empty(); }
    // The user answers the most recent shown notification of the request with an action (or
    // defaultActionIdentifier(): the notification was clicked). False when none is waiting for
    // an answer. dismissActionIdentifier() is simulateDismissal().
    bool simulateResponse(const QString& requestIdentifier, const QString& actionIdentifier);
    // The user dismisses the most recent shown notification of the request; the delegate hears
    // of it when the notification's category reports dismissal. False when none is waiting.
    bool simulateDismissal(const QString& requestIdentifier);

protected:
    std::optional<UserNotificationError> refusal(const NotificationRequest& request) override;
    bool keeps(const NotificationRequest& request) override;
    void present(const DeliveredNotification& notification,
                 NotificationPresentationOptions options) override;

private:
    // The notification of the request's most recent presentation, marked answered, if it was
    // shown and is still on screen.
    std::optional<DeliveredNotification> takeShown(const QString& requestIdentifier);
    [[nodiscard]] bool isOnScreen(std::size_t index) const;
    [[nodiscard]] bool allowsNotifications() const;
    void withdraw(std::size_t index);

    NotificationSettings m_settings{NotificationAuthorizationStatus::authorized,
                                    NotificationAlertStyle::banner};
    std::expected<bool, UserNotificationError> m_authorizationAnswer = true;
    std::optional<UserNotificationError> m_addFailure;
    std::optional<std::size_t> m_capacity;
    std::vector<NotificationAuthorizationOptions> m_authorizationRequests;
    std::vector<Presentation> m_presented;
    std::vector<bool> m_answered; // per presentation
    std::vector<bool> m_closed;   // per presentation: withdrawn
    std::map<std::size_t, TaskHandle> m_expiries;
    std::vector<Presentation> m_held; // due while notifications were not allowed
    QStringList m_withdrawn;
};

} // namespace orvel
