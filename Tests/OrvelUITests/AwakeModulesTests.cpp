/*
 * Checks the awake notch module from three sides: options arriving through its settings hook, one
 * option changed on the module itself, and the toggle acting on a controller that the test also
 * holds and can query. Time, power assertions and running applications are all in-process.
 */
#include "OrvelUI/Notch/AwakeModules.h"

#include "AwakeKit/AwakeController.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Settings.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(AppAwakeNotchModule, TheSettingsOptionsTheHotKeyAndTheUsersChoicesReachTheirPlaces) {
    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications applications;
    auto now = [&] { return Date(800000000) + scheduler.monotonicNow(); };
    auto controller = std::make_shared<AwakeController>(
        scheduler, now, powerAssertionFactory(center), &applications);
    AppAwakeNotchModule module(controller, scheduler, now,
                               [] { return QList<RunningDesktopApplication>{}; });
    // The coordinator finds the faces by cast on the module it was given.
    NotchModule& asRegistered = module;
    // These are casts across to sibling bases: each gives null unless the module's class also
    // derives from that interface, so both are asserted before use.
    auto* toggle = dynamic_cast<AwakeToggle*>(&asRegistered);
    auto* hooks = dynamic_cast<NotchModuleHooks*>(&asRegistered);
    ASSERT_TRUE(toggle && hooks);

    std::vector<AwakeOptions> written;
    NotchHost::Callbacks callbacks;
    callbacks.onAwakeOptionsChanged = [&](const AwakeOptions& options) {
        written.push_back(options);
    };
    hooks->connect(callbacks);
    Settings settings;
    settings.awakeOptions = {false, true, false};
    hooks->applySettings(settings);
    EXPECT_EQ(module.defaultOptions(), (AwakeOptions{false, true, false}));

    // From the applied {false, true, false} only the third option flips, and the callback must
    // hand over the whole set. A size of 1 also shows that applySettings did not report its own
    // options back.
    module.setOption(&AwakeOptions::keepsDiskAwake, true);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written[0], (AwakeOptions{false, true, true}));

    toggle->toggleAwake();
    EXPECT_TRUE(controller->isActive());
    toggle->toggleAwake();
    EXPECT_FALSE(controller->isActive());
}

} // namespace
