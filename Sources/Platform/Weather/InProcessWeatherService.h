#pragma once

#include "Platform/Weather/WeatherService.h"

#include <QList>

#include <optional>
#include <vector>

namespace orvel {

// A location service tests drive: a set authorization, and fixes answered by hand.
class InProcessLocationService final : public LocationService {
public:
    [[nodiscard]] LocationAuthorization authorization() const override { return m_authorization; }
    void setAuthorization(LocationAuthorization authorization) { m_authorization = authorization; }
    void requestAuthorization() override { ++m_authorizationRequests; }
    [[nodiscard]] int authorizationRequests() const { return m_authorizationRequests; }

    void currentLocation(Completion done) override;
    void cancel() override;

    [[nodiscard]] bool isWaiting() const { return static_cast<bool>(m_waiting); }
    [[nodiscard]] int requestCount() const { return m_requests; }
    // Answers the waiting call; false when none waits.
    bool answer(std::expected<GeoLocation, WeatherError> result);

private:
    LocationAuthorization m_authorization = LocationAuthorization::authorized;
    Completion m_waiting;
    int m_authorizationRequests = 0;
    int m_requests = 0;
};

// A weather service tests drive: requests are kept until the test answers them.
class InProcessWeatherService final : public WeatherService {
public:
    void currentWeather(const GeoLocation& location, Completion done) override;

    [[nodiscard]] int pendingCount() const { return static_cast<int>(m_pending.size()); }
    [[nodiscard]] const QList<GeoLocation>& requestedLocations() const { return m_locations; }
    // Answers the oldest request; false when none is pending.
    bool answer(std::expected<CurrentWeather, WeatherError> result);

private:
    std::vector<Completion> m_pending;
    QList<GeoLocation> m_locations;
};

} // namespace orvel
