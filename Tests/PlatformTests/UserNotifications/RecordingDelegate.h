#pragma once

#include "Platform/UserNotifications/UserNotificationCenter.h"

#include <vector>

namespace orvel::testsupport {

// A centre delegate that writes down what it is asked and answers with fixed options, or holds
// the presentation question until the test answers it.
class RecordingDelegate final : public UserNotificationCenterDelegate {
public:
    NotificationPresentationOptions options{true, true, true, false};
    bool holdsPresentation = false;
    std::vector<DeliveredNotification> presentations;
    std::vector<std::function<void(NotificationPresentationOptions)>> heldPresentations;
    std::vector<NotificationResponse> responses;

    void willPresent(const DeliveredNotification& notification,
                     std::function<void(NotificationPresentationOptions)> completion) override {
        presentations.push_back(notification);
        if (holdsPresentation) {
            heldPresentations.push_back(std::move(completion));
        } else {
            completion(options);
        }
    }
    void didReceive(const NotificationResponse& response,
                    std::function<void()> completion) override {
        responses.push_back(response);
        completion();
    }
};

} // namespace orvel::testsupport
