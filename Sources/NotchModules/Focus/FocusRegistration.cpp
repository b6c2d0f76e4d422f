#include "NotchModules/Focus/FocusRegistration.h"

#include "NotchKit/NotchController.h"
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

NotchModuleFactory focusModuleFactory(std::shared_ptr<DesktopFocus> focus) {
    return [focus = std::move(focus)](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        auto module = std::make_unique<FocusModule>(FocusModule::probe(focus), context.scheduler);
        module->setChanges(FocusModule::changes(focus));
        const auto command = notificationSettingsCommand([](const QString& program) {
            return !QStandardPaths::findExecutable(program).isEmpty();
        });
        // Without a settings program the pane offers no pill rather than one that does nothing.
        if (command) {
            // The controller outlives every module of the notch.
            NotchController* controller = &context.controller;
            module->setOpenFocusSettings([controller, program = *command] {
                // The settings window opens over a calm notch, not under the expanded one.
                controller->setState(NotchState::calm);
                QProcess::startDetached(program.first, program.second);
            });
        }
        return registration(std::move(module));
    };
}

} // namespace orvel
