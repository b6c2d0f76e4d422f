#pragma once

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

namespace orvel {

// Whether the application may show notifications. The numbers are part of the vocabulary:
// readers map them by value and treat unknown ones as a refusal.
enum class NotificationAuthorizationStatus : int {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
};

// How notifications appear: not at all, as banners that go away by themselves, or as alerts that
// stay until answered.
enum class NotificationAlertStyle : int { none = 0, banner = 1, alert = 2 };

struct NotificationSettings {
    NotificationAuthorizationStatus authorizationStatus =
        NotificationAuthorizationStatus::notDetermined;
    NotificationAlertStyle alertStyle = NotificationAlertStyle::none;
};

struct NotificationAuthorizationOptions {
    bool badge = false;
    bool sound = false;
    bool alert = false;
    bool providesAppNotificationSettings = false;
    friend bool operator==(const NotificationAuthorizationOptions&,
                           const NotificationAuthorizationOptions&) = default;
};

struct NotificationPresentationOptions {
    bool banner = false;
    bool list = false;
    bool sound = false;
    bool badge = false;
    friend bool operator==(const NotificationPresentationOptions&,
                           const NotificationPresentationOptions&) = default;
};

struct NotificationAction {
    QString identifier;
    QString title;
    bool opensApplication = false;
    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// A kind of notification with its buttons. With `reportsDismissal` the user's dismissal reaches
// the delegate as a response with dismissActionIdentifier.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;
    bool reportsDismissal = false;
    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

enum class NotificationInterruptionLevel { passive, active, timeSensitive, critical };

struct NotificationContent {
    QString title;
    QString body;
    bool playsDefaultSound = false;
    QString categoryIdentifier;
    QString threadIdentifier; // notifications of one thread belong together
    NotificationInterruptionLevel interruptionLevel = NotificationInterruptionLevel::active;
    double relevanceScore = 0;
    // When the notification stops meaning anything (a meeting's notice once the meeting has
    // begun): it is taken off the screen then, and not shown at all if it falls due later.
    std::optional<Date> expirationDate;
    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// A notification to show once, `timeInterval` seconds after it was added. Adding a request whose
// identifier is pending replaces the pending one.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    TimeInterval timeInterval = 0;
    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// A request waiting for its time, and the instant it is due.
struct PendingNotificationRequest {
    NotificationRequest request;
    Date fireDate;
    friend bool operator==(const PendingNotificationRequest&,
                           const PendingNotificationRequest&) = default;
};

struct DeliveredNotification {
    NotificationRequest request;
    Date date;
};

// The user's answer to a delivered notification: one of its category's action identifiers,
// defaultActionIdentifier (the notification itself was clicked) or dismissActionIdentifier.
struct NotificationResponse {
    DeliveredNotification notification;
    QString actionIdentifier;
};

struct UserNotificationError {
    enum class Code {
        serviceConnectionInterrupted, // the connection to the notification service is gone
        invalidRequest,               // no identifier, or a delay that is not a positive number
    };
    Code code = Code::invalidRequest;
    QString message;
    friend bool operator==(const UserNotificationError&, const UserNotificationError&) = default;
};

// Told how to present a notification that is due and what the user answered. Completions may
// be called later, but exactly once.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual void willPresent(const DeliveredNotification& notification,
                             std::function<void(NotificationPresentationOptions)> completion) = 0;
    virtual void didReceive(const NotificationResponse& response,
                            std::function<void()> completion) = 0;
};

// The desktop's local notifications: categories with actions, requests that fire after a delay,
// the list of pending requests and their removal, and a delegate for presentation and answers.
// Lives on the interface thread; completions run there too, possibly before the call returns.
class UserNotificationCenter {
public:
    static QString defaultActionIdentifier() { return QStringLiteral("default"); }
    static QString dismissActionIdentifier() { return QStringLiteral("dismiss"); }

    virtual ~UserNotificationCenter() = default;

    virtual void notificationSettings(std::function<void(NotificationSettings)> completion) = 0;
    virtual void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) = 0;
    // Replaces every registered category.
    virtual void setNotificationCategories(const QList<NotificationCategory>& categories) = 0;
    virtual void
    add(const NotificationRequest& request,
        std::function<void(std::expected<void, UserNotificationError>)> completion) = 0;
    // Pending requests only; notifications already shown stay.
    virtual void removePendingRequests(const QStringList& identifiers) = 0;
    // In the order they fall due.
    virtual void
    pendingRequests(std::function<void(QList<PendingNotificationRequest>)> completion) = 0;
    // Not owned; null removes it.
    virtual void setDelegate(UserNotificationCenterDelegate* delegate) = 0;

    // The notifications that fell due and are still on screen or waiting to be shown, oldest
    // first. A centre that cannot tell answers with none.
    virtual void
    deliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion);
    // Takes the delivered notifications of these requests off the screen; pending requests stay.
    virtual void removeDeliveredNotifications(const QStringList& identifiers);
    // True while notifications that fell due cannot be shown because the notification service
    // is gone; they are shown when it comes back, unless they have expired by then.
    [[nodiscard]] virtual bool hasLostService() const { return false; }
};

} // namespace orvel
