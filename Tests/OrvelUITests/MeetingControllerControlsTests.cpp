#include "MeetingControl/MeetingController.h"
#include "ModelHarness.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/MeetingControllerControls.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testsupport::ModelHarness;

// The app coordinator's face of the meeting controller: the readiness row's microphone and
// output, the browser in use and the tab reader, over effects the test sets.
class MeetingControllerControlsTest : public ::testing::Test {
protected:
    MeetingControllerControlsTest()
        : harness({ModelHarness::meeting(QStringLiteral("z"), QStringLiteral("Zoom"),
                                         ModelHarness::referenceStart + 60, 1800,
                                         QStringLiteral("https://us02web.zoom.us/j/123456789"))})
        , settings(defaults) {
        MeetingController::Effects effects;
        effects.isAccessibilityTrusted = [] { return true; };
        effects.isAppRunning = [this](const QString& id) {
            return zoomRunning && id == QStringLiteral("us.zoom.xos");
        };
        effects.sendKeystroke = [](const Keystroke&, const QString&) { return true; };
        effects.readSystemMute = [this] { return systemMute; };
        effects.writeSystemMute = [](bool) { return true; };
        effects.readOutputLevel = [this] { return outputLevel; };
        effects.activateApp = [](const QString&) { return true; };
        effects.defaultBrowserBundleIdentifier = [] {
            return std::optional<QString>(QStringLiteral("firefox"));
        };
        effects.frontmostTabURL = [](const QString& browser) {
            return std::optional<QUrl>(QUrl(QStringLiteral("https://tab.example/") + browser));
        };
        effects.openLink = [](const DetectedLink&) {};
        controller = std::make_shared<MeetingController>(std::move(effects), harness.scheduler);
    }

    ModelHarness harness;
    InProcessUserDefaults defaults;
    SettingsStore settings;
    bool zoomRunning = false;
    std::optional<bool> systemMute = false;
    std::optional<double> outputLevel = 0.5;
    std::shared_ptr<MeetingController> controller;
};

TEST_F(MeetingControllerControlsTest, ReadinessFollowsTheControllerForTheModelsMeeting) {
    MeetingControllerControls controls(controller, *harness.model, settings);
    harness.startModel();
    EXPECT_EQ(controls.isMicrophoneMuted(), false);
    systemMute = std::nullopt;
    EXPECT_EQ(controls.isMicrophoneMuted(), std::nullopt);
    outputLevel = 0.01;
    EXPECT_EQ(controls.isOutputAudible(), false);

    // In a Zoom meeting muted by Zoom's own shortcut the recorded state stands: the system
    // microphone says nothing about it.
    zoomRunning = true;
    systemMute = false;
    ASSERT_TRUE(controller->setMuted(true, MeetingProvider::zoom));
    EXPECT_EQ(controls.isMicrophoneMuted(), true);
}

TEST_F(MeetingControllerControlsTest, BrowserFollowsTheSettingElseTheDefault) {
    MeetingControllerControls controls(controller, *harness.model, settings);
    EXPECT_EQ(controls.defaultBrowserBundleIdentifier(), QStringLiteral("firefox"));
    settings.set(&Settings::browserBundleIdentifier,
                 std::optional<QString>(QStringLiteral("com.apple.Safari")));
    EXPECT_EQ(controller->browserBundleIdentifier(), QStringLiteral("com.apple.Safari"));
    EXPECT_EQ(controls.defaultBrowserBundleIdentifier(), QStringLiteral("com.apple.Safari"));
    EXPECT_TRUE(controls.canScriptBrowser(QStringLiteral("com.apple.Safari")));
    EXPECT_TRUE(controls.canScriptBrowser(QStringLiteral("firefox")));
    EXPECT_FALSE(controls.canScriptBrowser(QStringLiteral("epiphany")));
    EXPECT_EQ(controls.frontmostTabReader()(QStringLiteral("b")),
              QUrl(QStringLiteral("https://tab.example/b")));
}

TEST_F(MeetingControllerControlsTest, LiveBandEnvironmentComesFromTheController) {
    zoomRunning = true;
    NotchLiveEnvironment live = notchLiveEnvironment(*controller, MeetingProvider::zoom);
    EXPECT_TRUE(live.isAccessibilityTrusted);
    EXPECT_TRUE(live.isNativeAppRunning);
    // The default browser's front tab is read from its window title.
    EXPECT_TRUE(live.browserTakesCameraKeystroke);
    EXPECT_EQ(live.isMicrophoneMuted, std::nullopt);

    controller->setBrowserBundleIdentifier(QStringLiteral("com.google.Chrome"));
    ASSERT_TRUE(controller->setMuted(true, MeetingProvider::googleMeet));
    live = notchLiveEnvironment(*controller, MeetingProvider::googleMeet);
    EXPECT_FALSE(live.isNativeAppRunning);
    EXPECT_TRUE(live.browserTakesCameraKeystroke);
    EXPECT_EQ(live.isMicrophoneMuted, true);
}

} // namespace
} // namespace orvel
