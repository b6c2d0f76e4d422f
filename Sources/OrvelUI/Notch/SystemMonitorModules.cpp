/*
 * Builds the factories that give the application its battery module, its system monitor module and
 * its metrics tray item. Each outer function returns a closure that runs later, with the context
 * it is then handed. The two products fed by the shared metrics store come out as null when the
 * context has no store, while the battery module is given a source of its own. Alerts raised by
 * the monitor are turned into notifications and passed to the context's recorder.
 */
#include "OrvelUI/Notch/SystemMonitorModules.h"

#include "NotchModules/BatteryModule.h"
#include "OrvelCore/Settings.h"
#include "Platform/StatusItem/TrayStatusItem.h"
#include "SystemMetrics/BatterySource.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemMonitorModule.h"
#include "SystemMonitorUI/SystemStatusItem.h"

namespace orvel {

namespace {

// The monitor module with the settings it takes on every pass.
class SettingsFedSystemMonitorModule final : public SystemMonitorModule, public NotchModuleHooks {
public:
    using SystemMonitorModule::SystemMonitorModule;

    void connect(const NotchHost::Callbacks&) override {}
    void applySettings(const Settings& effective) override {
        // Both values come from the effective settings on each pass, so a changed rule or pace
        // takes hold without building the module again.
        setAlertRules(effective.systemAlertRules);
        store().setEconomyPace(effective.systemEconomyPace);
    }
};

} // namespace

NotchModuleFactory batteryModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        return std::make_unique<BatteryModule>(std::make_shared<BatterySource>(true),
                                               context.scheduler);
    };
}

NotchModuleFactory systemMonitorModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        if (!context.metrics) {
            return nullptr;
        }
        auto module =
            std::make_unique<SettingsFedSystemMonitorModule>(context.metrics, context.scheduler);
        module->setController(&context.controller);
        if (context.isBandFreeFor) {
            // The callback is copied into the closure, which therefore needs nothing from the
            // context once this factory has returned.
            module->setBandAvailability([isFree = context.isBandFreeFor] {
                return isFree(QString::fromLatin1(SystemMonitorModule::moduleID));
            });
        }
        // Every alert also stays in the notifications' history, shown or not.
        if (context.recordNotification) {
            module->setOnAlert(
                [record = context.recordNotification, now = context.now](const MetricAlert& alert) {
                    NotchNotification notice;
                    notice.createdAt = now();
                    // The alert's id is joined with the time to three decimals, so one alert
                    // raised at two different moments gets two entries: a time of 12.5 ends the id
                    // in "12.500".
                    notice.id = QStringLiteral("systemmonitor.alert.%1.%2")
                                    .arg(alert.id.toString(QUuid::WithoutBraces))
                                    .arg(notice.createdAt.secondsSinceReference, 0, 'f', 3);
                    notice.title = alertMessage(alert);
                    record(notice);
                });
        }
        return module;
    };
}

SubsystemFactory<SystemStatusItemSeam> systemStatusItemFactory(
    std::function<std::unique_ptr<StatusItem>(const QString& id)> makeStatusItem) {
    // The default is filled in before the closure below copies the maker, so the tray item is
    // handed a callable one.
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
