#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/LoadableModule.h"
#include "Platform/Weather/WeatherService.h"

#include <expected>
#include <memory>

namespace orvel {

class Scheduler;

// A weather service made at its first request rather than up front: the forecast client lives in
// the network module (OrvelBase/NetworkModule.h), which is opened only then. When it cannot be
// made (the module or a library it needs missing), every request fails as unreachable
// (`network`), later on the interface thread through `scheduler`. Requests not yet answered when
// it goes are dropped without an answer, as the made service drops its own. Used on the
// interface thread only.
class LazyWeatherService final : public WeatherService {
public:
    // The service, or why there is none.
    using Make = MadeOnFirstUse<WeatherService>::Make;

    LazyWeatherService(Scheduler& scheduler, Make make);
    ~LazyWeatherService() override;
    LazyWeatherService(const LazyWeatherService&) = delete;
    LazyWeatherService& operator=(const LazyWeatherService&) = delete;

    // Whether the first request has come (and `make` has run).
    [[nodiscard]] bool isMade() const { return m_service.hasRun(); }

    void currentWeather(const GeoLocation& location, Completion done) override;

private:
    MadeOnFirstUse<WeatherService> m_service;
    // Hands the failure answers back on the interface thread, and drops those still queued when
    // this service goes.
    BackgroundRunner m_answers;
};

} // namespace orvel
