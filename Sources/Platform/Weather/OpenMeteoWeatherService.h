#pragma once

#include "Platform/Weather/OpenMeteoForecast.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <expected>

class QNetworkAccessManager;

namespace orvel {

// The current weather from Open-Meteo's forecast service: one keyless JSON request over HTTPS
// per call, through QtNetwork on the interface thread. The service's WMO weather code becomes
// a symbol and a description of our own. Built into the network module
// (OrvelBase/NetworkModule.h); the application reaches it through openMeteoWeatherService().
class OpenMeteoWeatherService final : public QObject, public WeatherService {
    Q_OBJECT

public:
    using Options = OpenMeteoOptions;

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

} // namespace orvel
