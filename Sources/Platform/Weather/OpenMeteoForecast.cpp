/*
 * Turns the body of an Open-Meteo reply into a `CurrentWeather`. `parseOpenMeteoCurrent` checks
 * the JSON and its required fields, then has `weatherCondition` map the numeric code to a symbol
 * and a localized description. Nothing is filled in for a missing temperature or an unknown code:
 * the whole reply fails instead.
 */
#include "Platform/Weather/OpenMeteoForecast.h"

#include "OrvelBase/Localization.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvel {

namespace {
const char* const module = "Weather";
} // namespace

// Day or night changes the symbol for codes 0 to 2 only; the other groups look the same at any
// hour. A code outside the table gives no condition.
std::optional<WeatherCondition> weatherCondition(int code, bool isDay) {
    // WMO code table 4677 as the service groups it.
    switch (code) {
    case 0:
        return WeatherCondition{isDay ? QStringLiteral("sun.max.fill")
                                      : QStringLiteral("moon.fill"),
                                localized(module, QStringLiteral("Açık"))};
    case 1:
    case 2:
        return WeatherCondition{isDay ? QStringLiteral("cloud.sun.fill")
                                      : QStringLiteral("cloud.moon.fill"),
                                localized(module, QStringLiteral("Parçalı bulutlu"))};
    case 3:
        return WeatherCondition{QStringLiteral("cloud.fill"),
                                localized(module, QStringLiteral("Kapalı"))};
    case 45:
    case 48:
        return WeatherCondition{QStringLiteral("cloud.fog.fill"),
                                localized(module, QStringLiteral("Sisli"))};
    case 51:
    case 53:
    case 55:
    case 56:
    case 57:
        return WeatherCondition{QStringLiteral("cloud.drizzle.fill"),
                                localized(module, QStringLiteral("Çiseliyor"))};
    case 61:
    case 63:
    case 66:
    case 80:
    case 81:
        return WeatherCondition{QStringLiteral("cloud.rain.fill"),
                                localized(module, QStringLiteral("Yağmurlu"))};
    // Shares its symbol with the group above; only the description tells the heavier rain apart.
    case 65:
    case 67:
    case 82:
        return WeatherCondition{QStringLiteral("cloud.rain.fill"),
                                localized(module, QStringLiteral("Sağanak yağışlı"))};
    case 71:
    case 73:
    case 75:
    case 77:
    case 85:
    case 86:
        return WeatherCondition{QStringLiteral("cloud.snow.fill"),
                                localized(module, QStringLiteral("Karlı"))};
    case 95:
    case 96:
    case 99:
        return WeatherCondition{QStringLiteral("cloud.bolt.rain.fill"),
                                localized(module, QStringLiteral("Gök gürültülü sağanak"))};
    default:
        return std::nullopt;
    }
}

std::expected<CurrentWeather, WeatherError> parseOpenMeteoCurrent(const QByteArray& body) {
    const auto malformed = [](const QString& what) {
        return std::unexpected(WeatherError{WeatherError::Kind::other, what});
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A top-level array is valid JSON too, hence the separate object check.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return malformed(localized(module, QStringLiteral("Hava durumu yanıtı okunamadı")));
    }
    // A missing or mistyped "current" becomes an empty object, which the field checks below then
    // refuse.
    const QJsonObject current = document.object().value(QLatin1String("current")).toObject();
    const QJsonValue temperature = current.value(QLatin1String("temperature_2m"));
    const QJsonValue code = current.value(QLatin1String("weather_code"));
    if (!temperature.isDouble() || !std::isfinite(temperature.toDouble()) || !code.isDouble()) {
        return malformed(localized(module, QStringLiteral("Hava durumu yanıtı eksik")));
    }
    // A missing day flag counts as day: the symbol is then the sun's, never wrong by much.
    const bool isDay = current.value(QLatin1String("is_day")).toInt(1) != 0;
    // A fractional code such as 2.5 is no integer, so it turns into -1, which the table does not
    // know, and the reply is refused.
    const auto condition = weatherCondition(code.toInt(-1), isDay);
    if (!condition) {
        return malformed(localized(module, QStringLiteral("Hava durumu yanıtı eksik")));
    }
    const QString unit = document.object()
                             .value(QLatin1String("current_units"))
                             .toObject()
                             .value(QLatin1String("temperature_2m"))
                             .toString();
    CurrentWeather weather;
    weather.temperature.value = temperature.toDouble();
    // The value is kept as sent and only labelled: "°F" contains an F and gives fahrenheit,
    // exactly "K" gives kelvin, and anything else, a missing unit included, counts as celsius.
    weather.temperature.unit = unit.contains(QLatin1Char('F')) ? Temperature::Unit::fahrenheit
                               : unit == QLatin1String("K")    ? Temperature::Unit::kelvin
                                                               : Temperature::Unit::celsius;
    weather.symbolName = condition->symbolName;
    weather.conditionDescription = condition->description;
    return weather;
}

} // namespace orvel
