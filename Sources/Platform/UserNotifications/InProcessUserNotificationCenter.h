#pragma once

#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <vector>

namespace orvel {

// A notification centre in memory, for tests: pending requests fire on the given scheduler and
// are recorded as delivered with the presentation the delegate chose; a test answers them with
// simulateResponse() or simulateDismissal() and scripts permission, settings, refusals and a
// pending limit. Like a desktop notification service, a shown notification takes one answer, a
// notification the delegate kept off the screen and the list takes none, and a dismissal is
// reported only for categories that ask for it.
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

    void setSettings(NotificationSettings settings) { m_settings = settings; }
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
    // shown and is still unanswered.
    std::optional<DeliveredNotification> takeShown(const QString& requestIdentifier);

    NotificationSettings m_settings{NotificationAuthorizationStatus::authorized,
                                    NotificationAlertStyle::banner};
    std::expected<bool, UserNotificationError> m_authorizationAnswer = true;
    std::optional<UserNotificationError> m_addFailure;
    std::optional<std::size_t> m_capacity;
    std::vector<NotificationAuthorizationOptions> m_authorizationRequests;
    std::vector<Presentation> m_presented;
    std::vector<bool> m_answered; // per presentation
};

} // namespace orvel
