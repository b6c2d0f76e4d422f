/*
 * Holds callers' completions until a test answers them by hand, so results arrive exactly when the
 * test chooses.
 */
#include "Platform/Weather/InProcessWeatherService.h"

namespace orvel {

void InProcessLocationService::currentLocation(Completion done) {
    // Refused requests are counted too.
    ++m_requests;
    if (m_waiting) {
        done(std::unexpected(
            WeatherError{WeatherError::Kind::other, QStringLiteral("already running")}));
        return;
    }
    m_waiting = std::move(done);
}

void InProcessLocationService::cancel() {
    if (Completion waiting = std::exchange(m_waiting, {})) {
        waiting(std::unexpected(WeatherError{WeatherError::Kind::cancelled, {}}));
    }
}

bool InProcessLocationService::answer(std::expected<GeoLocation, WeatherError> result) {
    // Emptied before the call, so the callback may start another request.
    Completion waiting = std::exchange(m_waiting, {});
    if (!waiting) {
        return false;
    }
    waiting(std::move(result));
    return true;
}

void InProcessWeatherService::currentWeather(const GeoLocation& location, Completion done) {
    // Locations stay recorded after their requests are answered.
    m_locations.append(location);
    m_pending.push_back(std::move(done));
}

bool InProcessWeatherService::answer(std::expected<CurrentWeather, WeatherError> result) {
    if (m_pending.empty()) {
        return false;
    }
    Completion done = std::move(m_pending.front());
    // Removed before the call, since the callback may add a request.
    m_pending.erase(m_pending.begin());
    done(std::move(result));
    return true;
}

} // namespace orvel
