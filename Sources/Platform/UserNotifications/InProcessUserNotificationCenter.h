#pragma once

#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <vector>

namespace orvel {

// A notification centre in memory, for tests: pending requests fire on the given scheduler and
// are recorded as delivered with the presentation the delegate chose; a test answers them with
// simulateResponse() and scripts permission, settings, refusals and a pending limit.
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
    // Answers the most recent delivered notification of the request. False when none was shown.
    bool simulateResponse(const QString& requestIdentifier, const QString& actionIdentifier);

protected:
    std::optional<UserNotificationError> refusal(const NotificationRequest& request) override;
    bool keeps(const NotificationRequest& request) override;
    void present(const DeliveredNotification& notification,
                 NotificationPresentationOptions options) override;

private:
    NotificationSettings m_settings{NotificationAuthorizationStatus::authorized,
                                    NotificationAlertStyle::banner};
    std::expected<bool, UserNotificationError> m_authorizationAnswer = true;
    std::optional<UserNotificationError> m_addFailure;
    std::optional<std::size_t> m_capacity;
    std::vector<NotificationAuthorizationOptions> m_authorizationRequests;
    std::vector<Presentation> m_presented;
};

} // namespace orvel
