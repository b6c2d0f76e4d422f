/*
 * Turns module factories into registered modules, owns them, and passes the application's calls on
 * to the hooks they declared. build() fills one list of registrations, and everything else walks
 * that list in order. Broadcasts reach each registration that declared the hook, while files,
 * presenting and recording go to the first one that did. Switching a module goes through the
 * registry, yet its state is read back from the module itself.
 */
#include "OrvelUI/Notch/NotchModuleRoster.h"

#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelBase/Logging.h"

namespace orvel {

NotchModuleRoster::NotchModuleRoster(NotchModuleRegistry& registry)
    : m_registry(registry) {}

NotchModuleRoster::~NotchModuleRoster() {
    clear();
}

void NotchModuleRoster::build(const std::vector<NotchModuleFactory>& factories,
                              NotchModuleContext& context) {
    // Registration in the order given: it is the order of the settings' list, of overrides and
    // of every tie the registry breaks.
    for (const NotchModuleFactory& factory : factories) {
        // An empty factory counts as one that answered none, since calling an empty std::function
        // would throw.
        std::optional<NotchModuleRegistration> built = factory ? factory(context) : std::nullopt;
        if (!built || !built->module) {
            continue;
        }
        // The first holder of an id keeps it; a later one is destroyed at the end of this pass,
        // never having reached the registry.
        if (m_registry.module(built->module->id()) != nullptr) {
            qCWarning(lcNotchCoordinator).noquote()
                << QStringLiteral("modül iki kez kaydedilmek istendi: %1").arg(built->module->id());
            continue;
        }
        // The registry is given the module before the list takes it over, so during this call the
        // roster does not list it yet.
        m_registry.registerModule(*built->module);
        m_registrations.push_back(std::move(*built));
    }
}

void NotchModuleRoster::clear() {
    // Each module goes before what its registration keeps alive for it.
    for (NotchModuleRegistration& each : m_registrations) {
        each.module.reset();
    }
    m_registrations.clear();
}

QList<ModuleDescriptor> NotchModuleRoster::moduleDescriptors() const {
    QList<ModuleDescriptor> descriptors;
    for (const NotchModuleRegistration& each : m_registrations) {
        descriptors.append(each.descriptor);
    }
    return descriptors;
}

QList<std::pair<QString, bool>> NotchModuleRoster::moduleStates() const {
    QList<std::pair<QString, bool>> states;
    for (const NotchModuleRegistration& each : m_registrations) {
        // The module can be dereferenced unchecked because build() keeps no registration without
        // one.
        states.append({each.module->id(), each.module->isEnabled()});
    }
    return states;
}

void NotchModuleRoster::setModuleEnabled(const QString& id, bool enabled) {
    m_registry.setEnabled(enabled, id);
}

void NotchModuleRoster::connect(const NotchHostCallbacks& callbacks, std::int64_t streak,
                                std::optional<Date> lastPomodoroDay) const {
    for (const NotchModuleRegistration& each : m_registrations) {
        // Within one registration the streak comes before the callbacks, so a module already has
        // its stored count when it is connected.
        if (each.hooks.restorePomodoroStreak) {
            each.hooks.restorePomodoroStreak(streak, lastPomodoroDay);
        }
        if (each.hooks.connect) {
            each.hooks.connect(callbacks);
        }
    }
}

void NotchModuleRoster::applySettings(const Settings& effective) const {
    for (const NotchModuleRegistration& each : m_registrations) {
        if (each.hooks.applySettings) {
            each.hooks.applySettings(effective);
        }
    }
}

void NotchModuleRoster::clockMayHaveJumped() const {
    for (const NotchModuleRegistration& each : m_registrations) {
        if (each.hooks.clockMayHaveJumped) {
            each.hooks.clockMayHaveJumped();
        }
    }
}

void NotchModuleRoster::noticePosted(const NotchNotification& notification) const {
    for (const NotchModuleRegistration& each : m_registrations) {
        if (each.hooks.noticePosted) {
            each.hooks.noticePosted(notification);
        }
    }
}

bool NotchModuleRoster::acceptsFiles() const {
    return firstHook(&NotchModuleHooks::addFiles) != nullptr;
}

bool NotchModuleRoster::addFiles(const QList<QUrl>& files) const {
    // The pointer leads into the list of registrations, so a hook must not cause build() or
    // clear() while it runs. True means that a hook was called, even with an empty list of files.
    const auto* add = firstHook(&NotchModuleHooks::addFiles);
    if (add == nullptr) {
        return false;
    }
    (*add)(files);
    return true;
}

bool NotchModuleRoster::presentNotification(const NotchNotification& notification) const {
    const auto* present = firstHook(&NotchModuleHooks::presentNotification);
    if (present == nullptr) {
        return false;
    }
    (*present)(notification);
    return true;
}

bool NotchModuleRoster::recordNotification(const NotchNotification& notification) const {
    // Looked up apart from the presenting hook: if the first module declares only recording and
    // the second both, the first records and the second presents.
    const auto* record = firstHook(&NotchModuleHooks::recordNotification);
    if (record == nullptr) {
        return false;
    }
    (*record)(notification);
    return true;
}

} // namespace orvel
