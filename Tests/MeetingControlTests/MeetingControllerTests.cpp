#include "MeetingControl/InProcessMeetingEffects.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString zoom = QStringLiteral("us.zoom.xos");
const QString teams = QStringLiteral("com.microsoft.teams2");
const QString safari = QStringLiteral("com.apple.Safari");
const QUrl meetTab(QStringLiteral("https://meet.google.com/abc-defg-hij"));

DetectedLink linkOf(MeetingProvider provider) {
    switch (provider) {
    case MeetingProvider::zoom:
        return {QUrl(QStringLiteral("https://us02web.zoom.us/j/123456789")), provider,
                LinkSource::conferenceData};
    case MeetingProvider::microsoftTeams:
        return {QUrl(QStringLiteral("https://teams.microsoft.com/l/meetup-join/x")), provider,
                LinkSource::conferenceData};
    default:
        return {meetTab, provider, LinkSource::conferenceData};
    }
}

class MeetingControllerTest : public ::testing::Test {
protected:
    MeetingController& controller() {
        if (!m_controller) {
            m_controller = std::make_unique<MeetingController>(desktop, scheduler);
            m_controller->setMeetingLinks([this] { return links; });
        }
        return *m_controller;
    }

    // The meeting the controls act on: one link of `provider`.
    void inMeeting(MeetingProvider provider) { links = {linkOf(provider)}; }

    // Runs toggleCamera to its answer: the tab query runs on a worker, its answer comes back
    // through the scheduler.
    std::optional<bool> toggleCamera() {
        std::optional<bool> answer;
        controller().toggleCamera([&answer](bool sent) { answer = sent; });
        testsupport::waitUntil([&] {
            scheduler.runPosted();
            return answer.has_value();
        });
        return answer;
    }

    std::shared_ptr<InProcessMeetingEffects> desktop = std::make_shared<InProcessMeetingEffects>();
    QList<DetectedLink> links;
    ManualScheduler scheduler;
    std::unique_ptr<MeetingController> m_controller;
};

TEST_F(MeetingControllerTest, FreshControllerIsUnknownAndAudibleAndFirstToggleMutes) {
    inMeeting(MeetingProvider::googleMeet);
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_TRUE(controller().isOutputAudible());
    EXPECT_TRUE(controller().toggleMute());
    EXPECT_EQ(desktop->muteWrites, QList<bool>{true});
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    EXPECT_TRUE(controller().toggleMute());
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
}

TEST_F(MeetingControllerTest, RefreshReadsTheMicrophoneUnlessZoomMutesByShortcut) {
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    ASSERT_TRUE(controller().setMuted(true));
    desktop->systemMute = false;
    controller().refresh();
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    EXPECT_EQ(desktop->muteReads, 0);

    inMeeting(MeetingProvider::googleMeet);
    controller().refresh();
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    desktop->systemMute = std::nullopt;
    controller().refresh();
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
}

TEST_F(MeetingControllerTest, OutputAudibleAboveTwoHundredths) {
    const std::pair<std::optional<double>, bool> cases[] = {
        {0.02, false}, {0.021, true}, {0.0, false}, {std::nullopt, true}, {1.0, true}};
    for (const auto& [level, audible] : cases) {
        desktop->outputLevel = level;
        controller().refresh();
        EXPECT_EQ(controller().isOutputAudible(), audible) << level.value_or(-1);
    }
}

TEST_F(MeetingControllerTest, ZoomMuteSendsItsToggleWhateverTheWantedState) {
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    EXPECT_TRUE(controller().setMuted(false));
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().first, zoomKeystroke(MeetingKeyAction::toggleMute));
    EXPECT_EQ(desktop->keystrokes.first().second, zoom);
    EXPECT_TRUE(desktop->muteWrites.isEmpty());
}

TEST_F(MeetingControllerTest, FailedMuteLogsAndKeepsTheState) {
    testsupport::LogCapture log;
    inMeeting(MeetingProvider::googleMeet);
    desktop->mutesAccepted = false;
    EXPECT_FALSE(controller().setMuted(true));
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_EQ(log.count(QStringLiteral("giriş aygıtı susturma yazmayı kabul etmedi")), 1);

    desktop->running = {zoom};
    desktop->keystrokesPost = false;
    inMeeting(MeetingProvider::zoom);
    EXPECT_FALSE(controller().setMuted(true));
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_EQ(log.count(QStringLiteral("susturma kısayolu gönderilemedi")), 1);
}

TEST_F(MeetingControllerTest, CameraForMeetNeedsAMeetTabInFront) {
    testsupport::LogCapture log;
    inMeeting(MeetingProvider::googleMeet);
    controller().setBrowserBundleIdentifier(safari);
    desktop->setFrontTab(safari, QUrl(QStringLiteral("https://teams.microsoft.com/l/x")));
    EXPECT_EQ(toggleCamera(), false);
    EXPECT_TRUE(desktop->keystrokes.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("öndeki sekme toplantının sekmesi değil")), 1);

    desktop->setFrontTab(safari, std::nullopt);
    EXPECT_EQ(toggleCamera(), false);
    EXPECT_TRUE(desktop->keystrokes.isEmpty());

    desktop->setFrontTab(safari, meetTab);
    EXPECT_EQ(toggleCamera(), true);
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().first, Keystroke::meetToggleVideo);
    EXPECT_EQ(desktop->keystrokes.first().second, safari);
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
        const QString browser = QString::fromLatin1(testCase.browser);
        desktop->keystrokes.clear();
        desktop->defaultBrowser = browser;
        desktop->setFrontTab(browser, QUrl(QString::fromLatin1(testCase.tab)));
        inMeeting(testCase.provider);
        EXPECT_EQ(toggleCamera(), true) << testCase.browser;
        ASSERT_EQ(desktop->keystrokes.size(), 1) << testCase.browser;
        EXPECT_EQ(desktop->keystrokes.first().first, testCase.expected);
        EXPECT_EQ(desktop->keystrokes.first().second, browser);
    }
}

// A camera key whose window never came forward was not typed: the answer says so, late.
TEST_F(MeetingControllerTest, TheCameraAnswerWaitsForTheKeysToBeTyped) {
    desktop->holdsTypedAnswers = true;
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    for (const bool typed : {false, true}) {
        std::optional<bool> answer;
        controller().toggleCamera([&answer](bool sent) { answer = sent; });
        ASSERT_TRUE(desktop->pendingTyped);
        EXPECT_FALSE(answer.has_value()) << "answered before the keys were typed";
        std::exchange(desktop->pendingTyped, nullptr)(typed);
        EXPECT_EQ(answer, typed);
    }
}

TEST_F(MeetingControllerTest, CameraWithoutAScriptableBrowserFailsQuietly) {
    testsupport::LogCapture log;
    desktop->running = {teams};
    desktop->defaultBrowser = QStringLiteral("epiphany");
    inMeeting(MeetingProvider::microsoftTeams);
    EXPECT_EQ(toggleCamera(), false);
    EXPECT_EQ(desktop->tabReads(), 0);
    EXPECT_EQ(log.count(QStringLiteral("meetingcontrol")), 0);

    desktop->trusted = false;
    controller().setBrowserBundleIdentifier(safari);
    inMeeting(MeetingProvider::googleMeet);
    EXPECT_EQ(toggleCamera(), false);
    EXPECT_EQ(desktop->tabReads(), 0);
}

TEST_F(MeetingControllerTest, ZoomCameraGoesToTheRunningApplication) {
    inMeeting(MeetingProvider::zoom);
    EXPECT_EQ(toggleCamera(), false);
    desktop->running = {zoom};
    EXPECT_EQ(toggleCamera(), true);
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().first, zoomKeystroke(MeetingKeyAction::toggleVideo));
}

// The controller may go while the tab query runs; the answer then reports nothing sent.
TEST_F(MeetingControllerTest, CameraAnswerAfterTheControllerWentSendsNothing) {
    inMeeting(MeetingProvider::googleMeet);
    controller().setBrowserBundleIdentifier(safari);
    desktop->setFrontTab(safari, meetTab);
    std::optional<bool> answer;
    controller().toggleCamera([&answer](bool sent) { answer = sent; });
    m_controller.reset();
    testsupport::waitUntil([&] {
        scheduler.runPosted();
        return answer.has_value();
    });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(desktop->keystrokes.isEmpty());
}

TEST_F(MeetingControllerTest, ZoomExitPostsItsLeaveKeyAndNeverReopens) {
    desktop->running = {zoom};
    desktop->keystrokesPost = false;
    inMeeting(MeetingProvider::zoom);
    EXPECT_FALSE(controller().exit());
    EXPECT_TRUE(desktop->opened.isEmpty());
    desktop->keystrokesPost = true;
    EXPECT_TRUE(controller().exit());
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().first, zoomKeystroke(MeetingKeyAction::leave));
    EXPECT_TRUE(desktop->opened.isEmpty());
}

TEST_F(MeetingControllerTest, ExitFallsBackToTheMeetingsFirstLinkWhenActivationFails) {
    testsupport::LogCapture log;
    const DetectedLink first = linkOf(MeetingProvider::microsoftTeams);
    links = {first, linkOf(MeetingProvider::googleMeet)};
    controller().setBrowserBundleIdentifier(safari);
    desktop->activationWorks = false;
    EXPECT_TRUE(controller().exit());
    EXPECT_EQ(desktop->opened, QList<DetectedLink>{first});
    EXPECT_EQ(log.count(QStringLiteral("uygulama öne getirilemedi; bağlantıya düşülüyor")), 1);

    // A meeting without a link: its browser is brought forward, or nothing happens.
    links.clear();
    EXPECT_FALSE(controller().exit());
    EXPECT_EQ(desktop->opened.size(), 1);

    desktop->activationWorks = true;
    desktop->running = {teams};
    links = {first};
    EXPECT_TRUE(controller().exit());
    EXPECT_EQ(desktop->activated, QList<QString>{teams});
}

TEST_F(MeetingControllerTest, ExitWithoutApplicationOrBrowserOpensTheLinkSilently) {
    testsupport::LogCapture log;
    inMeeting(MeetingProvider::googleMeet);
    EXPECT_TRUE(controller().exit());
    EXPECT_EQ(desktop->opened, QList<DetectedLink>{linkOf(MeetingProvider::googleMeet)});
    links.clear();
    EXPECT_FALSE(controller().exit());
    EXPECT_EQ(log.count(QStringLiteral("meetingcontrol")), 0);
}

// The one value every surface draws: the meeting's service (from its first link), the three
// strategies as the desktop stands, the microphone and the output.
TEST_F(MeetingControllerTest, TheStateFollowsTheMeetingAndTheDesktop) {
    desktop->defaultBrowser = QStringLiteral("firefox");
    struct Case {
        const char* name;
        QList<DetectedLink> links;
        QSet<QString> running;
        MeetingProvider service;
        MuteStrategy mute;
        CameraStrategy camera;
        ExitStrategy exit;
    };
    const DetectedLink unknownLink{QUrl(QStringLiteral("https://example.org/call")),
                                   MeetingProvider::unknown, LinkSource::notes};
    const Case cases[] = {
        {"zoom running",
         {linkOf(MeetingProvider::zoom)},
         {zoom},
         MeetingProvider::zoom,
         MuteStrategy::appKeystroke(zoom),
         CameraStrategy::appKeystroke(zoom),
         ExitStrategy::leaveWithKeystroke(zoom)},
        {"the first link decides",
         {linkOf(MeetingProvider::googleMeet), linkOf(MeetingProvider::zoom)},
         {zoom},
         MeetingProvider::googleMeet,
         MuteStrategy::systemDevice(),
         CameraStrategy::browserKeystroke(QStringLiteral("firefox"), Keystroke::meetToggleVideo),
         ExitStrategy::activateApp(QStringLiteral("firefox"))},
        {"an unknown service",
         {unknownLink},
         {},
         MeetingProvider::unknown,
         MuteStrategy::systemDevice(),
         CameraStrategy::unavailable(),
         ExitStrategy::activateApp(QStringLiteral("firefox"))},
        {"no link",
         {},
         {zoom},
         MeetingProvider::unknown,
         MuteStrategy::systemDevice(),
         CameraStrategy::unavailable(),
         ExitStrategy::activateApp(QStringLiteral("firefox"))},
    };
    for (const Case& c : cases) {
        links = c.links;
        desktop->running = c.running;
        controller().reassess();
        const MeetingControlState& state = controller().state();
        EXPECT_EQ(state.service, c.service) << c.name;
        EXPECT_EQ(state.mute, c.mute) << c.name;
        EXPECT_EQ(state.camera, c.camera) << c.name;
        EXPECT_EQ(state.exit, c.exit) << c.name;
    }
}

TEST_F(MeetingControllerTest, TheStateNotifiesOnlyOnChange) {
    inMeeting(MeetingProvider::googleMeet);
    QSignalSpy state(&controller(), &MeetingController::stateChanged);
    QSignalSpy browser(&controller(), &MeetingController::browserBundleIdentifierChanged);
    controller().setBrowserBundleIdentifier(safari);
    controller().setBrowserBundleIdentifier(safari);
    EXPECT_EQ(browser.count(), 1);
    EXPECT_EQ(state.count(), 1) << "the browser changed the camera and the exit";

    controller().refresh();
    EXPECT_EQ(state.count(), 2) << "the microphone became known";
    controller().refresh();
    controller().reassess();
    EXPECT_EQ(state.count(), 2);

    // A Zoom application that starts is seen at the next look, and so is the meeting's change.
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    controller().reassess();
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(controller().state().mute, MuteStrategy::appKeystroke(zoom));
    ASSERT_TRUE(controller().setMuted(true));
    EXPECT_EQ(state.count(), 4);
}

TEST_F(MeetingControllerTest, UserBrowserWinsOverTheDefault) {
    desktop->defaultBrowser = QStringLiteral("firefox");
    EXPECT_EQ(controller().environment(MeetingProvider::googleMeet).browserBundleIdentifier,
              QStringLiteral("firefox"));
    controller().setBrowserBundleIdentifier(safari);
    EXPECT_EQ(controller().environment(MeetingProvider::googleMeet).browserBundleIdentifier,
              safari);
}

} // namespace
} // namespace orvel
