/*
 * Puts off making the forecast client until the first weather request, then passes requests on to
 * it. The factory given to `LazyWeatherService` opens the network module and calls its entry; if
 * that fails, requests are answered with the reason.
 */
#include "Platform/Weather/LazyWeatherService.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/NetworkModule.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Weather/OpenMeteoForecast.h"

namespace orvel {

namespace {

// The module's entry (NetworkModule::weatherServiceEntry): a new Open-Meteo service, owned by
// the caller.
using Entry = WeatherService* (*)(const OpenMeteoOptions&);

} // namespace

LazyWeatherService::LazyWeatherService(Scheduler& scheduler, Make make)
    : m_service(std::move(make))
    , m_answers(scheduler) {
    assertInterfaceThread();
}

LazyWeatherService::~LazyWeatherService() = default;

void LazyWeatherService::currentWeather(const GeoLocation& location, Completion done) {
    assertInterfaceThread();
    if (WeatherService* service = m_service.get()) {
        service->currentWeather(location, std::move(done));
        return;
    }
    // Never answered within the call: the caller may not be ready for its answer yet.
    m_answers.ticket().deliver([missing = m_service.missing(), done = std::move(done)] {
        // The reason is copied into the closure when the request is made.
        done(std::unexpected(WeatherError{WeatherError::Kind::network, missing}));
    });
}

std::unique_ptr<WeatherService> openMeteoWeatherService(OpenMeteoOptions options,
                                                        Scheduler& scheduler,
                                                        const QStringList& folders) {
    // Options and folders are captured by value because the factory runs long after this function
    // has returned.
    return std::make_unique<LazyWeatherService>(
        scheduler,
        [options = std::move(options),
         folders]() -> std::expected<std::unique_ptr<WeatherService>, QString> {
            const std::expected<void*, QString> found =
                NetworkModule::entry(NetworkModule::weatherServiceEntry, folders);
            if (!found) {
                return std::unexpected(found.error());
            }
            // The entry comes as an untyped pointer, so `Entry` must match the module's function
            // exactly. The returned object is owned from here on.
            return std::unique_ptr<WeatherService>(reinterpret_cast<Entry>(*found)(options));
        });
}

std::unique_ptr<WeatherService> openMeteoWeatherService(OpenMeteoOptions options,
                                                        Scheduler& scheduler) {
    // The folders are looked up now, not at the first request.
    return openMeteoWeatherService(std::move(options), scheduler, LoadableModule::searchFolders());
}

} // namespace orvel
