/*
 * Builds a notch coordinator with the now-playing factory alone and checks the state in which the
 * module is registered: reachable by type and by id, switched off, inactive, and without a
 * permission note.
 */
#include "OrvelUI/Notch/NowPlayingModules.h"

#include "NotchModules/NowPlayingModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(AppNowPlayingModule, RegisteredSwitchedOffUntilTheUserSwitchesItOn) {
    ManualScheduler scheduler;
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(u"eDP-1"_s, QRect(0, 0, 1440, 900), 0)}, 0);
    NotchCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    // The clock is a fixed date plus the scheduler's elapsed time. Nothing advances the scheduler
    // here, so the module has to read exactly 800000000.
    environment.now = [&] { return Date(800000000) + scheduler.monotonicNow(); };
    environment.screens = &screens;
    environment.sessionEvents = std::make_shared<InProcessSessionEventCenter>();
    environment.runsClock = false;
    NotchCoordinator coordinator(std::move(environment), {nowPlayingModuleFactory()});

    auto* module = coordinator.moduleWith<NowPlayingModule>();
    ASSERT_NE(module, nullptr);
    // The lookup by type and the lookup by id have to lead to the same object, not merely to equal
    // ones.
    EXPECT_EQ(coordinator.registry().module(u"nowplaying"_s), module);
    EXPECT_FALSE(module->isEnabled());
    EXPECT_FALSE(module->isActive()) << "nothing is read while it is off";
    EXPECT_FALSE(NotchCoordinator::defaultEnabled().contains(u"nowplaying"_s));
    // Players are read over the session bus (MPRIS), which asks for no permission.
    EXPECT_FALSE(NotchCoordinator::requirementNote(u"nowplaying"_s).has_value());
    EXPECT_EQ(module->now(), Date(800000000)) << "the notch's clock";
}
