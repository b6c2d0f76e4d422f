/*
 * Answers the notification centre's two callbacks and passes what happened on to the application's
 * handlers. Showing a notification and answering one are independent paths that share no changing
 * state.
 */
#include "NotificationsKit/NotificationDelegate.h"

#include "OrvelCore/AlertPlan.h"
#include "OrvelCore/Hashing.h"

namespace orvel {

NotificationDelegate::NotificationDelegate(std::function<void(const Interaction&)> onInteraction,
                                           std::function<void()> onAlertShown)
    : m_onInteraction(std::move(onInteraction))
    , m_onAlertShown(std::move(onAlertShown)) {}

void NotificationDelegate::willPresent(
    const DeliveredNotification& notification,
    std::function<void(NotificationPresentationOptions)> completion) {
    const std::string_view prefix = PlannedAlert::identifierPrefix;
    // The identifier's prefix alone tells an alert from other notices, so onAlertShown skips the
    // others while m_onShown gets them all.
    const bool isAlert = notification.request.identifier.startsWith(
        QLatin1StringView(prefix.data(), static_cast<qsizetype>(prefix.size())));
    if (isAlert && m_onAlertShown) {
        m_onAlertShown();
    }
    completion(NotificationPresentationOptions{true, true, true, false});
    // Told after the answer, so the notice is on its way to the screen when it is counted.
    if (m_onShown) {
        m_onShown(notification);
    }
}

void NotificationDelegate::didReceive(const NotificationResponse& response,
                                      std::function<void()> completion) {
    if (m_onInteraction) {
        m_onInteraction(
            Interaction{response.notification.request.identifier, response.actionIdentifier});
    }
    // The centre's completion runs even without an interaction handler, and only after the handler
    // has returned.
    completion();
}

// Covers the same two fields as the equality, so equal interactions hash alike.
std::size_t qHash(const NotificationDelegate::Interaction& interaction, std::size_t seed) {
    seed = hashing::text(seed, interaction.alertIdentifier);
    return hashing::text(seed, interaction.action);
}

} // namespace orvel
