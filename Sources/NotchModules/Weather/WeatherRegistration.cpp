#include "NotchModules/Weather/WeatherRegistration.h"

#include "NotchModules/Weather/WeatherModule.h"
#include "OrvelBase/Localization.h"
#include "Platform/Weather/GeoClueLocationService.h"
#include "Platform/Weather/OpenMeteoWeatherService.h"

#include <QDBusConnection>

namespace orvel {

namespace {
const char* const module = "NotchModules";
}

NotchModuleFactory weatherModuleFactory() {
    return [](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        OpenMeteoWeatherService::Options options;
        const QString address = qEnvironmentVariable("ORVEL_WEATHER_URL");
        if (!address.isEmpty()) {
            options.baseURL = QUrl(address);
        }
        return registration(
            std::make_unique<WeatherModule>(std::make_shared<GeoClueLocationService>(
                                                QDBusConnection::systemBus(), context.scheduler),
                                            std::make_shared<OpenMeteoWeatherService>(options),
                                            context.scheduler, context.now),
            localized(module, QStringLiteral("Konum servisi ve ağ bağlantısı ister")));
    };
}

} // namespace orvel
