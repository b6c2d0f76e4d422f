/*
 * Builds the timer module from the host's context and ties the host's callbacks to it.
 */
#include "NotchModules/Timer/TimerRegistration.h"

#include "NotchModules/Timer/TimerModule.h"
#include "OrvelCore/Calendar.h"

namespace orvel {

NotchModuleFactory timerModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto* timer = new TimerModule(context.scheduler, context.now, Calendar::current());
        timer->setAwake(context.keepAwake);
        // Ownership passes to the registration here. The raw pointer stays behind for the hooks
        // below, which must not be called after the module is destroyed.
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(timer));
        made.hooks.connect = [timer](const NotchHostCallbacks& callbacks) {
            // Until connect runs, finished rounds are reported to nobody and no desktop notice is
            // posted.
            timer->setOnStreakChanged(callbacks.onStreakChanged);
            timer->setNotices(callbacks.postNotice, callbacks.withdrawNotice);
        };
        made.hooks.restorePomodoroStreak = [timer](std::int64_t streak,
                                                   std::optional<Date> lastDay) {
            timer->restoreStreak(streak, lastDay);
        };
        made.hooks.clockMayHaveJumped = [timer] { timer->recheck(); };
        return made;
    };
}

} // namespace orvel
