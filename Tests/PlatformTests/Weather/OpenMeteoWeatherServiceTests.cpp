/*
 * Tests the weather client over real HTTP against a small server in the test's own thread, then
 * the lazy service that makes the real one at its first request, and last the table from weather
 * codes to symbols and words. The server picks its answer by the latitude in the request, so the
 * cases of a test use different latitudes, and one without an answer plays a service that never
 * replies. Callbacks fill an optional, which a test waits for by running the event loop or the
 * manual scheduler.
 */
#include "Platform/Weather/OpenMeteoWeatherService.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Weather/InProcessWeatherService.h"
#include "Platform/Weather/LazyWeatherService.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace orvel;

namespace {

// Recorded answers of the forecast service.
const QByteArray normalDay = R"({"latitude":41.0,"longitude":29.0,
  "current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C","weather_code":"wmo code","is_day":""},
  "current":{"time":"2026-06-01T12:00","interval":900,"temperature_2m":21.5,"weather_code":1,"is_day":1}})";
// The unit here is °F although the client asks for celsius, which shows that the unit is taken
// from the answer and not assumed.
const QByteArray rainyNight = R"({"current_units":{"temperature_2m":"°F"},
  "current":{"time":"2026-11-03T23:45","interval":900,"temperature_2m":48.2,"weather_code":63,"is_day":0}})";
// The unit is given but the temperature itself is absent, so the answer is well-formed JSON that
// still cannot become weather.
const QByteArray missingFields = R"({"current_units":{"temperature_2m":"°C"},
  "current":{"time":"2026-06-01T12:00","interval":900,"weather_code":3}})";
const QByteArray errorStatus =
    R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})";

// An HTTP server on 127.0.0.1 that answers each request by its latitude with a recorded answer,
// and holds requests whose latitude has none (a slow service).
class ForecastServer final : public QObject {
public:
    // The body is sent as it stands with a matching Content-Length, so broken JSON still arrives
    // as a complete HTTP answer.
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    // No port is given, so the system picks a free one and parallel test runs do not collide. That
    // is why the base URL has to be asked for after construction.
    ForecastServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    [[nodiscard]] QUrl baseURL() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
    }
    // Setting a latitude again replaces its earlier answer.
    void answer(double latitude, Answer answer) { m_answers[latitude] = std::move(answer); }
    [[nodiscard]] const QList<QUrl>& requests() const { return m_requests; }

private:
    // TCP may deliver a request in pieces, so the bytes are collected for each socket until the
    // blank line that ends the headers. A GET has no body, so the request is then complete.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        // The request line reads like "GET /v1/forecast?latitude=41.00 HTTP/1.1", so the second
        // word is the target.
        const QByteArray target = buffer.split(' ').value(1);
        const QUrl url(QString::fromLatin1(target));
        // Recorded before the answer is looked up, so held requests are listed too.
        m_requests.append(url);
        // The client sends two decimals: "41.00" is read as 41.0 and finds the key 41. A key with
        // more decimals than that would not be found.
        const double latitude =
            QUrlQuery(url).queryItemValue(QStringLiteral("latitude")).toDouble();
        const auto found = m_answers.find(latitude);
        if (found == m_answers.end()) {
            return; // held: the client's time-out has to end it
        }
        const Answer& answer = found->second;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                           " X\r\nContent-Type: application/json\r\nContent-Length: " +
                           QByteArray::number(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        // Data still waiting to be written is sent before the socket closes, so the reply is not
        // cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<double, Answer> m_answers;
    // Sockets are children of the server and live as long as it does, so a later connection cannot
    // get the address, and with it the leftover bytes, of an earlier one.
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QUrl> m_requests;
};

class OpenMeteoClient : public ::testing::Test {
protected:
    // Asks for one latitude and waits for the answer. The longitude has more decimals than a
    // request may carry, so the rounding can be checked. The wait of 10 s is longer than the
    // client's time-out of 3 s, so a held request ends with the client's own error and not with a
    // failed wait.
    std::expected<CurrentWeather, WeatherError> fetch(double latitude) {
        std::optional<std::expected<CurrentWeather, WeatherError>> result;
        service.currentWeather({latitude, 29.0123456}, [&](auto answer) { result = answer; });
        EXPECT_FALSE(result) << "answers come later than the call";
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 10'000));
        return result.value_or(std::unexpected(WeatherError{}));
    }

    // Has to be declared before the service, whose initializer asks it for the port it listens on.
    ForecastServer server;
    // The held requests' time-out: long enough that the in-process server's answers arrive in
    // time on a loaded machine.
    OpenMeteoWeatherService service{{server.baseURL(), 3000}};
};

} // namespace

TEST_F(OpenMeteoClient, TheRequestAsksForTheCurrentConditionsInCelsius) {
    server.answer(41, {200, normalDay});
    ASSERT_TRUE(fetch(41));
    ASSERT_EQ(server.requests().size(), 1);
    const QUrl request = server.requests().first();
    EXPECT_EQ(request.path(), QStringLiteral("/v1/forecast"));
    const QUrlQuery query(request);
    // A city's precision (about a kilometre), not the user's street.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("latitude")), QStringLiteral("41.00"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("longitude")), QStringLiteral("29.01"));
    // Building the URL directly checks other coordinates without a request. -33.8688 becomes
    // -33.87 and 151.2093 becomes 151.21, so the values are rounded and not cut off, which would
    // give -33.86 and 151.20.
    const QUrlQuery south(OpenMeteoWeatherService::requestURL(QUrl(QStringLiteral("http://x/")),
                                                              {-33.8688, 151.2093}));
    EXPECT_EQ(south.queryItemValue(QStringLiteral("latitude")), QStringLiteral("-33.87"));
    EXPECT_EQ(south.queryItemValue(QStringLiteral("longitude")), QStringLiteral("151.21"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("current")),
              QStringLiteral("temperature_2m,weather_code,is_day"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("temperature_unit")), QStringLiteral("celsius"));
}

TEST_F(OpenMeteoClient, RecordedAnswersBecomeWeatherOrErrors) {
    server.answer(1, {200, normalDay});
    server.answer(2, {200, rainyNight});
    server.answer(3, {200, missingFields});
    server.answer(4, {400, errorStatus});
    // Cut off in the middle of an object, so it does not parse at all.
    server.answer(5, {200, "{\"current\": {\"temperature_2m\": 3"});
    // Valid JSON, but an array where an object is expected; it is reported in the same words as
    // the broken one.
    server.answer(6, {200, "[1, 2]"});

    const auto day = fetch(1);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->temperature, (Temperature{21.5, Temperature::Unit::celsius}));
    EXPECT_EQ(day->symbolName, QStringLiteral("cloud.sun.fill"));
    EXPECT_EQ(day->conditionDescription, QStringLiteral("Parçalı bulutlu"));

    const auto night = fetch(2);
    ASSERT_TRUE(night);
    EXPECT_EQ(night->temperature.unit, Temperature::Unit::fahrenheit);
    // (48.2 - 32) × 5 / 9 = 9.0. The weather keeps the fahrenheit value and converts it when
    // celsius is asked for.
    EXPECT_NEAR(night->temperature.celsius(), 9.0, 1e-9);
    EXPECT_EQ(night->symbolName, QStringLiteral("cloud.rain.fill"));
    EXPECT_EQ(night->conditionDescription, QStringLiteral("Yağmurlu"));

    struct Case {
        double latitude;
        WeatherError::Kind kind;
        const char* text;
    };
    // The texts are compared in full because the description is part of the result. For latitude 4
    // it is built from the HTTP status, not from the reason in the answer's body.
    const Case failures[] = {
        {3, WeatherError::Kind::other, "Hava durumu yanıtı eksik"},
        {4, WeatherError::Kind::other, "Sunucu 400 ile yanıt verdi"},
        {5, WeatherError::Kind::other, "Hava durumu yanıtı okunamadı"},
        {6, WeatherError::Kind::other, "Hava durumu yanıtı okunamadı"},
    };
    for (const Case& each : failures) {
        const auto failed = fetch(each.latitude);
        ASSERT_FALSE(failed) << each.latitude;
        EXPECT_EQ(failed.error().kind, each.kind) << each.latitude;
        EXPECT_EQ(failed.error().description, QString::fromUtf8(each.text)) << each.latitude;
    }
}

// An answer is read into memory only up to a bound; a larger one is refused, not parsed.
TEST_F(OpenMeteoClient, AnOversizedAnswerIsRefused) {
    const qint64 bound = OpenMeteoWeatherService::maximumAnswerBytes;
    // Spaces after the opening brace keep the JSON valid and bring its length to exactly bound + 1
    // here and to exactly bound below. The two bodies differ only in size, so a refusal can have
    // no other cause.
    QByteArray padded = normalDay;
    padded.insert(1, QByteArray(bound + 1 - padded.size(), ' ')); // valid JSON, one byte too long
    QByteArray fitting = normalDay;
    fitting.insert(1, QByteArray(bound - fitting.size(), ' '));
    server.answer(9, {200, padded});
    server.answer(10, {200, fitting});

    const auto refused = fetch(9);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, WeatherError::Kind::other);
    // An oversized answer gets the same words as one that cannot be parsed.
    EXPECT_EQ(refused.error().description, QStringLiteral("Hava durumu yanıtı okunamadı"));
    const auto read = fetch(10);
    ASSERT_TRUE(read) << "exactly the bound is still read";
    EXPECT_EQ(read->temperature, (Temperature{21.5, Temperature::Unit::celsius}));
}

TEST_F(OpenMeteoClient, ASlowOrMissingServiceIsUnreachable) {
    const auto slow = fetch(7); // the server holds it past the time-out
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().kind, WeatherError::Kind::network);

    // Nothing is expected to listen on port 1, so the connection fails instead of being held. A
    // held request and a failed connection are to give the same kind of error.
    OpenMeteoWeatherService nowhere{{QUrl(QStringLiteral("http://127.0.0.1:1/")), 2000}};
    std::optional<std::expected<CurrentWeather, WeatherError>> result;
    nowhere.currentWeather({1, 1}, [&](auto answer) { result = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 10'000));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, WeatherError::Kind::network);
}

TEST_F(OpenMeteoClient, ARequestOfAServiceThatIsGoneNeverAnswers) {
    bool answered = false;
    {
        // The time-out is far longer than this block lasts, so the request is still pending when
        // the service is destroyed.
        OpenMeteoWeatherService shortLived{{server.baseURL(), 400}};
        // Latitude 8 has no recorded answer, so only the end of the request itself could call
        // back, and destroying the service must not report that.
        shortLived.currentWeather({8, 1}, [&](auto) { answered = true; });
    }
    // The held request's connection is gone; nothing of it reaches the caller.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

// The application's weather service: the network module's, opened at the first request.

TEST(LazyWeather, MakesTheServiceAtTheFirstRequestAndOnlyThen) {
    ManualScheduler scheduler;
    int made = 0;
    // Borrowed from the lazy service, which owns what the factory returns, so the pointer is valid
    // only while that lives.
    InProcessWeatherService* service = nullptr;
    LazyWeatherService lazy(scheduler,
                            [&]() -> std::expected<std::unique_ptr<WeatherService>, QString> {
                                ++made;
                                auto inProcess = std::make_unique<InProcessWeatherService>();
                                service = inProcess.get();
                                return inProcess;
                            });
    EXPECT_EQ(made, 0);
    // The first request causes the service to be made and must still be passed on to it, which the
    // list of locations checks.
    lazy.currentWeather({1, 2}, [](auto) {});
    lazy.currentWeather({3, 4}, [](auto) {});
    // The second request has to reuse the service: a second one would raise the count to 2 and
    // hold only the second location.
    EXPECT_EQ(made, 1);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->requestedLocations(), (QList<GeoLocation>{{1, 2}, {3, 4}}));
}

TEST(LazyWeather, WithoutTheModuleARequestFailsAsUnreachableLaterWhileTheServiceLives) {
    ManualScheduler scheduler;
    // The folder searched for the network module is empty, so opening the module fails.
    const QTemporaryDir empty;
    auto service = openMeteoWeatherService({}, scheduler, {empty.path()});
    // The second round shows that a request after a failed opening is answered too, and in the
    // same way.
    for (int request = 0; request < 2; ++request) {
        std::optional<std::expected<CurrentWeather, WeatherError>> result;
        service->currentWeather({41, 29}, [&](auto answer) { result = answer; });
        EXPECT_FALSE(result) << "answers later than the call";
        // The failure is posted to the scheduler and not reported from within the call, so a
        // caller never gets its answer before the call returns.
        scheduler.runPosted();
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().kind, WeatherError::Kind::network);
    }

    bool answered = false;
    service->currentWeather({41, 29}, [&](auto) { answered = true; });
    // The answer is already posted at this point. Running it must find the service gone and leave
    // the callback alone.
    service.reset();
    scheduler.runPosted();
    EXPECT_FALSE(answered) << "a service that is gone answers nothing";
}

TEST(LazyWeather, ARequestThroughTheModuleReachesTheForecastService) {
    ManualScheduler scheduler;
    ForecastServer server;
    server.answer(41, {200, normalDay});
    // The build names the folder of the real module. The client's time-out of 5 s is shorter than
    // the wait below, so a failure arrives as an error that can be printed.
    const auto service = openMeteoWeatherService({server.baseURL(), 5000}, scheduler,
                                                 {QStringLiteral(ORVEL_TEST_MODULE_FOLDER)});
    std::optional<std::expected<CurrentWeather, WeatherError>> result;
    service->currentWeather({41, 29}, [&](auto answer) { result = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 10'000));
    ASSERT_TRUE(*result) << result->error().description.toStdString();
    EXPECT_EQ((*result)->temperature, (Temperature{21.5, Temperature::Unit::celsius}));
    // Opening the module must neither lose the request that caused it nor send it twice.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(WeatherConditions, EveryKnownCodeHasASymbolAndWords) {
    for (const int code : {0,  1,  2,  3,  45, 48, 51, 53, 55, 56, 57, 61, 63, 65,
                           66, 67, 71, 73, 75, 77, 80, 81, 82, 85, 86, 95, 96, 99}) {
        const auto condition = weatherCondition(code, true);
        ASSERT_TRUE(condition) << code;
        EXPECT_FALSE(condition->description.isEmpty()) << code;
    }
    // The same clear-sky code gives another symbol at night.
    EXPECT_EQ(weatherCondition(0, false)->symbolName, QStringLiteral("moon.fill"));
    // Code 4 is not among the known ones above. It gives no condition at all instead of a symbol
    // that might be wrong.
    EXPECT_EQ(weatherCondition(4, true), std::nullopt);
}
