#pragma once

#include "Platform/UserNotifications/UserNotificationCenter.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace orvel {

// Installed on the notification centre: shows every notification as a banner, in the list and
// with sound, and hands each answer of the user (an action, a click, a dismissal) to the
// application as an Interaction. It knows nothing of meetings.
class NotificationDelegate final : public UserNotificationCenterDelegate {
public:
    struct Interaction {
        // The answered request's identifier as scheduled ("orvel.alert." ids for our alerts).
        QString alertIdentifier;
        // An AlertAction's raw value, or the centre's default or dismiss action identifier.
        QString action;
        friend bool operator==(const Interaction&, const Interaction&) = default;
    };

    // `onInteraction` receives every answer, unfiltered. `onAlertShown` is called for each of
    // the application's alerts the centre is about to show (the usage event "notification
    // shown"); it may be empty.
    explicit NotificationDelegate(std::function<void(const Interaction&)> onInteraction,
                                  std::function<void()> onAlertShown = {});

    // Called with every notification of the application the centre is about to show, the
    // meeting alerts and every other notice alike; empty calls nothing.
    void setOnShown(std::function<void(const DeliveredNotification&)> onShown) {
        m_onShown = std::move(onShown);
    }

    void willPresent(const DeliveredNotification& notification,
                     std::function<void(NotificationPresentationOptions)> completion) override;
    void didReceive(const NotificationResponse& response,
                    std::function<void()> completion) override;

private:
    std::function<void(const Interaction&)> m_onInteraction;
    std::function<void()> m_onAlertShown;
    std::function<void(const DeliveredNotification&)> m_onShown;
};

std::size_t qHash(const NotificationDelegate::Interaction& interaction, std::size_t seed = 0);

} // namespace orvel
