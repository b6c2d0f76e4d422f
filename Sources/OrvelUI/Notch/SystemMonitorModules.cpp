#include "OrvelUI/Notch/SystemMonitorModules.h"

#include "Platform/StatusItem/TrayStatusItem.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/SystemStatusItem.h"

namespace orvel {

SubsystemFactory<SystemStatusItemSeam> systemStatusItemFactory(
    std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem) {
    if (!makeStatusItem) {
        makeStatusItem = [](const QString& id) -> std::unique_ptr<StatusItem> {
            return std::make_unique<TrayStatusItem>(id);
        };
    }
    return [makeStatusItem](SubsystemContext& context) -> std::unique_ptr<SystemStatusItemSeam> {
        if (!context.metrics) {
            return nullptr;
        }
        return std::make_unique<SystemStatusItem>(context.metrics, makeStatusItem);
    };
}

} // namespace orvel
