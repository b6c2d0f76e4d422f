#include "NotchModules/Focus/FocusRegistration.h"

#include "NotchModules/Focus/FocusModule.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvel {

std::optional<std::pair<QString, QStringList>>
notificationSettingsCommand(const std::function<bool(const QString& program)>& isInstalled) {
    const std::pair<QString, QStringList> candidates[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("xfce4-notifyd-config"), {}},
    };
    for (const auto& candidate : candidates) {
        if (isInstalled(candidate.first)) {
            return candidate;
        }
    }
    return std::nullopt;
}

NotchModuleFactory focusModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto module = std::make_unique<FocusModule>(FocusModule::systemProbe(), context.scheduler);
        module->setOpenFocusSettings([] {
            const auto command = notificationSettingsCommand([](const QString& program) {
                return !QStandardPaths::findExecutable(program).isEmpty();
            });
            // Nothing to open is nothing to report.
            if (command) {
                QProcess::startDetached(command->first, command->second);
            }
        });
        return registration(std::move(module));
    };
}

} // namespace orvel
