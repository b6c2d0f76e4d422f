#include "OrvelUI/Notch/NotchModuleList.h"

#include "OrvelUI/Notch/AwakeModules.h"
#include "OrvelUI/Notch/SystemMonitorModules.h"

namespace orvel {

std::vector<NotchModuleFactory> standardNotchModules() {
    // In this order, each where it belongs once it exists: "awake", "battery", "systemmonitor",
    // "timer", "focus", "shelf", "nowplaying", "clipboard" (only with a clipboard store),
    // "weather", "bluetooth", "systemhud", "capture", "window", "dictation", "menubar",
    // "notifications", "forcedelete". A factory answers null to leave its module out.
    std::vector<NotchModuleFactory> modules;
    modules.push_back(awakeModuleFactory());
    modules.push_back(batteryModuleFactory());
    modules.push_back(systemMonitorModuleFactory());
    return modules;
}

std::unique_ptr<NotchModules> makeNotch(SubsystemContext& context,
                                        std::function<void()> openSettings) {
    NotchCoordinator::Environment environment;
    environment.scheduler = &context.scheduler;
    environment.now = context.now;
    environment.keepAwake = context.keepAwake;
    environment.metrics = context.metrics;
    environment.openSettings = std::move(openSettings);
    auto coordinator =
        std::make_shared<NotchCoordinator>(std::move(environment), standardNotchModules());
    return std::make_unique<NotchModules>(notchModules(std::move(coordinator)));
}

} // namespace orvel
