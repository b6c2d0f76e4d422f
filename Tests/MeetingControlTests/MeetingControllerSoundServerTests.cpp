#include "MeetingControl/InProcessMeetingEffects.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControlTests/QuietMeetingDesktop.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"
#include "SystemAudio/SystemAudio.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The controller's desktop effects for the microphone and the output, against a sound server
// of the test's own: what the controller writes is what the server then reports.
TEST(MeetingControllerSoundServer, MuteAndOutputRoundTrip) {
    testsupport::PrivatePulseServer server;
    if (!server.failure().isEmpty()) {
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure().toStdString();
    }
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    ManualScheduler scheduler;
    testsupport::QuietMeetingDesktop desktop;
    // Read where the test runs; the readings arrive through the scheduler.
    MeetingController controller(desktop.effects(devices), scheduler,
                                 [](std::function<void()> job) { job(); });
    const auto readAfresh = [&] {
        controller.demand(MeetingControlNeed::devicesFromNow).reset();
        scheduler.runPosted();
    };
    const QList<DetectedLink> meet{{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                                    MeetingProvider::googleMeet, LinkSource::conferenceData}};
    controller.setMeetingLinks([meet] { return meet; });

    ASSERT_TRUE(controller.setMuted(true));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), true);
    readAfresh();
    EXPECT_EQ(controller.muteState(), MuteState::muted);

    ASSERT_TRUE(controller.toggleMute());
    EXPECT_EQ(SystemMicrophone::isMuted(devices), false);
    readAfresh();
    EXPECT_EQ(controller.muteState(), MuteState::unmuted);

    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                              QStringLiteral("1%")}));
    readAfresh();
    EXPECT_FALSE(controller.isOutputAudible());
    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                              QStringLiteral("40%")}));
    readAfresh();
    EXPECT_TRUE(controller.isOutputAudible());
    // A muted output is silent at any volume.
    ASSERT_TRUE(server.pactl(
        {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")}));
    readAfresh();
    EXPECT_FALSE(controller.isOutputAudible());

    // Without a server nobody can tell the microphone's state, and the output counts as audible.
    server.stop();
    readAfresh();
    EXPECT_EQ(controller.muteState(), MuteState::unknown);
    EXPECT_TRUE(controller.isOutputAudible());
}

// What the controller relies on of its effects' microphone, for the fake and for the desktop's
// effects on a sound server of the test's own: a mute written is the mute read back.
TEST(MeetingEffectsContract, AWrittenMuteIsReadBack) {
    testsupport::PrivatePulseServer server;
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    testsupport::QuietMeetingDesktop desktop;
    std::vector<std::pair<const char*, std::shared_ptr<MeetingEffects>>> subjects{
        {"in-process", std::make_shared<InProcessMeetingEffects>()}};
    if (server.failure().isEmpty()) {
        subjects.emplace_back("system", desktop.effects(devices));
    }
    for (const auto& [name, effects] : subjects) {
        for (const bool muted : {true, false, true}) {
            EXPECT_TRUE(effects->writeSystemMute(muted)) << name;
            EXPECT_EQ(effects->readSystemMute(), muted) << name;
        }
    }
}

} // namespace
} // namespace orvel
