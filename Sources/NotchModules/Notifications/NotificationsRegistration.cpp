/*
 * Makes the factory that creates the notifications module and ties it to the host. Notices come in
 * through the hooks, of which only presentNotification asks for a band, and chosen buttons go out
 * through the callback handed over in connect.
 */
#include "NotchModules/Notifications/NotificationsRegistration.h"

#include "NotchModules/Notifications/NotificationsModule.h"

namespace orvel {

NotchModuleFactory notificationsModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        // The registration takes ownership, while the hooks keep this plain pointer, so they must
        // not be called once the module is gone.
        auto* notifications = new NotificationsModule(context.scheduler);
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(notifications));
        made.hooks.presentNotification = [notifications](const NotchNotification& notification) {
            notifications->present(notification);
        };
        made.hooks.recordNotification = [notifications](const NotchNotification& notification) {
            notifications->record(notification);
        };
        // The desktop already showed it: it joins the history without a band of its own.
        made.hooks.noticePosted = [notifications](const NotchNotification& notification) {
            notifications->record(notification);
        };
        made.hooks.connect = [notifications](const NotchHostCallbacks& callbacks) {
            // Until this is set, choosing a button only dismisses the notice.
            notifications->setOnAction(callbacks.onNotificationAction);
        };
        return made;
    };
}

} // namespace orvel
