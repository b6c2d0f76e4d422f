#pragma once

#include "NotificationsKit/NotificationSink.h"
#include "OrvelBase/BackgroundRunner.h"

#include <memory>

namespace orvel {

// The sink over the desktop's notification centre. Beyond the three sink operations it holds
// what only the real centre has: the permission request, the meeting category with its three
// actions, the authorization status, the alert style, and a flag recording that the connection
// to the notification service was lost (the takeover overlay keeps working without it).
class UserNotificationSink final : public NotificationSink {
public:
    // How many pending requests the planning side may keep at once.
    static constexpr int pendingBudget = 32;
    // The shortest delay handed to the centre: a request that is already due shows this late.
    static constexpr TimeInterval shortestDelay = 0.5;

    // `scheduler` runs on the thread the centre answers on (the interface thread).
    UserNotificationSink(UserNotificationCenter& center, Scheduler& scheduler);
    ~UserNotificationSink() override;

    // True after a schedule failed because the notification service's connection was lost
    // (false again after the next accepted schedule), and while notifications that fell due
    // wait for a notification service to show them.
    [[nodiscard]] bool hasLostNotificationService() const override;

    void authorizationStatus(std::function<void(NotificationAuthorization)> completion);
    // True when notifications appear as banners that go away by themselves.
    void usesTransientBanners(std::function<void(bool)> completion);
    // Asks for permission to show notifications with sound; on success also registers the
    // categories. Answers whether permission was granted; a failure is logged and reads as no.
    void requestAuthorization(std::function<void(bool)> completion);
    // Sets the centre's categories to exactly the meeting category.
    void registerCategories();

    void schedule(const QString& identifier, const QString& title, const QString& body,
                  TimeInterval after, const QString& categoryIdentifier,
                  const QString& threadIdentifier, ScheduleCompletion completion) override;
    void cancel(const QStringList& identifiers, std::function<void()> completion) override;
    void pendingNotifications(std::function<void(PendingNotifications)> completion) override;
    void scheduleExpiring(const QString& identifier, const QString& title, const QString& body,
                          TimeInterval after, Date expiresAt, const QString& categoryIdentifier,
                          const QString& threadIdentifier, ScheduleCompletion completion) override;
    void deliveredIdentifiers(std::function<void(QSet<QString>)> completion) override;
    void withdraw(const QStringList& identifiers, std::function<void()> completion) override;

    // The platform's authorization status by its number; unknown numbers read as denied.
    [[nodiscard]] static NotificationAuthorization
    authorization(NotificationAuthorizationStatus status);

private:
    void add(const QString& identifier, const QString& title, const QString& body,
             TimeInterval after, std::optional<Date> expiresAt, const QString& categoryIdentifier,
             const QString& threadIdentifier, ScheduleCompletion completion);

    UserNotificationCenter& m_center;
    bool m_hasLostNotificationService = false;
    // Lapses when the sink goes: completions from the centre check it before touching the sink.
    BackgroundRunner m_lifetime;
};

} // namespace orvel
