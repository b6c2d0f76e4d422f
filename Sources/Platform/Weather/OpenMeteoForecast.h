#pragma once

#include "Platform/Weather/WeatherService.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvel {

class Scheduler;

// Where and how the current weather is asked of Open-Meteo's forecast service.
struct OpenMeteoOptions {
    // Where the service lives; tests point it at a loopback server.
    QUrl baseURL = QUrl(QStringLiteral("https://api.open-meteo.com"));
    // A request without an answer by then fails as unreachable.
    int timeoutMilliseconds = 15'000;
};

// The Open-Meteo service of the network module (OrvelBase/NetworkModule.h), the module looked for
// in `folders` and opened at the first request (a LazyWeatherService); when it cannot be, every
// request fails as unreachable. Failures are answered through `scheduler`.
[[nodiscard]] std::unique_ptr<WeatherService>
openMeteoWeatherService(OpenMeteoOptions options, Scheduler& scheduler, const QStringList& folders);
[[nodiscard]] std::unique_ptr<WeatherService> openMeteoWeatherService(OpenMeteoOptions options,
                                                                      Scheduler& scheduler);

// Reads the service's answer (the "current" block, with its units); an answer without a
// temperature or a weather code, or that is not JSON, is an `other` error.
[[nodiscard]] std::expected<CurrentWeather, WeatherError>
parseOpenMeteoCurrent(const QByteArray& body);

// The symbol and the words for a WMO weather code; none for a code the table does not know.
struct WeatherCondition {
    QString symbolName;
    QString description;
};
[[nodiscard]] std::optional<WeatherCondition> weatherCondition(int code, bool isDay);

} // namespace orvel
