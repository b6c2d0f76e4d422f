/*
 * Checks how a notch coordinator treats two injected features: an activity source that reports the
 * charger, and a weather module held in its registry. The activity source publishes between start
 * and stop, so power changes made outside that span leave the activity list as it was. Those
 * changes come from an in-process power source that the test shares with the watcher.
 */
#include "NotchCoordinatorEnvironment.h"
#include "NotchModules/Power/PowerRegistration.h"
#include "NotchModules/Weather/WeatherRegistration.h"
#include "OrvelUI/Notch/NotchCoordinator.h"

#include "NotchModules/Weather/WeatherModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerSources/InProcessPowerSources.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Describes one battery at 70 of 100, which the activity's detail later shows as "%70". The flag
// sets both the battery's own state and the overall external power flag, so the two agree.
PowerSourcesInfo battery(bool external) {
    PowerSourceDescription source;
    source.name = QStringLiteral("BAT0");
    source.state = external ? PowerSourceState::acPower : PowerSourceState::batteryPower;
    source.currentCapacity = 70;
    source.maxCapacity = 100;
    PowerSourcesInfo info;
    info.isOnExternalPower = external;
    info.sources = {source};
    return info;
}

} // namespace

TEST(AppDisplayWeatherModules, TheChargerPublishesWhileTheNotchRunsAndTheWeatherIsRegistered) {
    ManualScheduler scheduler;
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0);
    auto sources = std::make_shared<InProcessPowerSources>(battery(true));

    NotchCoordinator::Environment environment = testsupport::notchEnvironment(
        scheduler, [&] { return Date(800000000) + scheduler.monotonicNow(); }, screens);
    environment.activitySources = {chargerWatcherFactory(sources)};
    NotchCoordinator coordinator(std::move(environment), {weatherModuleFactory()});
    ASSERT_NE(
        qobject_cast<WeatherModule*>(coordinator.registry().module(QStringLiteral("weather"))),
        nullptr);
    // Registration alone does not enable the module.
    EXPECT_FALSE(coordinator.registry().module(QStringLiteral("weather"))->isEnabled());

    // Leaves the source on battery power before the start, so that the later switch to external
    // power is a real change.
    sources->setInfo(battery(false));
    EXPECT_TRUE(coordinator.activities().activities().isEmpty()) << "not started yet";

    coordinator.setEnabled(false); // no panel on screen in the test
    coordinator.start();
    sources->setInfo(battery(true));
    ASSERT_EQ(coordinator.activities().activities().size(), 1);
    EXPECT_EQ(coordinator.activities().activities().first().title, QStringLiteral("Şarj bağlandı"));
    EXPECT_EQ(coordinator.activities().activities().first().detail, QStringLiteral("%70"));

    coordinator.stop();
    // Unplugging is a change too, but the first activity is still the one from the connection.
    sources->setInfo(battery(false));
    EXPECT_EQ(coordinator.activities().activities().first().title, QStringLiteral("Şarj bağlandı"))
        << "stopped with the notch";
}
