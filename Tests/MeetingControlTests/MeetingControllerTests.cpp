#include "MeetingControl/MeetingController.h"
#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingDesktop.h"
#include "TestSupport/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace orvel {
namespace {

const QString zoom = QStringLiteral("us.zoom.xos");
const QString teams = QStringLiteral("com.microsoft.teams2");
const QString safari = QStringLiteral("com.apple.Safari");

using testsupport::RecordingDesktop;

class MeetingControllerTest : public ::testing::Test {
protected:
    MeetingController& controller() {
        if (!m_controller) {
            m_controller = std::make_unique<MeetingController>(desktop.meetingEffects(), scheduler);
        }
        return *m_controller;
    }

    // Runs toggleCamera to its answer: the tab query runs on a worker, its answer comes back
    // through the scheduler.
    std::optional<bool> toggleCamera(MeetingProvider provider) {
        std::optional<bool> answer;
        controller().toggleCamera(provider, [&answer](bool sent) { answer = sent; });
        testsupport::waitUntil([&] {
            scheduler.runPosted();
            return answer.has_value();
        });
        return answer;
    }

    DetectedLink link{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                      MeetingProvider::googleMeet, LinkSource::conferenceData};
    RecordingDesktop desktop;
    ManualScheduler scheduler;
    std::unique_ptr<MeetingController> m_controller;
};

TEST_F(MeetingControllerTest, FreshControllerIsUnknownAndAudibleAndFirstToggleMutes) {
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_TRUE(controller().isOutputAudible());
    EXPECT_TRUE(controller().toggleMute(MeetingProvider::googleMeet));
    EXPECT_EQ(desktop.muteWrites, QList<bool>{true});
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    EXPECT_TRUE(controller().toggleMute(MeetingProvider::googleMeet));
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
}

TEST_F(MeetingControllerTest, RefreshReadsTheMicrophoneUnlessZoomMutesByShortcut) {
    desktop.running = {zoom};
    ASSERT_TRUE(controller().setMuted(true, MeetingProvider::zoom));
    desktop.systemMute = false;
    controller().refresh(MeetingProvider::zoom);
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    EXPECT_EQ(desktop.muteReads, 0);

    controller().refresh(MeetingProvider::googleMeet);
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    desktop.systemMute = std::nullopt;
    controller().refresh(MeetingProvider::googleMeet);
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
}

TEST_F(MeetingControllerTest, OutputAudibleAboveTwoHundredths) {
    const std::pair<std::optional<double>, bool> cases[] = {
        {0.02, false}, {0.021, true}, {0.0, false}, {std::nullopt, true}, {1.0, true}};
    for (const auto& [level, audible] : cases) {
        desktop.outputLevel = level;
        controller().refresh(MeetingProvider::unknown);
        EXPECT_EQ(controller().isOutputAudible(), audible) << level.value_or(-1);
    }
}

TEST_F(MeetingControllerTest, ZoomMuteSendsItsToggleWhateverTheWantedState) {
    desktop.running = {zoom};
    EXPECT_TRUE(controller().setMuted(false, MeetingProvider::zoom));
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    ASSERT_EQ(desktop.keystrokes.size(), 1);
    EXPECT_EQ(desktop.keystrokes.first().first, zoomKeystroke(MeetingKeyAction::toggleMute));
    EXPECT_EQ(desktop.keystrokes.first().second, zoom);
    EXPECT_TRUE(desktop.muteWrites.isEmpty());
}

TEST_F(MeetingControllerTest, FailedMuteLogsAndKeepsTheState) {
    testsupport::LogCapture log;
    desktop.mutesAccepted = false;
    EXPECT_FALSE(controller().setMuted(true, MeetingProvider::googleMeet));
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_EQ(log.count(QStringLiteral("giriş aygıtı susturma yazmayı kabul etmedi")), 1);

    desktop.running = {zoom};
    desktop.keystrokesPost = false;
    EXPECT_FALSE(controller().setMuted(true, MeetingProvider::zoom));
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_EQ(log.count(QStringLiteral("susturma kısayolu gönderilemedi")), 1);
}

TEST_F(MeetingControllerTest, CameraForMeetNeedsAMeetTabInFront) {
    testsupport::LogCapture log;
    controller().setBrowserBundleIdentifier(safari);
    desktop.frontTab = QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/x"));
    EXPECT_EQ(toggleCamera(MeetingProvider::googleMeet), false);
    EXPECT_TRUE(desktop.keystrokes.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("öndeki sekme toplantının sekmesi değil")), 1);

    desktop.frontTab = std::nullopt;
    EXPECT_EQ(toggleCamera(MeetingProvider::googleMeet), false);
    EXPECT_TRUE(desktop.keystrokes.isEmpty());

    desktop.frontTab = QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(toggleCamera(MeetingProvider::googleMeet), true);
    ASSERT_EQ(desktop.keystrokes.size(), 1);
    EXPECT_EQ(desktop.keystrokes.first().first, Keystroke::meetToggleVideo);
    EXPECT_EQ(desktop.keystrokes.first().second, safari);
}

TEST_F(MeetingControllerTest, TheBrowsersInstalledHereGetTheWebClientsCameraKey) {
    const struct {
        const char* browser;
        MeetingProvider provider;
        const char* tab;
        Keystroke expected;
    } cases[] = {
        {"firefox-esr", MeetingProvider::googleMeet, "https://meet.google.com/abc-defg-hij",
         Keystroke::meetToggleVideo},
        {"google-chrome", MeetingProvider::microsoftTeams, "https://teams.microsoft.com/",
         Keystroke::teamsToggleVideo},
        {"brave-browser", MeetingProvider::googleMeet, "https://meet.google.com/abc-defg-hij",
         Keystroke::meetToggleVideo},
    };
    for (const auto& testCase : cases) {
        desktop.keystrokes.clear();
        desktop.defaultBrowser = QString::fromLatin1(testCase.browser);
        desktop.frontTab = QUrl(QString::fromLatin1(testCase.tab));
        EXPECT_EQ(toggleCamera(testCase.provider), true) << testCase.browser;
        ASSERT_EQ(desktop.keystrokes.size(), 1) << testCase.browser;
        EXPECT_EQ(desktop.keystrokes.first().first, testCase.expected);
        EXPECT_EQ(desktop.keystrokes.first().second, QString::fromLatin1(testCase.browser));
    }
}

// A camera key whose window never came forward was not typed: the answer says so, late.
TEST_F(MeetingControllerTest, TheCameraAnswerWaitsForTheKeysToBeTyped) {
    std::function<void(bool)> pending;
    MeetingController::Effects effects = desktop.meetingEffects();
    effects.sendKeystrokeUntilTyped = [&](const Keystroke&, const QString&,
                                          std::function<void(bool)> done) {
        pending = std::move(done);
    };
    m_controller = std::make_unique<MeetingController>(effects, scheduler);
    desktop.running = {zoom};
    const struct {
        MeetingProvider provider;
        bool typed;
    } cases[] = {{MeetingProvider::zoom, false}, {MeetingProvider::zoom, true}};
    for (const auto& testCase : cases) {
        std::optional<bool> answer;
        controller().toggleCamera(testCase.provider, [&answer](bool sent) { answer = sent; });
        ASSERT_TRUE(pending);
        EXPECT_FALSE(answer.has_value()) << "answered before the keys were typed";
        std::exchange(pending, nullptr)(testCase.typed);
        EXPECT_EQ(answer, testCase.typed);
    }
}

TEST_F(MeetingControllerTest, CameraWithoutAScriptableBrowserFailsQuietly) {
    testsupport::LogCapture log;
    desktop.running = {teams};
    desktop.defaultBrowser = QStringLiteral("epiphany");
    EXPECT_EQ(toggleCamera(MeetingProvider::microsoftTeams), false);
    EXPECT_EQ(desktop.tabReads, 0);
    EXPECT_EQ(log.count(QStringLiteral("meetingcontrol")), 0);

    desktop.trusted = false;
    controller().setBrowserBundleIdentifier(safari);
    EXPECT_EQ(toggleCamera(MeetingProvider::googleMeet), false);
    EXPECT_EQ(desktop.tabReads, 0);
}

TEST_F(MeetingControllerTest, ZoomCameraGoesToTheRunningApplication) {
    EXPECT_EQ(toggleCamera(MeetingProvider::zoom), false);
    desktop.running = {zoom};
    EXPECT_EQ(toggleCamera(MeetingProvider::zoom), true);
    ASSERT_EQ(desktop.keystrokes.size(), 1);
    EXPECT_EQ(desktop.keystrokes.first().first, zoomKeystroke(MeetingKeyAction::toggleVideo));
}

// The controller may go while the tab query runs; the answer then reports nothing sent.
TEST_F(MeetingControllerTest, CameraAnswerAfterTheControllerWentSendsNothing) {
    controller().setBrowserBundleIdentifier(safari);
    desktop.frontTab = QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"));
    std::optional<bool> answer;
    controller().toggleCamera(MeetingProvider::googleMeet, [&answer](bool sent) { answer = sent; });
    m_controller.reset();
    testsupport::waitUntil([&] {
        scheduler.runPosted();
        return answer.has_value();
    });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(desktop.keystrokes.isEmpty());
}

TEST_F(MeetingControllerTest, ZoomExitPostsItsLeaveKeyAndNeverReopens) {
    desktop.running = {zoom};
    desktop.keystrokesPost = false;
    EXPECT_FALSE(controller().exit(MeetingProvider::zoom, link));
    EXPECT_TRUE(desktop.opened.isEmpty());
    desktop.keystrokesPost = true;
    EXPECT_TRUE(controller().exit(MeetingProvider::zoom, link));
    ASSERT_EQ(desktop.keystrokes.size(), 1);
    EXPECT_EQ(desktop.keystrokes.first().first, zoomKeystroke(MeetingKeyAction::leave));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(MeetingControllerTest, ExitFallsBackToTheLinkWhenActivationFails) {
    testsupport::LogCapture log;
    controller().setBrowserBundleIdentifier(safari);
    desktop.activationWorks = false;
    EXPECT_TRUE(controller().exit(MeetingProvider::microsoftTeams, link));
    EXPECT_EQ(desktop.opened, QList<DetectedLink>{link});
    EXPECT_EQ(log.count(QStringLiteral("uygulama öne getirilemedi; bağlantıya düşülüyor")), 1);
    EXPECT_FALSE(controller().exit(MeetingProvider::microsoftTeams, std::nullopt));

    desktop.activationWorks = true;
    desktop.running = {teams};
    EXPECT_TRUE(controller().exit(MeetingProvider::microsoftTeams, link));
    EXPECT_EQ(desktop.activated, QList<QString>{teams});
}

TEST_F(MeetingControllerTest, ExitWithoutApplicationOrBrowserOpensTheLinkSilently) {
    testsupport::LogCapture log;
    EXPECT_TRUE(controller().exit(MeetingProvider::googleMeet, link));
    EXPECT_EQ(desktop.opened, QList<DetectedLink>{link});
    EXPECT_FALSE(controller().exit(MeetingProvider::googleMeet, std::nullopt));
    EXPECT_EQ(log.count(QStringLiteral("meetingcontrol")), 0);
}

TEST_F(MeetingControllerTest, PropertiesNotifyOnlyOnChange) {
    QSignalSpy browser(&controller(), &MeetingController::browserBundleIdentifierChanged);
    QSignalSpy mute(&controller(), &MeetingController::muteStateChanged);
    QSignalSpy audible(&controller(), &MeetingController::outputAudibleChanged);
    controller().setBrowserBundleIdentifier(safari);
    controller().setBrowserBundleIdentifier(safari);
    EXPECT_EQ(browser.count(), 1);
    controller().refresh(MeetingProvider::unknown);
    controller().refresh(MeetingProvider::unknown);
    EXPECT_EQ(mute.count(), 1);
    EXPECT_EQ(audible.count(), 0);
}

TEST_F(MeetingControllerTest, UserBrowserWinsOverTheDefault) {
    desktop.defaultBrowser = QStringLiteral("firefox");
    EXPECT_EQ(controller().environment(MeetingProvider::googleMeet).browserBundleIdentifier,
              QStringLiteral("firefox"));
    controller().setBrowserBundleIdentifier(safari);
    EXPECT_EQ(controller().environment(MeetingProvider::googleMeet).browserBundleIdentifier,
              safari);
}

} // namespace
} // namespace orvel
