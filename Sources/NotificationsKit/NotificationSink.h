#pragma once

#include "OrvelBase/Date.h"
#include "Platform/UserNotifications/UserNotificationCenter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

namespace orvel {

// The pending requests of the notification centre: identifier and, where the sink knows it,
// the instant the request is due.
using PendingNotifications = QHash<QString, std::optional<Date>>;

// The one seam between alert planning and the desktop's notifications: schedule a request,
// cancel requests, list what is pending. Completions run on the interface thread, possibly
// before the call returns, and exactly once.
class NotificationSink {
public:
    using ScheduleCompletion = std::function<void(std::expected<void, UserNotificationError>)>;

    virtual ~NotificationSink() = default;

    // Shows a notification `after` seconds from now. Fails with the centre's error.
    virtual void schedule(const QString& identifier, const QString& title, const QString& body,
                          TimeInterval after, const QString& categoryIdentifier,
                          const QString& threadIdentifier, ScheduleCompletion completion) = 0;
    // Cancels the pending requests with these identifiers. Cannot fail.
    virtual void cancel(const QStringList& identifiers, std::function<void()> completion) = 0;
    // Every request still waiting to be delivered, also those this application did not plan.
    // Cannot fail.
    virtual void pendingNotifications(std::function<void(PendingNotifications)> completion) = 0;

    // Like schedule(), for a notification that means nothing after `expiresAt` (a notice once
    // its meeting has begun): it is taken off the screen then, and not shown at all if it falls
    // due later. A sink that cannot withdraw notifications schedules it as it is.
    virtual void scheduleExpiring(const QString& identifier, const QString& title,
                                  const QString& body, TimeInterval after, Date expiresAt,
                                  const QString& categoryIdentifier,
                                  const QString& threadIdentifier, ScheduleCompletion completion);
    // The identifiers of the notifications that fell due and may still be on screen, also those
    // of others. Cannot fail; a sink that cannot tell answers with none.
    virtual void deliveredIdentifiers(std::function<void(QSet<QString>)> completion);
    // Takes the delivered notifications with these identifiers off the screen. Cannot fail.
    virtual void withdraw(const QStringList& identifiers, std::function<void()> completion);
    // True while notifications cannot reach the user because the notification service is gone.
    [[nodiscard]] virtual bool hasLostNotificationService() const { return false; }

    // The identifiers of pendingNotifications().
    void pendingIdentifiers(std::function<void(QSet<QString>)> completion);
};

// The application's view of the notification permission.
enum class NotificationAuthorization { notDetermined, denied, authorized, provisional };

// True when notifications can be delivered: authorized or provisional.
[[nodiscard]] constexpr bool canDeliver(NotificationAuthorization authorization) {
    return authorization == NotificationAuthorization::authorized ||
           authorization == NotificationAuthorization::provisional;
}

} // namespace orvel
