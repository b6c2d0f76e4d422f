/*
 * Builds the weather module over GeoClue and Open-Meteo when the factory is called, with the
 * scheduler and clock of the context it is given.
 */
#include "NotchModules/Weather/WeatherRegistration.h"

#include "NotchModules/Texts.h"
#include "NotchModules/Weather/WeatherModule.h"
#include "OrvelBase/Localization.h"
#include "Platform/Weather/GeoClueLocationService.h"
#include "Platform/Weather/OpenMeteoForecast.h"

#include <QDBusConnection>

namespace orvel {

NotchModuleFactory weatherModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        OpenMeteoOptions options;
        // Read at each call of the factory. Unset and empty look the same here, and both keep the
        // default baseURL of the options.
        const QString address = qEnvironmentVariable("ORVEL_WEATHER_URL");
        if (!address.isEmpty()) {
            options.baseURL = QUrl(address);
        }
        return registration(
            std::make_unique<WeatherModule>(std::make_shared<GeoClueLocationService>(
                                                QDBusConnection::systemBus(), context.scheduler),
                                            openMeteoWeatherService(options, context.scheduler),
                                            context.scheduler, context.now),
            localized(module, QStringLiteral("Konum servisi ve ağ bağlantısı ister")));
    };
}

} // namespace orvel
