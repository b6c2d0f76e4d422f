// The desktop-service classes subscribe to their services' signals on the interface thread; none
// of them may wait for the bus while doing so.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/PowerSources/FreedesktopPowerSources.h"
#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/SessionEvents/LogindWatcher.h"
#include "Platform/SessionEvents/TimeZoneWatcher.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvel;

// Each class is built while the daemon is stopped, and must be finished before the daemon runs
// again. A constructor that waited for a reply would return only after the daemon had been let go
// on, and resume() would then report true.
TEST(BusSubscriptions, NoServiceClassWaitsForTheBusWhileItSubscribes) {
    // Each service runs, so that a lookup of its owner would have an answer to wait for.
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(bus.startServices({QStringLiteral("notifications"), QStringLiteral("logind"),
                                   QStringLiteral("timedate1"), QStringLiteral("screen-saver"),
                                   QStringLiteral("upower"), QStringLiteral("bluez")})
                    .isReady());
    const QDBusConnection connection = bus.connection();
    ManualScheduler scheduler;
    const struct {
        const char* what;
        // The shared pointer to void lets unrelated classes share one table and still runs the
        // right destructor, because the deleter is fixed when make_shared creates the object.
        std::function<std::shared_ptr<void>()> make;
    } classes[] = {
        {"notifications",
         [&] {
             return std::make_shared<FreedesktopUserNotificationCenter>(connection, scheduler,
                                                                        [] { return Date(0); });
         }},
        {"focus", [&] { return std::make_shared<FreedesktopFocusStatusCenter>(connection); }},
        {"logind",
         [&] { return std::make_shared<LogindWatcher>(connection, LogindWatcher::Callbacks{}); }},
        {"time zone",
         [&] { return std::make_shared<TimeZoneWatcher>(connection, QString(), nullptr); }},
        {"screen lock",
         [&] { return std::make_shared<FreedesktopScreenLockSource>(connection, connection); }},
        {"power sources",
         [&] {
             FreedesktopPowerSources::Options options;
             // A path that does not exist keeps the host's real power supplies out of the test.
             options.powerSupplyRoot = QStringLiteral("/nonexistent");
             return std::make_shared<FreedesktopPowerSources>(connection, scheduler, options);
         }},
        {"bluetooth",
         [&] {
             auto center = std::make_shared<FreedesktopBluetoothCenter>(connection);
             // Called inside the factory so that the bus work of startObserving() is also done
             // while the daemon is stopped.
             EXPECT_TRUE(center->startObserving());
             return center;
         }},
    };
    for (const auto& each : classes) {
        // Declared outside the inner block so that the object is destroyed only after the daemon
        // is running again; its teardown is not part of what is checked.
        std::shared_ptr<void> made;
        {
            testsupport::StoppedBus stopped(connection);
            // This must hold before make() runs, since with a running daemon a waiting constructor
            // would get its answer and go unnoticed.
            ASSERT_TRUE(stopped.isStopped()) << each.what;
            made = each.make();
            EXPECT_FALSE(stopped.resume()) << each.what << " waited for the bus";
        }
        made.reset();
    }
}
