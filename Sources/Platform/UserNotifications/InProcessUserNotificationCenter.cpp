/*
 * Imitates a notification service in memory, including permission, expiry, removal and the user's
 * answers. Due notifications arrive in present, which holds them while permission is missing and
 * otherwise records them with an answered and a closed flag under one shared index. Expiry timers
 * and removals set the closed flag, simulated responses the answered flag, and either takes the
 * notification off the screen while its record stays. Granting permission through setSettings
 * releases the held ones.
 */
#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"

#include <algorithm>

namespace orvel {

InProcessUserNotificationCenter::InProcessUserNotificationCenter(Scheduler& scheduler,
                                                                 std::function<Date()> now)
    : ScheduledNotificationCenter(scheduler, std::move(now)) {}

void InProcessUserNotificationCenter::notificationSettings(
    std::function<void(NotificationSettings)> completion) {
    completion(m_settings);
}

void InProcessUserNotificationCenter::requestAuthorization(
    NotificationAuthorizationOptions options,
    std::function<void(std::expected<bool, UserNotificationError>)> completion) {
    m_authorizationRequests.push_back(options);
    completion(m_authorizationAnswer);
}

void InProcessUserNotificationCenter::setSettings(NotificationSettings settings) {
    m_settings = settings;
    if (!allowsNotifications()) {
        return;
    }
    // Emptied before the loop, so that a held notification is released once, and those that
    // expired during the wait are dropped with the old list.
    std::vector<Presentation> held = std::exchange(m_held, {});
    for (const Presentation& presentation : held) {
        if (!hasExpired(presentation.notification.request)) {
            present(presentation.notification, presentation.options);
        }
    }
}

bool InProcessUserNotificationCenter::allowsNotifications() const {
    return m_settings.authorizationStatus == NotificationAuthorizationStatus::authorized ||
           m_settings.authorizationStatus == NotificationAuthorizationStatus::provisional;
}

bool InProcessUserNotificationCenter::isOnScreen(std::size_t index) const {
    const Presentation& presentation = m_presented[index];
    // A presentation with neither banner nor list, such as sound alone, is recorded but does not
    // count as on screen, so it is not listed as delivered and cannot be answered or withdrawn.
    return !m_answered[index] && !m_closed[index] &&
           (presentation.options.banner || presentation.options.list);
}

void InProcessUserNotificationCenter::withdraw(std::size_t index) {
    // The entry is flagged rather than erased, because the flags and the expiry timers refer to
    // presentations by index.
    m_closed[index] = true;
    m_expiries.erase(index);
    m_withdrawn.append(m_presented[index].notification.request.identifier);
}

void InProcessUserNotificationCenter::deliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    QList<DeliveredNotification> delivered;
    for (std::size_t index = 0; index < m_presented.size(); ++index) {
        if (isOnScreen(index)) {
            delivered.append(m_presented[index].notification);
        }
    }
    for (const Presentation& presentation : m_held) {
        delivered.append(presentation.notification);
    }
    completion(std::move(delivered));
}

void InProcessUserNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers) {
    // Held notifications were not on screen, so they go without an entry in m_withdrawn.
    std::erase_if(m_held, [&](const Presentation& presentation) {
        return identifiers.contains(presentation.notification.request.identifier);
    });
    for (std::size_t index = 0; index < m_presented.size(); ++index) {
        if (isOnScreen(index) &&
            identifiers.contains(m_presented[index].notification.request.identifier)) {
            withdraw(index);
        }
    }
}

bool InProcessUserNotificationCenter::simulateResponse(const QString& requestIdentifier,
                                                       const QString& actionIdentifier) {
    // A dismissal takes its own path because whether it brings a response depends on the category.
    if (actionIdentifier == dismissActionIdentifier()) {
        return simulateDismissal(requestIdentifier);
    }
    const auto shown = takeShown(requestIdentifier);
    if (!shown) {
        return false;
    }
    respond(*shown, actionIdentifier);
    return true;
}

bool InProcessUserNotificationCenter::simulateDismissal(const QString& requestIdentifier) {
    const auto shown = takeShown(requestIdentifier);
    if (!shown) {
        return false;
    }
    const auto found = category(shown->request.content.categoryIdentifier);
    if (found && found->reportsDismissal) {
        respond(*shown, dismissActionIdentifier());
    }
    // True says that a notification was dismissed, even if its category does not report dismissals
    // and no response was sent.
    return true;
}

std::optional<DeliveredNotification>
InProcessUserNotificationCenter::takeShown(const QString& requestIdentifier) {
    // Newest first; the decrement inside the test lets the unsigned index stop at 0 without
    // wrapping, so two entries are visited as 1, then 0.
    for (std::size_t index = m_presented.size(); index-- > 0;) {
        const Presentation& presentation = m_presented[index];
        if (presentation.notification.request.identifier != requestIdentifier) {
            continue;
        }
        // The newest presentation decides alone: once it is answered or closed, an older one with
        // the same identifier is not tried.
        if (!isOnScreen(index)) {
            return std::nullopt;
        }
        m_answered[index] = true;
        return presentation.notification;
    }
    return std::nullopt;
}

std::optional<UserNotificationError>
InProcessUserNotificationCenter::refusal(const NotificationRequest&) {
    return m_addFailure;
}

bool InProcessUserNotificationCenter::keeps(const NotificationRequest& request) {
    // A pending identifier is kept even when the capacity is used up; a new one needs a free
    // place.
    return !m_capacity || isPending(request.identifier) || pendingCount() < *m_capacity;
}

void InProcessUserNotificationCenter::present(const DeliveredNotification& notification,
                                              NotificationPresentationOptions options) {
    if (!allowsNotifications()) {
        m_held.push_back(Presentation{notification, options});
        return;
    }
    // The three containers must grow together, so that one index finds a presentation and both its
    // flags.
    const std::size_t index = m_presented.size();
    m_presented.push_back(Presentation{notification, options});
    m_answered.push_back(false);
    m_closed.push_back(false);
    const std::optional<Date>& expiration = notification.request.content.expirationDate;
    if (expiration && isOnScreen(index)) {
        // The timer captures the index because m_presented may reallocate before it runs. It
        // checks the screen again, as an answer sets a flag and leaves the timer in place.
        m_expiries.insert_or_assign(
            index, scheduler().after(std::max(0.0, *expiration - now()), [this, index] {
                if (isOnScreen(index)) {
                    withdraw(index);
                }
            }));
    }
}

} // namespace orvel
