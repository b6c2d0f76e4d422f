/*
 * Gives a sink working defaults for what it does not override: identifiers are read off the
 * pending requests, expiry is dropped, and the on-screen operations answer at once with nothing
 * done.
 */
#include "NotificationsKit/NotificationSink.h"

namespace orvel {

void NotificationSink::pendingIdentifiers(std::function<void(QSet<QString>)> completion) {
    pendingNotifications([completion = std::move(completion)](PendingNotifications pending) {
        QSet<QString> identifiers;
        identifiers.reserve(pending.size());
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            identifiers.insert(it.key());
        }
        completion(std::move(identifiers));
    });
}

// The expiry instant is ignored, and the request goes through the virtual schedule(), so a sink
// that implements only that one still receives it.
void NotificationSink::scheduleExpiring(const QString& identifier, const QString& title,
                                        const QString& body, TimeInterval after, Date,
                                        const QString& categoryIdentifier,
                                        const QString& threadIdentifier,
                                        ScheduleCompletion completion) {
    schedule(identifier, title, body, after, categoryIdentifier, threadIdentifier,
             std::move(completion));
}

void NotificationSink::deliveredIdentifiers(std::function<void(QSet<QString>)> completion) {
    // With an empty set, a caller that withdraws what is listed here finds nothing to take down.
    completion({});
}

void NotificationSink::withdraw(const QStringList&, std::function<void()> completion) {
    completion();
}

} // namespace orvel
