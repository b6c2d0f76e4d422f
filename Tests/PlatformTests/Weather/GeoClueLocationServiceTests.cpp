/*
 * Runs the GeoClue location service against a test GeoClue on a private system bus. A test starts
 * that GeoClue in a working, silent or denying mode, or leaves it out, asks for a location through
 * a callback, and reads back control values to see what the client did on the bus. Bus traffic is
 * real and has to be waited for, while time-outs run on a manual scheduler and expire when a test
 * advances it.
 */
#include "Platform/Weather/GeoClueLocationService.h"

#include "OrvelBase/ManualScheduler.h"
#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

// GeoClue on a private system bus, as the test starts it (or not).
class GeoClue : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a bus that did not start.
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    // Turns the callback into a return value by waiting until it has filled the optional. Without
    // an answer the expectation fails and a default error is returned, so the caller's own checks
    // still have something to read. It does not advance the scheduler, so it suits answers that
    // come over the bus or at the call.
    std::expected<GeoLocation, WeatherError> locate(GeoClueLocationService& service) {
        std::optional<std::expected<GeoLocation, WeatherError>> result;
        service.currentLocation([&](auto answer) { result = answer; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(WeatherError{}));
    }

    // Tests build their services as locals, so those are destroyed before the bus and the
    // scheduler they were given.
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
    ManualScheduler scheduler;
};

} // namespace

TEST_F(GeoClue, AFixComesAtCityAccuracyAndTheClientStopsAfterIt) {
    auto& services = bus.startServices({QStringLiteral("geoclue")});
    ASSERT_TRUE(services.isReady());
    GeoClueLocationService service(bus.connection(), scheduler, QStringLiteral("orvel"));
    EXPECT_EQ(service.authorization(), LocationAuthorization::authorized);

    const auto location = locate(service);
    ASSERT_TRUE(location) << location.error().description.toStdString();
    EXPECT_NEAR(location->latitude, 41.0082, 1e-9);
    EXPECT_NEAR(location->longitude, 28.9784, 1e-9);
    EXPECT_EQ(services.controlValue(QStringLiteral("geoclue"), QStringLiteral("DesktopId")),
              QStringLiteral("orvel"));
    // Level 4 is GeoClue's city accuracy.
    EXPECT_EQ(services.controlValue(QStringLiteral("geoclue"), QStringLiteral("AccuracyLevel")),
              4u);
    // The stop is a bus call apart from the answer and may arrive after it, so it is waited for.
    // The count has to be exactly one.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return services.controlValue(QStringLiteral("geoclue"), QStringLiteral("Stops")) == 1;
    }));
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the time-out is gone with the answer";
}

// Any client of the system bus can send LocationUpdated on the client's path, naming a location
// of its choosing; only GeoClue's own fix counts.
TEST_F(GeoClue, ALocationFromAnyoneButGeoClueIsIgnored) {
    // In this mode GeoClue sends no fix, so an answer before the time-out could come only from the
    // forged signal below.
    auto& services = bus.startServices({QStringLiteral("geoclue=silent")});
    ASSERT_TRUE(services.isReady());
    GeoClueLocationService service(bus.connection(), scheduler, QStringLiteral("orvel"));
    std::optional<std::expected<GeoLocation, WeatherError>> result;
    service.currentLocation([&](auto answer) { result = answer; });
    // The client is configured only once the service listens for its fixes.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return services.controlValue(QStringLiteral("geoclue"), QStringLiteral("DesktopId")) ==
               QStringLiteral("orvel");
    }));

    // A second client of the same bus has a sender name of its own, which is what tells its signal
    // from one of GeoClue's.
    testsupport::BusClient forger(bus);
    ASSERT_TRUE(forger.send(QStringLiteral("/org/freedesktop/GeoClue2/Client/1"),
                            QStringLiteral("org.freedesktop.GeoClue2.Client"),
                            QStringLiteral("LocationUpdated"),
                            {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                             QVariant::fromValue(QDBusObjectPath(
                                 QStringLiteral("/org/freedesktop/GeoClue2/Location/1")))},
                            bus.connection()));
    // A read of the location the forgery named would have been answered before this.
    services.control(QStringLiteral("geoclue"), QStringLiteral("Stops"));
    EXPECT_FALSE(result.has_value());

    // Advancing by the whole time-out ends the request without real waiting, and shows that the
    // forgery left it pending rather than ending it silently.
    scheduler.advance(GeoClueLocationService::timeout);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, WeatherError::Kind::locationUnavailable);
}

TEST_F(GeoClue, ARefusalNoServiceAndNoFixEachSayWhy) {
    {
        // Nothing has been started on this bus yet, so GeoClue's name has no owner.
        GeoClueLocationService service(bus.connection(), scheduler);
        const auto missing = locate(service);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().kind, WeatherError::Kind::locationUnavailable);
    }
    {
        auto& services = bus.startServices({QStringLiteral("geoclue=deny")});
        ASSERT_TRUE(services.isReady());
        GeoClueLocationService service(bus.connection(), scheduler);
        const auto denied = locate(service);
        ASSERT_FALSE(denied);
        EXPECT_EQ(denied.error().kind, WeatherError::Kind::locationDenied);
        // The denying GeoClue has to go before the next block starts a silent one on the same bus.
        services.kill();
    }
    {
        auto& services = bus.startServices({QStringLiteral("geoclue=silent")});
        ASSERT_TRUE(services.isReady());
        // No desktop id is passed, yet the wait below expects "orvel", so that has to be the
        // default.
        GeoClueLocationService service(bus.connection(), scheduler);
        std::optional<std::expected<GeoLocation, WeatherError>> result;
        service.currentLocation([&](auto answer) { result = answer; });
        std::optional<std::expected<GeoLocation, WeatherError>> second;
        service.currentLocation([&](auto answer) { second = answer; });
        // The second request is refused during the call itself, as nothing is waited for or
        // advanced in between.
        ASSERT_TRUE(second && !*second) << "one fix at a time";
        EXPECT_EQ(second->error().kind, WeatherError::Kind::other);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return services.controlValue(QStringLiteral("geoclue"), QStringLiteral("DesktopId")) ==
                   QStringLiteral("orvel");
        }));
        // Refusing the second request must not have ended the first, which still waits for its
        // fix.
        EXPECT_FALSE(result);
        scheduler.advance(GeoClueLocationService::timeout);
        ASSERT_TRUE(result && !*result);
        EXPECT_EQ(result->error().kind, WeatherError::Kind::locationUnavailable);

        // Cancelling a wait answers it at once, and only once.
        std::optional<std::expected<GeoLocation, WeatherError>> cancelled;
        int answers = 0;
        // The service that just timed out takes a new request. Had the time-out left the old one
        // pending, this call would be refused with the kind "other", as the second request was.
        service.currentLocation([&](auto answer) {
            cancelled = answer;
            ++answers;
        });
        service.cancel();
        service.cancel();
        // A time-out left armed by the cancelled request would fire here and raise the count to 2.
        scheduler.advance(GeoClueLocationService::timeout);
        ASSERT_TRUE(cancelled && !*cancelled);
        EXPECT_EQ(cancelled->error().kind, WeatherError::Kind::cancelled);
        EXPECT_EQ(answers, 1);
    }
}
