#include "OrvelUI/Actions/NotchActions.h"

#include "OrvelCore/SettingsStore.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

namespace {

using Hook = NotchDebugHooks::Hook;

std::function<ActionResult(const QVariant&)> debugHook(const NotchModules& notch, Hook hook) {
    return [&notch, hook](const QVariant& parameter) -> ActionResult {
        if (!notch.debugHooks) {
            return actionUnavailable(QStringLiteral("no notch"));
        }
        const auto ran = notch.debugHooks->runDebugHook(hook, parameter);
        if (!ran) {
            using Failure = ApplicationActions::Failure;
            return std::unexpected(
                Failure{ran.error().kind == NotchDebugHooks::Refusal::Kind::invalidParameter
                            ? Failure::Kind::invalidParameter
                            : Failure::Kind::unavailable,
                        ran.error().message});
        }
        return {};
    };
}

NamedAction moduleSwitch(SettingsStore& settings, const NotchModules& notch,
                         const QString& module) {
    const auto isOn = [&notch, module] {
        for (const auto& [each, on] : notch.registry->moduleStates()) {
            if (each == module) {
                return on;
            }
        }
        return false;
    };
    return {QStringLiteral("notchModule.") + module,
            QStringLiteral("b"),
            true,
            [isOn] { return QVariant(isOn()); },
            [&settings, module, isOn](const QVariant& parameter) -> ActionResult {
                const bool on = parameter.isValid() ? parameter.toBool() : !isOn();
                QMap<QString, bool> overrides = settings.value(&Settings::moduleOverrides);
                overrides.insert(module, on);
                settings.set(&Settings::moduleOverrides, overrides);
                return {};
            },
            std::nullopt};
}

} // namespace

ActionSource notchActions(SettingsStore& settings, const NotchModules& notch) {
    return [&settings, &notch] {
        ActionList actions;
        actions.push_back({QStringLiteral("toggleNotch"),
                           {},
                           false,
                           [&settings] { return QVariant(settings.snapshot().notchEnabled); },
                           [&settings](const QVariant&) -> ActionResult {
                               settings.set(&Settings::notchEnabled,
                                            !settings.snapshot().notchEnabled);
                               return {};
                           },
                           std::nullopt});
        actions.push_back({QStringLiteral("fileShelf"),
                           QStringLiteral("as"),
                           false,
                           {},
                           debugHook(notch, Hook::shelf),
                           StartVariable{"ORVEL_DEBUG_SHELF", StartVariable::paths()}});
        actions.push_back({QStringLiteral("systemDemo"),
                           {},
                           false,
                           {},
                           debugHook(notch, Hook::systemDemo),
                           StartVariable{"ORVEL_DEBUG_SYSTEM", StartVariable::exactly("demo")}});
        actions.push_back({QStringLiteral("notch"), QStringLiteral("s"), false,
                           [&notch] {
                               return QVariant(notch.debugHooks ? notch.debugHooks->describeNotch()
                                                                : QStringList());
                           },
                           debugHook(notch, Hook::notch),
                           StartVariable{"ORVEL_DEBUG_NOTCH", StartVariable::text()}});
        for (const auto& [module, on] : notch.registry->moduleStates()) {
            actions.push_back(moduleSwitch(settings, notch, module));
        }
        return actions;
    };
}

} // namespace orvel
