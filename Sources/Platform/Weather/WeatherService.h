#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace orvel {

// A temperature in the unit the service delivered it in.
struct Temperature {
    enum class Unit { celsius, fahrenheit, kelvin };

    double value = 0;
    Unit unit = Unit::celsius;

    [[nodiscard]] double celsius() const;

    friend bool operator==(const Temperature&, const Temperature&) = default;
};

// The weather at one place now, as the service describes it.
struct CurrentWeather {
    Temperature temperature;
    // The system symbol for the condition ("cloud.rain.fill").
    QString symbolName;
    // The service's words for the condition, in the interface language.
    QString conditionDescription;

    friend bool operator==(const CurrentWeather&, const CurrentWeather&) = default;
};

// A coarse position on the earth, in degrees.
struct GeoLocation {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoLocation&, const GeoLocation&) = default;
};

// Why no location or no weather came.
struct WeatherError {
    enum class Kind {
        // The service could not be reached (no network, refused, timed out).
        network,
        // The user or the desktop refused the location.
        locationDenied,
        // No location could be found.
        locationUnavailable,
        // The caller cancelled the request.
        cancelled,
        // Anything else; `description` says what.
        other,
    };

    Kind kind = Kind::other;
    QString description;

    friend bool operator==(const WeatherError&, const WeatherError&) = default;
};

// Whether this application may ask for the location.
enum class LocationAuthorization { notDetermined, denied, authorized };

// One coarse location fix at a time. Answers come on the interface thread, later than the call.
class LocationService {
public:
    using Completion = std::function<void(std::expected<GeoLocation, WeatherError>)>;

    virtual ~LocationService() = default;

    [[nodiscard]] virtual LocationAuthorization authorization() const = 0;
    // Asks the user (or the desktop) for permission; the answer is seen at a later call.
    virtual void requestAuthorization() = 0;
    // One fix, answered exactly once. A call while another waits is answered at once with an
    // `other` error ("already running") and leaves the waiting one alone.
    virtual void currentLocation(Completion done) = 0;
    // Answers a waiting call with `cancelled`; nothing when none waits.
    virtual void cancel() = 0;
};

// The current weather at a place. Answers come on the interface thread, later than the call,
// exactly once each.
class WeatherService {
public:
    using Completion = std::function<void(std::expected<CurrentWeather, WeatherError>)>;

    virtual ~WeatherService() = default;

    virtual void currentWeather(const GeoLocation& location, Completion done) = 0;
};

} // namespace orvel
