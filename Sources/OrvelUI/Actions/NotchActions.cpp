/*
 * Offers the notch's actions: the switch for the whole notch, three debug hooks and one switch for
 * each registered module. The switches write to the settings store, while the debug hooks go
 * straight to the notch and pass its refusals on as action failures. The module switches are
 * rebuilt from the registry whenever the list is asked for, so they follow what is registered at
 * that time. Settings and notch are captured by reference and have to outlive the source.
 */
#include "OrvelUI/Actions/NotchActions.h"

#include "OrvelCore/SettingsStore.h"
#include "SubsystemSeams/NotchSeams.h"

namespace orvel {

namespace {

using Hook = NotchDebugHooks::Hook;

// Makes the activate function for one hook. Whether the notch has debug hooks is tested at each
// run, not when the action is listed.
std::function<ActionResult(const QVariant&)> debugHook(const NotchModules& notch, Hook hook) {
    return [&notch, hook](const QVariant& parameter) -> ActionResult {
        if (!notch.debugHooks) {
            return actionUnavailable(QStringLiteral("no notch"));
        }
        const auto ran = notch.debugHooks->runDebugHook(hook, parameter);
        if (!ran) {
            using Failure = ApplicationActions::Failure;
            // The two failure types are separate, so the kind is translated: invalidParameter
            // stays what it is, and every other refusal becomes unavailable. The message is passed
            // on unchanged.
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
    // Asks the registry at each call, so state and toggle work from the current value. A module
    // that is no longer listed counts as off.
    const auto isOn = [&notch, module] {
        for (const auto& [each, on] : notch.registry->moduleStates()) {
            if (each == module) {
                return on;
            }
        }
        return false;
    };
    return {.name = QStringLiteral("notchModule.") + module,
            .parameterType = QStringLiteral("b"),
            .parameterOptional = true,
            .state = [isOn] { return QVariant(isOn()); },
            .activate = [&settings, module, isOn](const QVariant& parameter) -> ActionResult {
                // An invalid QVariant means no value was given, so a module that is on gets false;
                // an explicit true leaves it on.
                const bool on = parameter.isValid() ? parameter.toBool() : !isOn();
                // The setting is one map for all modules, so it is copied, changed in one entry
                // and stored whole. Storing a map with just this module would lose the overrides
                // of the others.
                QMap<QString, bool> overrides = settings.value(&Settings::moduleOverrides);
                overrides.insert(module, on);
                settings.set(&Settings::moduleOverrides, overrides);
                return {};
            }};
}

} // namespace

ActionSource notchActions(SettingsStore& settings, const NotchModules& notch) {
    return [&settings, &notch] {
        ActionList actions;
        actions.push_back(
            {.name = QStringLiteral("toggleNotch"),
             .state = [&settings] { return QVariant(settings.snapshot().notchEnabled); },
             .activate = [&settings](const QVariant&) -> ActionResult {
                 // Reads the setting when it runs, so a change made since the action was listed is
                 // taken into account.
                 settings.set(&Settings::notchEnabled, !settings.snapshot().notchEnabled);
                 return {};
             }});
        // Its reader has no word for "no paths", so even "1" is taken as a path; an empty text
        // gives the empty list.
        actions.push_back({.name = QStringLiteral("fileShelf"),
                           .parameterType = QStringLiteral("as"),
                           .activate = debugHook(notch, Hook::shelf),
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_SHELF",
                                                          .read = StartVariable::paths()}});
        // Takes no parameter: the start text has to be "demo" and serves only as the trigger, so
        // the hook receives an invalid QVariant.
        actions.push_back({.name = QStringLiteral("systemDemo"),
                           .activate = debugHook(notch, Hook::systemDemo),
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_SYSTEM",
                                                          .read = StartVariable::exactly("demo")}});
        actions.push_back({.name = QStringLiteral("notch"),
                           .parameterType = QStringLiteral("s"),
                           .state =
                               [&notch] {
                                   // Without debug hooks the state is an empty list, so the action
                                   // still has a state while there is no notch to describe.
                                   return QVariant(notch.debugHooks
                                                       ? notch.debugHooks->describeNotch()
                                                       : QStringList());
                               },
                           .activate = debugHook(notch, Hook::notch),
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_NOTCH",
                                                          .read = StartVariable::text()}});
        // The registry is read without a test, so it has to be in place before the list is first
        // asked for. With no modules registered, only the four actions above are offered.
        for (const auto& registered : notch.registry->moduleStates()) {
            actions.push_back(moduleSwitch(settings, notch, registered.first));
        }
        return actions;
    };
}

} // namespace orvel
