/*
 * Turns delayed notification requests into presentations. add() checks a request, then stores it
 * in m_pending with a scheduler timer that calls fire(); fire() takes it out again, drops it if it
 * has expired, asks the delegate for options and ends in present(). Subclasses step in through
 * refusal(), keeps() and present(), and report answers through respond(). m_pending is the record
 * of what still waits: erasing an entry there is how replacement and removal cancel a request.
 */
#include "Platform/UserNotifications/ScheduledNotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace orvel {

ScheduledNotificationCenter::ScheduledNotificationCenter(Scheduler& scheduler,
                                                         std::function<Date()> now)
    : m_scheduler(scheduler)
    , m_now(std::move(now)) {}

ScheduledNotificationCenter::~ScheduledNotificationCenter() = default;

void ScheduledNotificationCenter::setNotificationCategories(
    const QList<NotificationCategory>& categories) {
    m_categories = categories;
}

std::optional<UserNotificationError>
ScheduledNotificationCenter::refusal(const NotificationRequest&) {
    return std::nullopt;
}

bool ScheduledNotificationCenter::keeps(const NotificationRequest&) {
    return true;
}

void ScheduledNotificationCenter::add(
    const NotificationRequest& request,
    std::function<void(std::expected<void, UserNotificationError>)> completion) {
    if (request.identifier.isEmpty()) {
        completion(std::unexpected(
            UserNotificationError{UserNotificationError::Code::invalidRequest,
                                  QStringLiteral("bildirim isteğinin kimliği yok")}));
        return;
    }
    // isfinite() rejects NaN, which the comparison alone would let through, since NaN <= 0 is
    // false.
    if (!std::isfinite(request.timeInterval) || request.timeInterval <= 0) {
        completion(
            std::unexpected(UserNotificationError{UserNotificationError::Code::invalidRequest,
                                                  QStringLiteral("bildirim gecikmesi geçersiz")}));
        return;
    }
    // Every check comes before the old entry is erased, so a refused request leaves a pending one
    // with the same identifier in place.
    if (auto error = refusal(request)) {
        completion(std::unexpected(std::move(*error)));
        return;
    }
    // A request with a pending identifier replaces it: its old timer goes with it.
    m_pending.erase(request.identifier);
    // The erase above has already happened, so pendingCount() no longer includes the request being
    // replaced, and a request dropped here still takes the old one with it.
    if (keeps(request)) {
        Entry entry{PendingNotificationRequest{request, now() + request.timeInterval}, {}};
        const QString identifier = request.identifier;
        // The callback carries its own copy of the identifier, as the caller's request may be gone
        // when the delay ends; fire() finds the rest in m_pending.
        entry.timer =
            m_scheduler.after(request.timeInterval, [this, identifier] { fire(identifier); });
        m_pending.insert_or_assign(identifier, std::move(entry));
    }
    completion({});
}

void ScheduledNotificationCenter::removePendingRequests(const QStringList& identifiers) {
    for (const QString& identifier : identifiers) {
        m_pending.erase(identifier);
    }
}

void ScheduledNotificationCenter::pendingRequests(
    std::function<void(QList<PendingNotificationRequest>)> completion) {
    QList<PendingNotificationRequest> requests;
    requests.reserve(static_cast<qsizetype>(m_pending.size()));
    for (const auto& [identifier, entry] : m_pending) {
        requests.append(entry.pending);
    }
    // The map yields identifier order, and the stable sort keeps it among equal dates: a and c due
    // at 9 and b at 5 come out as b, a, c.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.fireDate < rhs.fireDate; });
    completion(std::move(requests));
}

void ScheduledNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate) {
    m_delegate = delegate;
}

void ScheduledNotificationCenter::respond(const DeliveredNotification& notification,
                                          const QString& actionIdentifier) {
    if (m_delegate != nullptr) {
        m_delegate->didReceive(NotificationResponse{notification, actionIdentifier}, [] {});
    }
}

std::optional<NotificationCategory>
ScheduledNotificationCenter::category(const QString& identifier) const {
    for (const NotificationCategory& category : m_categories) {
        if (category.identifier == identifier) {
            return category;
        }
    }
    return std::nullopt;
}

bool ScheduledNotificationCenter::hasExpired(const NotificationRequest& request) const {
    const std::optional<Date>& expiration = request.content.expirationDate;
    // The expiration instant itself counts as expired: with an expiration of 100, now at 99 gives
    // false and at 100 true.
    return expiration && !(now() < *expiration);
}

bool ScheduledNotificationCenter::isPending(const QString& identifier) const {
    return m_pending.contains(identifier);
}

void ScheduledNotificationCenter::fire(const QString& identifier) {
    const auto found = m_pending.find(identifier);
    if (found == m_pending.end()) {
        return;
    }
    const DeliveredNotification notification{found->second.pending.request, now()};
    // The request stops being pending the moment it is due, whatever presenting it costs.
    m_pending.erase(found);
    if (hasExpired(notification.request)) {
        return; // what it announces is over: nobody is asked, nothing is shown
    }
    if (m_delegate == nullptr) {
        // Desktop notification services show every notification; without a delegate there is
        // nobody to ask, so it is shown in full.
        present(notification, NotificationPresentationOptions{true, true, true, false});
        return;
    }
    // The delegate may answer after fire() has returned, so the closure owns a copy of the
    // notification, and the ticket is checked before the centre is used.
    m_delegate->willPresent(notification, [this, lifetime = m_lifetime.ticket(),
                                           notification](NotificationPresentationOptions options) {
        if (lifetime.isCurrent()) {
            present(notification, options);
        }
    });
}

} // namespace orvel
