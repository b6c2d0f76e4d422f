/*
 * Gives the alert actions their localized button titles, and lets categories and actions serve as
 * Qt hash keys by hashing their integer values.
 */
#include "NotificationsKit/AlertActions.h"

#include "OrvelBase/Localization.h"

#include <QHashFunctions>

namespace orvel {

QString title(AlertAction action) {
    switch (action) {
    case AlertAction::join:
        return localized("NotificationsKit", QStringLiteral("Katıl"));
    case AlertAction::snooze5:
        return localized("NotificationsKit", QStringLiteral("5 dk ertele"));
    case AlertAction::dismiss:
        return localized("NotificationsKit", QStringLiteral("Kapat"));
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about an unhandled new action.
    return {};
}

std::size_t qHash(AlertCategory category, std::size_t seed) {
    return ::qHash(static_cast<int>(category), seed);
}

std::size_t qHash(AlertAction action, std::size_t seed) {
    return ::qHash(static_cast<int>(action), seed);
}

} // namespace orvel
