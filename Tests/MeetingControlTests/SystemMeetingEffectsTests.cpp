// The desktop's meeting effects act through the services they are handed, never through the
// session's own: the process list, the window manager, the trust to type, the sound server and
// the workspace are all fakes here.

#include "MeetingControlTests/QuietMeetingDesktop.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Has the form of a desktop entry id, unlike the path-like string at the end of the first test.
const QString meetingApp = QStringLiteral("org.example.Meetings");

class SystemMeetingEffectsTest : public ::testing::Test {
protected:
    // Declaration order matters: effects is built from both fakes, so they must come before it.
    // Members are destroyed in reverse, so the fakes also outlive the object that uses them.
    InProcessAudioDevices sound;
    testsupport::QuietMeetingDesktop desktop;
    SystemMeetingEffects effects{desktop.over(sound)};
};

TEST_F(SystemMeetingEffectsTest, TheGivenProcessListAndWindowManagerFindAndRaiseTheApp) {
    EXPECT_FALSE(effects.isAppRunning(meetingApp));
    EXPECT_FALSE(effects.activateApp(meetingApp));

    // Two launches of one identifier give two processes, so the test can tell which instance gets
    // raised.
    const qint64 first = desktop.applications.launch(meetingApp);
    const qint64 second = desktop.applications.launch(meetingApp);
    EXPECT_TRUE(effects.isAppRunning(meetingApp));
    EXPECT_FALSE(effects.activateApp(meetingApp)) << "running, but without a window";

    desktop.windows.setWindowCount(first, 1);
    desktop.windows.setWindowCount(second, 1);
    EXPECT_TRUE(effects.activateApp(meetingApp));
    // The list holds one entry although both instances have a window by now, which also shows that
    // the two earlier failed activations raised nothing.
    EXPECT_EQ(desktop.windows.activated(), QList<qint64>{first}) << "the first instance only";

    // An identifier that is no desktop entry id never reaches the process list.
    desktop.applications.launch(QStringLiteral("../evil"));
    // The fake does list this process, so the false answer can only come from the check on the
    // identifier.
    EXPECT_FALSE(effects.isAppRunning(QStringLiteral("../evil")));
}

TEST_F(SystemMeetingEffectsTest, TrustAndKeystrokesComeFromTheGivenAccessibility) {
    desktop.applications.launch(meetingApp);
    desktop.accessibility.setTrusted(false);
    EXPECT_FALSE(effects.isAccessibilityTrusted());
    // The app is running here, so the refusal comes from the missing trust and not from a missing
    // target.
    EXPECT_FALSE(effects.sendKeystroke(Keystroke::zoomToggleMute, meetingApp));
    // Both flags start at the opposite of what is expected, so a callback that never runs fails
    // the test. No event loop turns in between: without trust the outcome must be reported before
    // the call returns.
    bool told = false;
    bool typed = true;
    effects.sendKeystrokeUntilTyped(Keystroke::zoomToggleMute, meetingApp, [&](bool outcome) {
        told = true;
        typed = outcome;
    });
    EXPECT_TRUE(told);
    EXPECT_FALSE(typed);

    // The same effects object answers differently now, so trust has to be asked for on each call
    // and not kept from construction.
    desktop.accessibility.setTrusted(true);
    EXPECT_TRUE(effects.isAccessibilityTrusted());
}

TEST_F(SystemMeetingEffectsTest, MuteAndLevelAreTheGivenSoundServers) {
    // Input is muted and output is not, so reading true below proves that the system mute is the
    // input device's. The level comes from the output, where both values are 0.5, so the expected
    // result is 0.5.
    sound.setDevice(AudioScope::input, AudioDeviceState{QStringLiteral("mic"), {}, true, {1.0}});
    sound.setDevice(AudioScope::output,
                    AudioDeviceState{QStringLiteral("out"), {}, false, {0.5, 0.5}});
    EXPECT_EQ(effects.readSystemMute(), std::optional<bool>(true));
    EXPECT_TRUE(effects.writeSystemMute(false));
    EXPECT_EQ(effects.readSystemMute(), std::optional<bool>(false));
    EXPECT_EQ(effects.readOutputLevel(), std::optional<double>(0.5));
}

TEST_F(SystemMeetingEffectsTest, LinksOpenThroughTheGivenWorkspace) {
    const QUrl meet(QStringLiteral("https://meet.google.com/abc-defg-hij"));
    effects.openLink({meet, MeetingProvider::googleMeet, LinkSource::conferenceData});
    EXPECT_EQ(desktop.workspace->openedURLs(), QList<QUrl>{meet});
}

} // namespace
} // namespace orvel
