/*
 * Builds the battery module on demand, giving each one a new battery source over the same shared
 * power sources.
 */
#include "NotchModules/Battery/BatteryRegistration.h"

#include "NotchModules/Battery/BatteryModule.h"
#include "SystemMetrics/BatterySource.h"

namespace orvel {

NotchModuleFactory batteryModuleFactory(std::shared_ptr<PowerSources> powerSources) {
    // The factory keeps its own share, so repeated calls work.
    return [powerSources = std::move(powerSources)](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        return registration(std::make_unique<BatteryModule>(
            std::make_shared<BatterySource>(powerSources), context.scheduler));
    };
}

} // namespace orvel
