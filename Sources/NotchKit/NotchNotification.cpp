/*
 * Hashes notifications and their buttons by feeding each field into a running seed, so the order
 * of fields and buttons counts. The fields are those that equality compares; one added there
 * belongs here too.
 */
#include "NotchKit/NotchNotification.h"

#include "OrvelCore/Hashing.h"

namespace orvel {

std::size_t qHash(const NotchNotificationAction& action, std::size_t seed) {
    seed = hashing::text(seed, action.id);
    seed = hashing::text(seed, action.title);
    return hashing::plain(seed, action.isPrimary);
}

std::size_t qHash(const NotchNotification& notification, std::size_t seed) {
    seed = hashing::text(seed, notification.id);
    seed = hashing::text(seed, notification.title);
    seed = hashing::optional(seed, notification.detail, [](std::size_t s, const QString& detail) {
        return hashing::text(s, detail);
    });
    seed = hashing::plain(seed, static_cast<qint64>(notification.actions.size()));
    for (const NotchNotificationAction& action : notification.actions) {
        // The seed so far is passed on, chaining each button's hash to everything before it.
        seed = qHash(action, seed);
    }
    return hashing::combine(seed, qHash(notification.createdAt));
}

} // namespace orvel
