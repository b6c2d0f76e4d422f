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

} // namespace orvel
