/*
 * Supplies factories for the system HUD and weather modules and for a source that publishes
 * charger activities. The services behind them are created when a factory is called with a
 * context, which lends its scheduler and clock. The charger source wraps a power watcher and
 * forwards what it reports to the activity centre it was started with.
 */
#include "OrvelUI/Notch/DisplayWeatherModules.h"

#include "NotchModules/PowerWatcher.h"
#include "NotchModules/SystemHUDModule.h"
#include "NotchModules/WeatherModule.h"
#include "Platform/Weather/GeoClueLocationService.h"
#include "Platform/Weather/OpenMeteoWeatherService.h"

#include <QDBusConnection>
#include <QPointer>

namespace orvel {

namespace {

// The watcher publishing into the centre it was started with, for as long as that centre lives.
class ChargerWatcher final : public NotchActivitySource {
public:
    ChargerWatcher(std::shared_ptr<PowerSources> sources, std::function<Date()> now)
        : m_watcher(std::move(sources), std::move(now)) {}

    void start(NotchActivityCenter& activities) override {
        // The callback outlives this call inside the watcher, so it checks a guarded pointer that
        // becomes null once the centre is destroyed.
        QPointer<NotchActivityCenter> center(&activities);
        m_watcher.setOnActivity([center](const NotchActivity& activity) {
            if (center) {
                center->publish(activity);
            }
        });
        // The callback is set before the start, so an activity reported right away still reaches
        // the centre.
        m_watcher.start();
    }
    void stop() override { m_watcher.stop(); }

private:
    PowerWatcher m_watcher;
};

} // namespace

NotchModuleFactory systemHUDModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        return std::make_unique<SystemHUDModule>(SystemHUDModule::Environment{}, context.scheduler);
    };
}

NotchModuleFactory weatherModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        OpenMeteoWeatherService::Options options;
        // The variable is read each time a module is built. Unset and empty look the same here,
        // and both keep the service's default address.
        const QString address = qEnvironmentVariable("ORVEL_WEATHER_URL");
        if (!address.isEmpty()) {
            options.baseURL = QUrl(address);
        }
        return std::make_unique<WeatherModule>(std::make_shared<GeoClueLocationService>(
                                                   QDBusConnection::systemBus(), context.scheduler),
                                               std::make_shared<OpenMeteoWeatherService>(options),
                                               context.scheduler, context.now);
    };
}

NotchActivitySourceFactory chargerWatcherFactory(std::shared_ptr<PowerSources> sources) {
    return [sources](NotchModuleContext& context) -> std::unique_ptr<NotchActivitySource> {
        // The system's power sources are requested only when the caller gave none, and only once a
        // source is built.
        return std::make_unique<ChargerWatcher>(sources ? sources : PowerSources::system(),
                                                context.now);
    };
}

} // namespace orvel
