#include "Platform/PowerSources/PowerSources.h"

#include "OrvelBase/QtScheduler.h"
#include "Platform/PowerSources/FreedesktopPowerSources.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace orvel {

std::optional<PowerSourceDescription> PowerSourcesInfo::internalBattery() const {
    for (const PowerSourceDescription& source : sources) {
        if (source.type == PowerSourceType::internalBattery) {
            return source;
        }
    }
    return std::nullopt;
}

std::shared_ptr<PowerSources> PowerSources::system() {
    // Owned by the application object, so that its bus watches end while the event loop they
    // belong to still exists; the pointer handed out does not own it. It outlives every owner
    // that could lend it a scheduler, so it keeps one of its own.
    static QtScheduler scheduler;
    static const std::shared_ptr<PowerSources> sources = [] {
        auto* instance = new FreedesktopPowerSources(QDBusConnection::systemBus(), scheduler);
        instance->setParent(QCoreApplication::instance());
        return std::shared_ptr<PowerSources>(instance, [](PowerSources*) {});
    }();
    return sources;
}

} // namespace orvel
