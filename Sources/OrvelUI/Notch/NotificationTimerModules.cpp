/*
 * Each factory returns a closure that captures nothing and builds a new module per call, so
 * scheduler, clock and keep-awake controller come from the context given to that call.
 */
#include "OrvelUI/Notch/NotificationTimerModules.h"

namespace orvel {

NotchModuleFactory timerModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        auto timer =
            std::make_unique<AppTimerModule>(context.scheduler, context.now, Calendar::current());
        timer->setAwake(context.keepAwake);
        return timer;
    };
}

NotchModuleFactory notificationsModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        return std::make_unique<AppNotificationsModule>(context.scheduler);
    };
}

} // namespace orvel
