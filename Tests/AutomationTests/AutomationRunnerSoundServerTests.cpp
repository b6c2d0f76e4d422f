#include "Automation/AutomationRunner.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"
#include "SystemAudio/SystemAudio.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

// The runner's desktop effects for the output volume against a sound server of the test's own:
// volumes set by actions, bad volumes clamped, and the volume before the first action restored.
TEST(AutomationRunnerSoundServer, VolumeRoundTripsAndIsRestored) {
    testsupport::PrivatePulseServer server;
    if (!server.failure().isEmpty()) {
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure().toStdString();
    }
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    ManualScheduler scheduler;
    InProcessPowerAssertionCenter power;
    ASSERT_TRUE(SystemVolume::set(0.6, devices));
    {
        AutomationRunner runner(AutomationRunner::Effects::system(scheduler, devices, power));
        runner.run({AutomationAction::setSystemVolume(0.25)});
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.25, 0.01);
        runner.run({AutomationAction::setSystemVolume(std::numeric_limits<double>::quiet_NaN())});
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.0, 0.01);
        runner.run({AutomationAction::setSystemVolume(3.5)});
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 1.0, 0.01);
        runner.revert();
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.6, 0.01);

        // Without a server the run goes on and the revert drops what it remembered.
        runner.run({AutomationAction::setSystemVolume(0.3)});
        server.stop();
        runner.run({AutomationAction::setSystemVolume(0.9), AutomationAction::preventSleep()});
        EXPECT_TRUE(runner.holdsDisplayAwake());
        ASSERT_EQ(power.held().size(), 1);
        EXPECT_EQ(power.held().first().type, powerassertiontype::preventUserIdleDisplaySleep);
        runner.revert();
        EXPECT_EQ(runner.previousVolume(), std::nullopt);
        EXPECT_FALSE(runner.holdsDisplayAwake());
        EXPECT_TRUE(power.held().isEmpty());
    }
}

} // namespace
} // namespace orvel
