#include "NotchModules/Battery/BatteryRegistration.h"

#include "NotchModules/Battery/BatteryModule.h"
#include "SystemMetrics/BatterySource.h"

namespace orvel {

NotchModuleFactory batteryModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(std::make_unique<BatteryModule>(std::make_shared<BatterySource>(true),
                                                            context.scheduler));
    };
}

} // namespace orvel
