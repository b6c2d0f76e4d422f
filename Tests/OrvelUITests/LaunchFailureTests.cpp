// Joins whose link does not open: every surface joins through the meeting model, which tells the
// user with launchFailed instead of leaving a join button that silently does nothing.
#include "AlertHarness.h"
#include "AppHarness.h"
#include "ModelHarness.h"
#include "UITestSupport.h"

#include "NotificationsKit/AlertActions.h"
#include "OrvelUI/MeetingModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::AlertHarness;
using testsupport::ModelHarness;

namespace {

const std::string refusedText = "Bu bağlantı açılamıyor";
const std::string failedText = "Toplantı bağlantısı açılamadı";

MeetingEvent meetingWithURL(const QString& id, const QString& url, TimeInterval start = 600) {
    MeetingEvent event = ModelHarness::meeting(id, QStringLiteral("Sprint ") + id,
                                               ModelHarness::referenceStart + start, 1800);
    event.url = QUrl(url);
    return event;
}

std::vector<std::string> messages(const QSignalSpy& spy) {
    std::vector<std::string> texts;
    for (const QList<QVariant>& arguments : spy) {
        texts.push_back(arguments.at(0).toString().toStdString());
    }
    return texts;
}

} // namespace

// The Zoom application's own link as an event's address used to give a join button that opened
// nothing; without the application it opens the meeting's web address.
TEST(LaunchFailure, ANativeEventAddressJoinsThroughItsWebAddress) {
    const MeetingEvent event = meetingWithURL(
        QStringLiteral("m"), QStringLiteral("zoommtg://zoom.us/join?confno=123456789"));
    ModelHarness harness({event});
    MeetingModel& model = *harness.model;
    QSignalSpy failures(&model, &MeetingModel::launchFailed);
    harness.startModel();

    ASSERT_TRUE(model.joinBestLink(event));
    EXPECT_EQ(harness.workspace->openedURLs(),
              QList<QUrl>{QUrl(QStringLiteral("https://zoom.us/j/123456789"))});

    // With the application installed it opens there.
    harness.workspace->handledSchemes.insert(QStringLiteral("zoommtg"));
    ASSERT_TRUE(model.joinBestLink(event));
    EXPECT_EQ(harness.workspace->openedURLs().last(),
              QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=123456789")));
    EXPECT_TRUE(failures.isEmpty());
}

// A native link that only its application opens is a join action only while that application is
// installed.
TEST(LaunchFailure, ANativeLinkWithoutWebAddressIsOfferedOnlyWithItsApplication) {
    const MeetingEvent event =
        meetingWithURL(QStringLiteral("m"), QStringLiteral("discord://discord.com/channels/1/2"));
    ModelHarness harness({event});
    MeetingModel& model = *harness.model;
    harness.startModel();

    EXPECT_TRUE(model.links(event).isEmpty());
    EXPECT_FALSE(model.joinBestLink(event));
    harness.workspace->handledSchemes.insert(QStringLiteral("discord"));
    ASSERT_EQ(model.links(event).size(), 1);
    EXPECT_TRUE(model.joinBestLink(event));
    EXPECT_EQ(harness.workspace->openedURLs(),
              QList<QUrl>{QUrl(QStringLiteral("discord://discord.com/channels/1/2"))});
}

TEST(LaunchFailure, TheModelTellsWhenAJoinDoesNotOpen) {
    ModelHarness harness({});
    MeetingModel& model = *harness.model;
    QSignalSpy failures(&model, &MeetingModel::launchFailed);
    const DetectedLink meet{.url = QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")),
                            .provider = MeetingProvider::googleMeet,
                            .source = LinkSource::notes};

    // Refused at once: nothing reaches the desktop.
    model.join({.url = QUrl(QStringLiteral("smb://198.51.100.7/share/x")),
                .provider = MeetingProvider::unknown,
                .source = LinkSource::eventURL});
    EXPECT_TRUE(harness.workspace->requests().isEmpty());
    EXPECT_EQ(messages(failures), std::vector{refusedText});

    // The desktop's answer comes later; only a failure is told.
    failures.clear();
    model.join(meet);
    model.join(meet);
    EXPECT_TRUE(failures.isEmpty());
    harness.workspace->completeNextOpen(true);
    harness.workspace->completeNextOpen(false);
    EXPECT_EQ(messages(failures), std::vector{failedText});

    // An answer that arrives after the model is gone goes nowhere.
    model.join(meet);
    harness.model.reset();
    EXPECT_TRUE(harness.workspace->completeNextOpen(false));
}

TEST(LaunchFailure, TakeoverAndNotificationJoinsReachTheModelsFailureSignal) {
    AlertHarness h(
        {ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Sprint"),
                               ModelHarness::referenceStart + 600, 1800, testsupport::meetLink())});
    QSignalSpy failures(h.model.model.get(), &MeetingModel::launchFailed);
    h.start();

    h.advanceTo(540);
    const QList<DetectedLink> links = h.model.model->links(h.model.store->snapshot().events[0]);
    ASSERT_EQ(links.size(), 1);
    ASSERT_TRUE(h.overlay->answer(OverlayAction::join(links.first())));
    ASSERT_EQ(h.model.workspace->requests().size(), 1);
    h.model.workspace->completeNextOpen(false);
    EXPECT_EQ(messages(failures), std::vector{failedText});

    h.alerts->handleNotificationAction(
        {PlannedAlert(QStringLiteral("m"), AlertKind::notice, Date()).id,
         rawText(AlertAction::join)});
    ASSERT_EQ(h.model.workspace->requests().size(), 2);
    h.model.workspace->completeNextOpen(false);
    EXPECT_EQ(messages(failures), (std::vector{failedText, failedText}));
}

// Whichever surface asked has closed by the time the desktop answers, so the failure reaches the
// user as a notification of its own, outside the planned alerts.
TEST(LaunchFailure, TheApplicationTellsTheUserInANotification) {
    testsupport::AppHarness harness;
    harness.make();
    harness.start();
    harness.app->model().join({.url = QUrl(QStringLiteral("smb://198.51.100.7/share/x")),
                               .provider = MeetingProvider::unknown,
                               .source = LinkSource::eventURL});
    harness.settle();
    EXPECT_TRUE(
        harness.sink.scheduledIdentifiers().contains(QStringLiteral("orvel.launch-failure")));
    EXPECT_EQ(harness.sink.lastInterval(), std::optional<TimeInterval>(0));
}
