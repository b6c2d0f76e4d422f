#include "MeetingControl/InProcessMeetingEffects.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QSignalSpy>
#include <QThread>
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
            m_controller =
                std::make_unique<MeetingController>(desktop, scheduler, background.executor());
            m_controller->setMeetingLinks([this] { return links; });
        }
        return *m_controller;
    }

    // Lets the readings and queries under way finish and hand their answers back.
    void settle() { background.settle(scheduler); }

    // A view of the devices opens and closes again: one pass of the controller, which renews the
    // reading once it has aged.
    void glanceAtTheDevices() { controller().demand(MeetingControlNeed::devices).reset(); }
    // A takeover opens and closes again: a fresh reading, whatever the age of the last one.
    void openATakeover() { controller().demand(MeetingControlNeed::devicesFromNow).reset(); }

    // A glance once the last reading has aged out, with its reading done.
    void refreshAfterTheLifetime() {
        scheduler.advance(MeetingController::readingLifetime);
        glanceAtTheDevices();
        settle();
    }

    // The meeting the controls act on: one link of `provider`.
    void inMeeting(MeetingProvider provider) { links = {linkOf(provider)}; }

    // Runs toggleCamera to its answer: the tab query runs in the background, its answer comes
    // back through the scheduler.
    std::optional<bool> toggleCamera() {
        std::optional<bool> answer;
        controller().toggleCamera([&answer](bool sent) { answer = sent; });
        settle();
        return answer;
    }

    std::shared_ptr<InProcessMeetingEffects> desktop = std::make_shared<InProcessMeetingEffects>();
    QList<DetectedLink> links;
    ManualScheduler scheduler;
    // A reading is "in flight" from the moment it is started until the test runs it.
    testsupport::HeldJobs background;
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
    refreshAfterTheLifetime();
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    EXPECT_EQ(desktop->muteReads, 0);

    // Another meeting's service is read at once, whatever the age of the last reading.
    inMeeting(MeetingProvider::googleMeet);
    glanceAtTheDevices();
    settle();
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    desktop->systemMute = std::nullopt;
    refreshAfterTheLifetime();
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
}

TEST_F(MeetingControllerTest, OutputAudibleAboveTwoHundredths) {
    const std::pair<std::optional<double>, bool> cases[] = {
        {0.02, false}, {0.021, true}, {0.0, false}, {std::nullopt, true}, {1.0, true}};
    for (const auto& [level, audible] : cases) {
        desktop->outputLevel = level;
        openATakeover();
        settle();
        EXPECT_EQ(controller().isOutputAudible(), audible) << level.value_or(-1);
    }
}

// While the meeting tab holds its demand the controller passes every second; the desktop is read
// once per reading's lifetime, and the state follows each reading when it arrives.
TEST_F(MeetingControllerTest, WhileTheDevicesAreDemandedTheyAreReadOncePerLifetime) {
    inMeeting(MeetingProvider::googleMeet);
    const auto tab = controller().demand(MeetingControlNeed::devices);
    EXPECT_EQ(desktop->outputReads(), 0) << "the pass itself reads nothing";
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    settle();
    EXPECT_EQ(desktop->outputReads(), 1);
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);

    desktop->systemMute = true;
    for (int second = 1; second < 5; ++second) {
        scheduler.advance(1);
        settle();
        EXPECT_EQ(desktop->outputReads(), 1) << second;
        EXPECT_EQ(controller().muteState(), MuteState::unmuted) << "the kept reading, " << second;
    }
    scheduler.advance(1);
    EXPECT_EQ(controller().muteState(), MuteState::unmuted) << "until the new reading arrives";
    settle();
    EXPECT_EQ(desktop->outputReads(), 2);
    EXPECT_EQ(controller().muteState(), MuteState::muted);
}

// The controller reads nothing of its own accord: its loop runs while some surface holds a
// demand, at the pace of what that one needs, and ends with the last demand.
TEST_F(MeetingControllerTest, TheLoopRunsOnlyWhileADemandIsHeld) {
    struct Case {
        const char* name;
        MeetingControlNeed need;
        // Readings over the first twelve seconds of the demand, the last reading aged.
        int reads;
    };
    const Case cases[] = {
        {"the live band: the aged reading renewed, then none for the same application",
         MeetingControlNeed::controls, 1},
        {"the meeting tab: once per lifetime", MeetingControlNeed::devices, 3},
        {"a takeover: its fresh reading, then the controls' pace",
         MeetingControlNeed::devicesFromNow, 1},
    };
    inMeeting(MeetingProvider::googleMeet);
    controller();
    settle();
    const auto passSeconds = [this](int seconds) {
        for (int second = 0; second < seconds; ++second) {
            scheduler.advance(1);
            settle();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = desktop->outputReads();
        passSeconds(30);
        EXPECT_EQ(desktop->outputReads(), before) << "nobody demands: nothing is read";
        EXPECT_FALSE(controller().isPolling());

        auto demand = controller().demand(c.need);
        EXPECT_TRUE(controller().isPolling());
        settle();
        passSeconds(11);
        EXPECT_EQ(desktop->outputReads() - before, c.reads);

        demand.reset();
        EXPECT_FALSE(controller().isPolling());
        EXPECT_EQ(scheduler.pendingCount(), 0u) << "no pass left waiting";
    }
}

// Held for the live band, the controls follow the meeting and the desktop within a second; a
// demand that needs more brings its pass forward, and the loop lasts while any demand is held.
TEST_F(MeetingControllerTest, DemandsShareOneLoopAtThePaceOfTheMostDemanding) {
    desktop->running = {zoom};
    inMeeting(MeetingProvider::googleMeet);
    auto band = controller().demand(MeetingControlNeed::controls);
    settle();
    EXPECT_EQ(controller().state().mute, MuteStrategy::systemDevice());

    // Nothing tells the controller: its next pass sees the Zoom meeting, and the reading for
    // Zoom's application follows.
    inMeeting(MeetingProvider::zoom);
    scheduler.advance(1);
    settle();
    EXPECT_EQ(controller().state().mute, MuteStrategy::appKeystroke(zoom));
    desktop->trusted = false;
    scheduler.advance(1);
    EXPECT_EQ(controller().state().mute, MuteStrategy::systemDevice())
        << "trust is asked each pass";
    desktop->trusted = true;
    scheduler.advance(1);
    settle();

    // The meeting tab opens with the reading aged: read at once, not at the next second.
    scheduler.advance(MeetingController::readingLifetime - 0.5);
    settle();
    const int before = desktop->outputReads();
    auto tab = controller().demand(MeetingControlNeed::devices);
    EXPECT_TRUE(controller().isReading());
    settle();
    EXPECT_EQ(desktop->outputReads(), before + 1);

    band.reset();
    EXPECT_TRUE(controller().isPolling()) << "the tab still looks";
    scheduler.advance(MeetingController::readingLifetime);
    settle();
    EXPECT_EQ(desktop->outputReads(), before + 2);
    tab.reset();
    EXPECT_FALSE(controller().isPolling());
}

TEST_F(MeetingControllerTest, ADemandMayOutliveTheController) {
    inMeeting(MeetingProvider::googleMeet);
    auto demand = controller().demand(MeetingControlNeed::devices);
    m_controller.reset();
    demand.reset();
    scheduler.advance(10);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(MeetingControllerTest, AReadingInFlightIsNotDoubled) {
    inMeeting(MeetingProvider::googleMeet);
    controller();
    settle();
    scheduler.advance(MeetingController::readingLifetime);
    // Views opened one after another while the desktop is slow to answer: one reading.
    for (int glance = 0; glance < 5; ++glance) {
        glanceAtTheDevices();
        EXPECT_TRUE(controller().isReading());
    }
    EXPECT_EQ(background.pending(), 1u);
    settle();
    EXPECT_EQ(desktop->outputReads(), 2);
    EXPECT_FALSE(controller().isReading());

    // The meeting moves to a service whose application the running reading does not look for:
    // one more reading follows it, however many views ask.
    scheduler.advance(MeetingController::readingLifetime);
    glanceAtTheDevices();
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    glanceAtTheDevices();
    glanceAtTheDevices();
    EXPECT_EQ(background.pending(), 1u);
    background.runAll();
    scheduler.runPosted();
    EXPECT_EQ(background.pending(), 1u) << "the queued reading started when the first arrived";
    settle();
    EXPECT_EQ(desktop->outputReads(), 4);
    EXPECT_EQ(controller().state().mute, MuteStrategy::appKeystroke(zoom));
}

// The takeover opens without waiting and ends up showing the microphone as it is when it opened.
TEST_F(MeetingControllerTest, RenewReadingReadsAfreshAndDropsTheReadingUnderWay) {
    inMeeting(MeetingProvider::googleMeet);
    controller();
    settle();
    ASSERT_EQ(controller().muteState(), MuteState::unmuted);
    desktop->systemMute = true;
    openATakeover();
    EXPECT_EQ(desktop->outputReads(), 1) << "nothing is read on the calling thread";
    EXPECT_EQ(controller().muteState(), MuteState::unmuted) << "the last reading meanwhile";
    EXPECT_TRUE(controller().isReading());
    settle();
    EXPECT_EQ(desktop->outputReads(), 2) << "within the lifetime all the same";
    EXPECT_EQ(controller().muteState(), MuteState::muted);

    // A reading under way began before the renewal: its answer is dropped, even when it comes
    // back last.
    scheduler.advance(MeetingController::readingLifetime);
    glanceAtTheDevices();
    ASSERT_TRUE(controller().isReading());
    desktop->systemMute = false;
    openATakeover();
    ASSERT_EQ(background.pending(), 2u);
    background.runNewest();
    scheduler.runPosted();
    EXPECT_FALSE(controller().isReading());
    EXPECT_EQ(controller().muteState(), MuteState::unmuted);
    desktop->systemMute = true;
    settle();
    EXPECT_EQ(controller().muteState(), MuteState::unmuted) << "the older reading was dropped";
    EXPECT_FALSE(controller().isReading());
}

// Before the first reading the microphone and the output hold values nobody read; the state
// says so until a reading for the meeting's application has arrived.
TEST_F(MeetingControllerTest, TheStateSaysWhetherTheDevicesWereRead) {
    inMeeting(MeetingProvider::googleMeet);
    QSignalSpy changes(&controller(), &MeetingController::stateChanged);
    EXPECT_FALSE(controller().state().devicesRead);
    // A reading that says what the initial values said still tells that the devices were read.
    desktop->systemMute = std::nullopt;
    desktop->outputLevel = std::nullopt;
    changes.clear();
    settle();
    EXPECT_TRUE(controller().state().devicesRead);
    EXPECT_EQ(controller().muteState(), MuteState::unknown);
    EXPECT_EQ(changes.size(), 1);
}

// A reading that began before a mute was written reports the microphone as it was; the write
// stands over it.
TEST_F(MeetingControllerTest, AMuteWrittenWhileAReadingRunsWinsOverIt) {
    inMeeting(MeetingProvider::googleMeet);
    controller();
    background.runAll(); // read: not muted; the answer is still on its way
    ASSERT_TRUE(controller().setMuted(true));
    scheduler.runPosted();
    EXPECT_EQ(controller().muteState(), MuteState::muted);
    glanceAtTheDevices();
    settle();
    EXPECT_EQ(controller().muteState(), MuteState::muted) << "the kept reading took the write";
}

TEST_F(MeetingControllerTest, TheDesktopIsReadOffTheInterfaceThread) {
    inMeeting(MeetingProvider::zoom);
    MeetingController controller(desktop, scheduler);
    controller.setMeetingLinks([this] { return links; });
    const auto tab = controller.demand(MeetingControlNeed::devices);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return controller.lastReading().has_value();
    }));
    EXPECT_EQ(desktop->outputReads(), 1);
    const QSet<Qt::HANDLE> threads = desktop->readingThreads();
    EXPECT_FALSE(threads.isEmpty());
    EXPECT_FALSE(threads.contains(QThread::currentThreadId()));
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
        // The desktop's default browser is read again once the last reading has aged.
        scheduler.advance(MeetingController::readingLifetime);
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
    EXPECT_EQ(toggleCamera(), false) << "the last reading stands for a while";
    scheduler.advance(MeetingController::readingLifetime);
    EXPECT_EQ(toggleCamera(), true);
    ASSERT_EQ(desktop->keystrokes.size(), 1);
    EXPECT_EQ(desktop->keystrokes.first().first, zoomKeystroke(MeetingKeyAction::toggleVideo));
}

// The controller may go while the tab query waits: nothing is sent and nobody is answered.
TEST_F(MeetingControllerTest, CameraAnswerAfterTheControllerWentIsDropped) {
    inMeeting(MeetingProvider::googleMeet);
    controller().setBrowserBundleIdentifier(safari);
    desktop->setFrontTab(safari, meetTab);
    std::optional<bool> answer;
    controller().toggleCamera([&answer](bool sent) { answer = sent; });
    m_controller.reset();
    settle();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(desktop->keystrokes.isEmpty());
    EXPECT_EQ(desktop->tabReads(), 0) << "a query not yet started never starts";
}

TEST_F(MeetingControllerTest, TheFrontTabIsReadInTheBackground) {
    desktop->setFrontTab(safari, meetTab);
    std::optional<std::optional<QUrl>> answer;
    controller().readFrontTab(safari, [&answer](std::optional<QUrl> url) { answer = url; });
    EXPECT_EQ(desktop->tabReads(), 0);
    EXPECT_EQ(background.pending(), 2u) << "the first reading and the tab query";
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, meetTab);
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
        scheduler.advance(MeetingController::readingLifetime);
        glanceAtTheDevices();
        settle();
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

    settle();
    EXPECT_EQ(state.count(), 2) << "the first reading made the microphone known";
    refreshAfterTheLifetime();
    controller().meetingChanged();
    EXPECT_EQ(state.count(), 2);

    // The meeting's change is seen at once; the Zoom application that runs for it once the
    // reading for it arrives.
    desktop->running = {zoom};
    inMeeting(MeetingProvider::zoom);
    controller().meetingChanged();
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(controller().state().mute, MuteStrategy::systemDevice());
    settle();
    EXPECT_EQ(state.count(), 4);
    EXPECT_EQ(controller().state().mute, MuteStrategy::appKeystroke(zoom));
    ASSERT_TRUE(controller().setMuted(true));
    EXPECT_EQ(state.count(), 5);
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
