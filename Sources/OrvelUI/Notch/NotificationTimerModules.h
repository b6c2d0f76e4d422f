#pragma once

// The notifications and timer notch modules as the application wires them: notices presented
// through the host and their buttons handed back, the timer's stored streak, its keep-awake
// controller and its look at the clock after a wake.

#include "NotchModules/NotificationsModule.h"
#include "NotchModules/TimerModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

// The notices of the host go to the module; a chosen button goes to the application.
class AppNotificationsModule final : public NotificationsModule,
                                     public NotchNotificationSink,
                                     public NotchModuleHooks {
public:
    using NotificationsModule::NotificationsModule;

    void presentNotification(const NotchNotification& notification) override {
        present(notification);
    }
    void recordNotification(const NotchNotification& notification) override {
        record(notification);
    }
    void connect(const NotchHost::Callbacks& callbacks) override {
        setOnAction(callbacks.onNotificationAction);
    }
    void applySettings(const Settings&) override {}
};

// The timer with the stored streak, the application's callback for every finished work round
// and a fresh look at its deadline whenever the machine woke or the clock moved.
class AppTimerModule final : public TimerModule,
                             public NotchModuleHooks,
                             public NotchStreakKeeper,
                             public NotchClockWatcher {
public:
    using TimerModule::TimerModule;

    void connect(const NotchHost::Callbacks& callbacks) override {
        setOnStreakChanged(callbacks.onStreakChanged);
    }
    void applySettings(const Settings&) override {}
    void restorePomodoroStreak(std::int64_t streak, std::optional<Date> lastDay) override {
        restoreStreak(streak, lastDay);
    }
    void clockMayHaveJumped() override { recheck(); }
};

// The timer on the notch's scheduler and clock, the user's calendar and the shared keep-awake
// controller (without one, countdowns run without keeping the machine awake).
[[nodiscard]] NotchModuleFactory timerModuleFactory();
[[nodiscard]] NotchModuleFactory notificationsModuleFactory();

} // namespace orvel
