#include "MeetingControl/InProcessMeetingEffects.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControlTests/QuietMeetingDesktop.h"
#include "ModelHarness.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/Notch/MeetingTabView.h"
#include "OverlayKit/OverlayView.h"
#include "OverlayKit/OverlayViewParts.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "TestSupport/HeldJobs.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testsupport::ModelHarness;

const QString zoom = QStringLiteral("us.zoom.xos");

// What a takeover opened now ends up showing: the readiness it opens with, then each one handed
// on while its fresh reading comes back.
OverlayReadiness finallyShown(MeetingControllerControls& controls, bool cameraInUse,
                              ModelHarness& harness) {
    OverlayReadiness shown;
    controls.setOnReadinessChanged([&shown](const OverlayReadiness& newer) { shown = newer; });
    shown = controls.readiness(cameraInUse);
    harness.settle();
    controls.setOnReadinessChanged({});
    return shown;
}

// The composition root's wiring of the meeting controller: the model's next meeting, the
// browser setting, the takeover's readiness and the tab diagnostic, over a desktop the test
// sets.
class MeetingControllerControlsTest : public ::testing::Test {
protected:
    MeetingControllerControlsTest()
        : harness({ModelHarness::meeting(QStringLiteral("z"), QStringLiteral("Zoom"),
                                         ModelHarness::referenceStart + 60, 1800,
                                         QStringLiteral("https://us02web.zoom.us/j/123456789"))})
        , settings(defaults) {
        desktop->defaultBrowser = QStringLiteral("firefox");
        // The desktop is read where the test runs; the readings arrive through the scheduler.
        controller = std::make_shared<MeetingController>(desktop, harness.scheduler,
                                                         [](std::function<void()> job) { job(); });
    }

    ModelHarness harness;
    InProcessUserDefaults defaults;
    SettingsStore settings;
    std::shared_ptr<InProcessMeetingEffects> desktop = std::make_shared<InProcessMeetingEffects>();
    std::shared_ptr<MeetingController> controller;
};

TEST_F(MeetingControllerControlsTest, TheControllersMeetingIsTheModelsNextMeeting) {
    MeetingControllerControls controls(controller, *harness.model, settings);
    EXPECT_EQ(controller->state().service, MeetingProvider::unknown) << "the model has not run";
    desktop->running = {zoom};
    harness.startModel();
    harness.settle();
    EXPECT_EQ(controller->state().service, MeetingProvider::zoom);
    EXPECT_EQ(controller->state().exit, ExitStrategy::leaveWithKeystroke(zoom));
    ASSERT_TRUE(controller->exit());
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().second, zoom);
}

TEST_F(MeetingControllerControlsTest, ReadinessFollowsTheControllerForTheModelsMeeting) {
    MeetingControllerControls controls(controller, *harness.model, settings);
    harness.startModel();
    EXPECT_EQ(finallyShown(controls, true, harness), (OverlayReadiness{true, true, true}));
    desktop->systemMute = std::nullopt;
    desktop->outputLevel = 0.01;
    EXPECT_EQ(finallyShown(controls, false, harness),
              (OverlayReadiness{std::nullopt, false, false}));

    // In a Zoom meeting muted by Zoom's own shortcut the recorded state stands: the system
    // microphone says nothing about it. (The last reading stands for a while; the Zoom
    // application is seen once it has aged.)
    desktop->running = {zoom};
    harness.advance(MeetingController::readingLifetime);
    desktop->systemMute = false;
    ASSERT_TRUE(controller->setMuted(true));
    EXPECT_EQ(finallyShown(controls, false, harness).microphone, false);
}

// The takeover never waits for the desktop: it opens with the last reading, or with the rows
// being read before the first, and follows the reading it started when that arrives.
TEST_F(MeetingControllerControlsTest, TheTakeoverOpensAtOnceAndFollowsItsFreshReading) {
    testsupport::HeldJobs held;
    controller = std::make_shared<MeetingController>(desktop, harness.scheduler, held.executor());
    MeetingControllerControls controls(controller, *harness.model, settings);
    QList<OverlayReadiness> handed;
    controls.setOnReadinessChanged(
        [&handed](const OverlayReadiness& readiness) { handed.append(readiness); });
    harness.startModel();
    harness.settle();

    // Before any reading: nothing is claimed about microphone and sound, and they are being read.
    const OverlayReadiness reading{std::nullopt, std::nullopt, true, true};
    EXPECT_EQ(controls.readiness(true), reading);
    ASSERT_GT(held.pending(), 0u);
    EXPECT_EQ(desktop->outputReads(), 0);
    held.settle(harness.scheduler);
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(handed.last(), (OverlayReadiness{true, true, true}));

    // With a reading in: it shows that one while the fresh one is held back.
    desktop->systemMute = true;
    desktop->outputLevel = 0.01;
    handed.clear();
    EXPECT_EQ(controls.readiness(false), (OverlayReadiness{true, true, false}));
    EXPECT_EQ(held.pending(), 1u);
    EXPECT_TRUE(handed.isEmpty()) << "nothing changed yet";
    held.settle(harness.scheduler);
    EXPECT_EQ(handed, (QList<OverlayReadiness>{{false, false, false}}));

    // Nobody can tell once it has been read: unknown, no longer being read.
    desktop->systemMute = std::nullopt;
    EXPECT_EQ(controls.readiness(false), (OverlayReadiness{false, false, false}));
    held.settle(harness.scheduler);
    EXPECT_EQ(handed.last(), (OverlayReadiness{std::nullopt, false, false}));
}

// A takeover holds its demand from its show until it closes: the controller keeps looking at
// the meeting meanwhile, and a show that follows another reads the devices afresh again.
TEST_F(MeetingControllerControlsTest, TheTakeoversDemandLastsFromItsShowToItsClose) {
    MeetingControllerControls controls(controller, *harness.model, settings);
    harness.startModel();
    harness.settle();
    EXPECT_FALSE(controller->isPolling());
    const int before = desktop->outputReads();
    (void)controls.readiness(false);
    EXPECT_TRUE(controller->isPolling());
    EXPECT_EQ(desktop->outputReads(), before + 1) << "the devices as the takeover opens";
    harness.advance(MeetingController::readingLifetime * 2);
    EXPECT_EQ(desktop->outputReads(), before + 1) << "shown as they were when it opened";
    (void)controls.readiness(false);
    EXPECT_EQ(desktop->outputReads(), before + 2) << "the escalation's show reads again";
    controls.takeoverClosed();
    EXPECT_FALSE(controller->isPolling());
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
    desktop->setFrontTab(QStringLiteral("b"), QUrl(QStringLiteral("https://tab.example/b")));
    EXPECT_EQ(controls.frontmostTabReader()(QStringLiteral("b")),
              QUrl(QStringLiteral("https://tab.example/b")));
}

// The meeting tab and the takeover draw one readiness of the controller's state: a pill warns
// exactly where the takeover's row says not ready, and where a row claims nothing (nobody could
// tell, or the devices are still being read) the pill, which has no third state, stays ready.
TEST(MeetingReadinessTest, TheMeetingTabAndTheTakeoverShowTheSameReadiness) {
    const auto state = [](MuteState mute, bool audible, bool devicesRead) {
        MeetingControlState value;
        value.muteState = mute;
        value.isOutputAudible = audible;
        value.devicesRead = devicesRead;
        return value;
    };
    struct Case {
        const char* name;
        MeetingControlState state;
        bool isReading;
        bool cameraInUse;
        OverlayReadiness readiness;
    };
    const Case cases[] = {
        {"all ready", state(MuteState::unmuted, true, true), false, true, {true, true, true}},
        {"muted and silent, no camera",
         state(MuteState::muted, false, true),
         false,
         false,
         {false, false, false}},
        {"nobody can tell the microphone",
         state(MuteState::unknown, true, true),
         false,
         true,
         {std::nullopt, true, true}},
        {"being read for the first time",
         state(MuteState::unknown, true, false),
         true,
         false,
         {std::nullopt, std::nullopt, false, true}},
        {"a mute set before the first reading",
         state(MuteState::muted, true, false),
         false,
         true,
         {false, std::nullopt, true}},
        {"a reading under way after the first",
         state(MuteState::unmuted, false, true),
         true,
         false,
         {true, false, false}},
    };
    ModelHarness harness({ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                                ModelHarness::referenceStart + 60, 1800,
                                                QStringLiteral("https://meet.google.com/abc"))});
    harness.startModel();
    harness.settle();
    ASSERT_TRUE(harness.model->nextMeeting());
    const MeetingEvent& event = *harness.model->nextMeeting();
    MeetingTabView tab(
        *harness.model, {}, {}, {}, [] {}, [] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayReadiness readiness = meetingReadiness(c.state, c.isReading, c.cameraInUse);
        EXPECT_EQ(readiness, c.readiness);
        tab.setReadiness(readiness);
        OverlayView takeover(
            OverlayContent(event, harness.model->links(event), harness.now(), std::nullopt),
            readiness, 0.9, 1.2, {}, harness.scheduler, [&harness] { return harness.now(); });
        const QList<OvPill*> pills = tab.readinessPills();
        const QList<OverlayReadinessRow*>& rows = takeover.readinessRows();
        ASSERT_EQ(pills.size(), 3);
        ASSERT_EQ(rows.size(), 3);
        const std::optional<bool> expected[] = {c.readiness.microphone, c.readiness.audio,
                                                c.readiness.camera};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(rows[row]->isReady(), expected[row]) << row;
            EXPECT_EQ(pills[row]->tone() == OvPill::Tone::warning, expected[row] == false) << row;
        }
    }
}

// Without a notch the takeover used to ask the sound server itself, by a rule of its own: any
// volume above zero was sound, and no output device was unknown. It now reads the controller,
// whose rule is the one the notch always showed: above two hundredths, a muted output is
// silent, and no output device counts as audible.
TEST(MeetingControllerReadinessTest, TheTakeoversSoundRowUsesTheControllersRule) {
    struct Case {
        const char* name;
        std::optional<AudioDeviceState> output;
        bool audible;
    };
    const auto output = [](bool muted, std::vector<double> volumes) {
        return std::optional(AudioDeviceState{QStringLiteral("out"), {}, muted, volumes, false});
    };
    const Case cases[] = {
        {"no output device (was unknown)", std::nullopt, true},
        {"one hundredth (was audible)", output(false, {0.01, 0.01}), false},
        {"two hundredths (was audible)", output(false, {0.02}), false},
        {"a quiet channel beside a loud one", output(false, {0.0, 0.5}), true},
        {"muted at half volume", output(true, {0.5, 0.5}), false},
        {"half volume", output(false, {0.5, 0.5}), true},
    };
    ModelHarness harness(QList<MeetingEvent>{});
    InProcessUserDefaults defaults;
    SettingsStore settings(defaults);
    testsupport::QuietMeetingDesktop desktop;
    for (const Case& c : cases) {
        InProcessAudioDevices sound;
        sound.setDevice(AudioScope::input,
                        AudioDeviceState{QStringLiteral("mic"), {}, true, {1.0}, false});
        sound.setDevice(AudioScope::output, c.output);
        // Read inline: a reading on the pool could outlive this case's sound server.
        auto controller = std::make_shared<MeetingController>(
            desktop.effects(sound), harness.scheduler, [](std::function<void()> job) { job(); });
        MeetingControllerControls controls(controller, *harness.model, settings);
        EXPECT_EQ(finallyShown(controls, false, harness),
                  (OverlayReadiness{false, c.audible, false}))
            << c.name;
    }
}

} // namespace
} // namespace orvel
