#include "Platform/Weather/OpenMeteoWeatherService.h"

#include "OrvelBase/Localization.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

namespace orvel {

namespace {
const char* const module = "Weather";
} // namespace

OpenMeteoWeatherService::OpenMeteoWeatherService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this)) {}

OpenMeteoWeatherService::~OpenMeteoWeatherService() {
    // Replies are children of the manager; none may answer into a caller that is going away.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
        reply->abort();
    }
}

QUrl OpenMeteoWeatherService::requestURL(const QUrl& baseURL, const GeoLocation& location) {
    QUrl url = baseURL;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    url.setPath(path + QStringLiteral("v1/forecast"));
    QUrlQuery query;
    // Two decimals are about a kilometre: enough for a city's weather, and no more of where the
    // user is than that leaves the machine.
    query.addQueryItem(QStringLiteral("latitude"), QString::number(location.latitude, 'f', 2));
    query.addQueryItem(QStringLiteral("longitude"), QString::number(location.longitude, 'f', 2));
    query.addQueryItem(QStringLiteral("current"),
                       QStringLiteral("temperature_2m,weather_code,is_day"));
    query.addQueryItem(QStringLiteral("temperature_unit"), QStringLiteral("celsius"));
    url.setQuery(query);
    return url;
}

void OpenMeteoWeatherService::currentWeather(const GeoLocation& location, Completion done) {
    QNetworkRequest request(requestURL(m_options.baseURL, location));
    request.setTransferTimeout(m_options.timeoutMilliseconds);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvel"));
    QNetworkReply* reply = m_network->get(request);
    // A forecast is a few hundred bytes: an answer that grows past the bound is cut off rather
    // than read into memory whole.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [reply, tooLarge](qint64 received, qint64 total) {
                if (!*tooLarge && (received > maximumAnswerBytes || total > maximumAnswerBytes)) {
                    *tooLarge = true;
                    reply->abort();
                }
            });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        if (*tooLarge || reply->bytesAvailable() > maximumAnswerBytes) {
            done(std::unexpected(
                WeatherError{WeatherError::Kind::other,
                             localized(module, QStringLiteral("Hava durumu yanıtı okunamadı"))}));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            // No HTTP answer at all: refused, unresolved, timed out, cut off.
            done(std::unexpected(WeatherError{WeatherError::Kind::network, reply->errorString()}));
            return;
        }
        if (status < 200 || status >= 300) {
            done(std::unexpected(
                WeatherError{WeatherError::Kind::other,
                             localizedFormat(module, QStringLiteral("Sunucu %lld ile yanıt verdi"),
                                             {std::int64_t{status}})}));
            return;
        }
        done(parseOpenMeteoCurrent(reply->read(maximumAnswerBytes)));
    });
}

} // namespace orvel
