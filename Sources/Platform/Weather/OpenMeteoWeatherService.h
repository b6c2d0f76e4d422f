#pragma once

#include "Platform/Weather/WeatherService.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <expected>

class QNetworkAccessManager;

namespace orvel {

// The current weather from Open-Meteo's forecast service: one keyless JSON request over HTTPS
// per call, through QtNetwork on the interface thread. The service's WMO weather code becomes
// a symbol and a description of our own.
class OpenMeteoWeatherService final : public QObject, public WeatherService {
    Q_OBJECT

public:
    struct Options {
        // Where the service lives; tests point it at a loopback server.
        QUrl baseURL = QUrl(QStringLiteral("https://api.open-meteo.com"));
        // A request without an answer by then fails as unreachable.
        int timeoutMilliseconds = 15'000;
    };

    // The largest answer read; a longer one fails as unreadable.
    static constexpr qint64 maximumAnswerBytes = 1024 * 1024;

    explicit OpenMeteoWeatherService(Options options, QObject* parent = nullptr);
    OpenMeteoWeatherService()
        : OpenMeteoWeatherService(Options{}) {}
    // Requests still running are aborted without answering.
    ~OpenMeteoWeatherService() override;

    void currentWeather(const GeoLocation& location, Completion done) override;

    // The request for `location` under `baseURL`.
    [[nodiscard]] static QUrl requestURL(const QUrl& baseURL, const GeoLocation& location);

private:
    Options m_options;
    QNetworkAccessManager* m_network;
};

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
