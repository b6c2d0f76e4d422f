#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "Platform/UserNotifications/UserNotificationCenter.h"

#include <map>
#include <memory>

namespace orvel {

// The part of a notification centre that desktop notification services lack: requests wait on
// the scheduler until their delay has passed and are then handed to present(). "Pending" means
// scheduled and not yet presented; removal cancels. A request whose expiration date has come by
// the time it is due is dropped unseen. Subclasses say how a due notification is
// shown and report the user's answers through respond().
class ScheduledNotificationCenter : public UserNotificationCenter {
public:
    ScheduledNotificationCenter(Scheduler& scheduler, std::function<Date()> now);
    ~ScheduledNotificationCenter() override;

    void setNotificationCategories(const QList<NotificationCategory>& categories) override;
    void add(const NotificationRequest& request,
             std::function<void(std::expected<void, UserNotificationError>)> completion) override;
    void removePendingRequests(const QStringList& identifiers) override;
    void
    pendingRequests(std::function<void(QList<PendingNotificationRequest>)> completion) override;
    void setDelegate(UserNotificationCenterDelegate* delegate) override;

    [[nodiscard]] const QList<NotificationCategory>& categories() const { return m_categories; }

protected:
    // Why a well-formed request cannot be accepted now (a lost connection), if it cannot.
    virtual std::optional<UserNotificationError> refusal(const NotificationRequest& request);
    // False drops an accepted request without a word, as a centre over its limit does.
    virtual bool keeps(const NotificationRequest& request);
    // Shows a notification that fell due, with the options the delegate chose.
    virtual void present(const DeliveredNotification& notification,
                         NotificationPresentationOptions options) = 0;

    // Hands the user's answer to the delegate.
    void respond(const DeliveredNotification& notification, const QString& actionIdentifier);
    [[nodiscard]] std::optional<NotificationCategory> category(const QString& identifier) const;
    [[nodiscard]] Date now() const { return m_now(); }
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }
    // True once the notification's expiration date has come.
    [[nodiscard]] bool hasExpired(const NotificationRequest& request) const;
    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }
    [[nodiscard]] bool isPending(const QString& identifier) const;

private:
    struct Entry {
        PendingNotificationRequest pending;
        TaskHandle timer;
    };

    void fire(const QString& identifier);

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    QList<NotificationCategory> m_categories;
    std::map<QString, Entry> m_pending;
    UserNotificationCenterDelegate* m_delegate = nullptr;
    // Completions handed to the delegate check this before touching the centre.
    BackgroundRunner m_lifetime{m_scheduler};
};

} // namespace orvel
