/*
 * Builds the module through its factory, as a notch host would, and checks that it starts off and
 * inactive, that its descriptor asks for no permission, and that it takes its time from the host.
 */
#include "NotchModules/NowPlaying/NowPlayingModule.h"
#include "NotchModules/NowPlaying/NowPlayingRegistration.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/MediaPlayers/InProcessMediaPlayers.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

TEST(NowPlayingRegistration, RegisteredSwitchedOffUntilTheUserSwitchesItOn) {
    NotchFactoryHost stage;
    // Declared before the registration, so they outlive the module inside it, whose services are
    // made from them.
    InProcessMediaPlayers players;
    InProcessAudioDevices sound;
    std::optional<NotchModuleRegistration> made =
        stage.build(nowPlayingModuleFactory(NowPlayingServices::system(players, sound)));
    ASSERT_TRUE(made);
    auto& module = static_cast<NowPlayingModule&>(*made->module);
    EXPECT_FALSE(module.isEnabled());
    EXPECT_FALSE(module.isActive()) << "nothing is read while it is off";
    EXPECT_FALSE(made->descriptor.isEnabledByDefault);
    // Players are read over the session bus (MPRIS), which asks for no permission.
    EXPECT_FALSE(made->descriptor.requirement.has_value());
    EXPECT_EQ(module.now(), Date(800000000)) << "the notch's clock";
}
