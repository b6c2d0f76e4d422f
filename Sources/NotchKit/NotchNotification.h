#pragma once

#include "OrvelBase/Date.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvel {

// One button of a notch notification: the id handed back when it is chosen, its text, and
// whether it is drawn in the accent (true) or neutral.
struct NotchNotificationAction {
    QString id;
    QString title;
    bool isPrimary = false;

    friend bool operator==(const NotchNotificationAction&,
                           const NotchNotificationAction&) = default;
};

// A notice of the application for the notch. A later notice with the same id replaces the
// earlier one in the history; no actions means no buttons and the short display time.
struct NotchNotification {
    QString id;
    QString title;
    std::optional<QString> detail;
    QList<NotchNotificationAction> actions;
    Date createdAt;

    friend bool operator==(const NotchNotification&, const NotchNotification&) = default;
};

std::size_t qHash(const NotchNotificationAction& action, std::size_t seed = 0);
// The detail with a presence marker before its text, the actions as their count and then each.
std::size_t qHash(const NotchNotification& notification, std::size_t seed = 0);

} // namespace orvel
