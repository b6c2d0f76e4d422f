/*
 * Builds the factory that puts a system monitor into the notch. Given a context with a metrics
 * store, it creates the module, ties it to the notch controller, the band check and the
 * notification history, and then wraps it in a registration whose hooks carry settings and the
 * dashboard request back to it.
 */
#include "SystemMonitorUI/SystemMonitorModuleRegistration.h"

#include "OrvelCore/Settings.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemMonitorModule.h"

#include <QUuid>

namespace orvel {

NotchModuleFactory systemMonitorModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        if (!context.metrics) {
            return std::nullopt;
        }
        // The raw pointer stays in use after the registration takes ownership below: both hooks
        // capture it, so they may run only while the module lives.
        auto* monitor = new SystemMonitorModule(context.metrics, context.scheduler);
        monitor->setController(&context.controller);
        if (context.isBandFreeFor) {
            monitor->setBandAvailability([isFree = context.isBandFreeFor] {
                return isFree(QString::fromLatin1(SystemMonitorModule::moduleID));
            });
        }
        // Every alert also stays in the notifications' history, shown or not.
        if (context.recordNotification) {
            monitor->setOnAlert(
                [record = context.recordNotification, now = context.now](const MetricAlert& alert) {
                    NotchNotification notice;
                    notice.createdAt = now();
                    // The rule's id plus the firing time in seconds, to three decimals, keeps two
                    // firings of one rule apart in the history.
                    notice.id = QStringLiteral("systemmonitor.alert.%1.%2")
                                    .arg(alert.id.toString(QUuid::WithoutBraces))
                                    .arg(notice.createdAt.secondsSinceReference, 0, 'f', 3);
                    notice.title = alertMessage(alert);
                    record(notice);
                });
        }
        NotchModuleRegistration made = registration(std::unique_ptr<NotchModule>(monitor));
        made.hooks.applySettings = [monitor](const Settings& effective) {
            monitor->setAlertRules(effective.systemAlertRules);
            monitor->store().setEconomyPace(effective.systemEconomyPace);
        };
        made.hooks.openSystemMonitorDashboard = [monitor] {
            monitor->openSystemMonitorDashboard();
        };
        return made;
    };
}

} // namespace orvel
