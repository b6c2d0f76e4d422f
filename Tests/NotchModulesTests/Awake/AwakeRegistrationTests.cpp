/*
 * Checks that the awake module's factory gives nothing until the host context holds a shared
 * controller, and that the module built afterwards is wired to its host in both directions.
 * Settings go in through applySettings, the user's own choices come out through the connected
 * callback, and toggleAwake drives the shared controller.
 */
#include "NotchModules/Awake/AwakeNotchModule.h"
#include "NotchModules/Awake/AwakeRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include "AwakeKit/AwakeController.h"
#include "OrvelCore/Settings.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

namespace {

TEST(AwakeRegistration, TheSettingsOptionsTheHotKeyAndTheUsersChoicesReachTheirPlaces) {
    NotchFactoryHost stage;
    InProcessRunningApplications applications;
    EXPECT_FALSE(stage.build(awakeModuleFactory(applications)))
        << "no shared controller, no module";

    InProcessPowerAssertionCenter center;
    auto controller = std::make_shared<AwakeController>(
        stage.scheduler, stage.now, powerAssertionFactory(center), applications);
    stage.context.keepAwake = controller;
    std::optional<NotchModuleRegistration> made = stage.build(awakeModuleFactory(applications));
    ASSERT_TRUE(made);
    auto& module = static_cast<AwakeNotchModule&>(*made->module);
    ASSERT_TRUE(made->hooks.toggleAwake && made->hooks.connect && made->hooks.applySettings);

    std::vector<AwakeOptions> written;
    NotchHostCallbacks callbacks;
    callbacks.onAwakeOptionsChanged = [&](const AwakeOptions& options) {
        written.push_back(options);
    };
    made->hooks.connect(callbacks);
    Settings settings;
    settings.awakeOptions = {false, true, false};
    made->hooks.applySettings(settings);
    EXPECT_EQ(module.defaultOptions(), (AwakeOptions{false, true, false}));

    module.setOption(&AwakeOptions::keepsDiskAwake, true);
    // One write, not two: applySettings ran after connect, so options arriving from the settings
    // must not be echoed back through the callback.
    ASSERT_EQ(written.size(), 1U);
    // The settings gave {false, true, false} and the user set the third flag, so the callback
    // carries the whole merged set, not just the option that changed.
    EXPECT_EQ(written[0], (AwakeOptions{false, true, true}));

    // The applications a session may be bound to are the ones given to the factory.
    applications.launch(QStringLiteral("org.gnome.TextEditor"),
                        QStringLiteral("Metin Düzenleyici"));
    EXPECT_EQ(module.runningApplications(),
              (QList<RunningDesktopApplication>{
                  {QStringLiteral("Metin Düzenleyici"), QStringLiteral("org.gnome.TextEditor")}}));

    // The result is read from the controller the test made itself, so a hook toggling a controller
    // of its own would fail here.
    made->hooks.toggleAwake();
    EXPECT_TRUE(controller->isActive());
    made->hooks.toggleAwake();
    EXPECT_FALSE(controller->isActive());
}

} // namespace
