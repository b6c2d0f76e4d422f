#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "RecordingDelegate.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QString meetingCategory = QStringLiteral("orvel.category.meeting");

NotificationCategory category(bool reportsDismissal = true) {
    return NotificationCategory{
        meetingCategory,
        {NotificationAction{QStringLiteral("orvel.action.join"), QStringLiteral("Katıl"), true},
         NotificationAction{QStringLiteral("orvel.action.snooze5"), QStringLiteral("5 dk ertele"),
                            false},
         NotificationAction{QStringLiteral("orvel.action.dismiss"), QStringLiteral("Kapat"),
                            false}},
        reportsDismissal};
}

NotificationRequest meetingRequest(const QString& identifier, TimeInterval delay,
                                   QString body = QStringLiteral("5 dakika sonra")) {
    return NotificationRequest{
        identifier,
        NotificationContent{QStringLiteral("Haftalık toplantı"), std::move(body), true,
                            meetingCategory, QStringLiteral("E1"),
                            NotificationInterruptionLevel::timeSensitive, 1.0},
        delay};
}

// A notification service on a bus of the test's own, and our centre talking to it.
class FreedesktopNotificationCenterTest : public ::testing::Test {
protected:
    testsupport::PrivateBus bus;
    testsupport::TestServices* service = nullptr;
    ManualScheduler scheduler;
    std::unique_ptr<FreedesktopUserNotificationCenter> center;
    testsupport::RecordingDelegate delegate;

    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        service = &bus.startServices({QStringLiteral("notifications")});
        ASSERT_TRUE(service->isReady());
        center = std::make_unique<FreedesktopUserNotificationCenter>(
            bus.connection(), scheduler, [this] { return Date(1000 + scheduler.monotonicNow()); });
        center->setDelegate(&delegate);
        center->setNotificationCategories({category()});
    }

    void add(const NotificationRequest& request) {
        center->add(request, [](std::expected<void, UserNotificationError> outcome) {
            EXPECT_TRUE(outcome.has_value());
        });
    }

    QJsonArray waitForCalls(qsizetype count) {
        QJsonArray calls;
        testsupport::waitUntil([&] {
            calls = service->notifyCalls();
            return calls.size() >= count;
        });
        return calls;
    }

    // Posts a notification and returns the server's id for it.
    uint show(const QString& identifier) {
        const qsizetype before = service->notifyCalls().size();
        add(meetingRequest(identifier, 1));
        scheduler.advance(1);
        const QJsonArray calls = waitForCalls(before + 1);
        EXPECT_EQ(calls.size(), before + 1);
        return calls.isEmpty()
                   ? 0
                   : static_cast<uint>(calls.last().toObject()[QStringLiteral("id")].toInteger());
    }

    void serverControl(const QString& method, const QVariantList& arguments) {
        service->control(QStringLiteral("notifications"), method, arguments);
    }

    bool waitForResponses(std::size_t count) {
        return testsupport::waitUntil([&] { return delegate.responses.size() >= count; });
    }
};

} // namespace

TEST_F(FreedesktopNotificationCenterTest, ADueRequestReachesTheServiceWithActionsAndHints) {
    add(meetingRequest(QStringLiteral("orvel.alert.notice.E1"), 120, QStringLiteral("Q&A <3")));
    scheduler.advance(119);
    EXPECT_TRUE(delegate.presentations.empty());

    scheduler.advance(1);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject call = calls.at(0).toObject();
    EXPECT_EQ(call[QStringLiteral("appName")].toString(), QStringLiteral("Orvel"));
    EXPECT_EQ(call[QStringLiteral("summary")].toString(), QStringLiteral("Haftalık toplantı"));
    EXPECT_EQ(call[QStringLiteral("body")].toString(), QStringLiteral("Q&amp;A &lt;3"))
        << "the server reads markup, so the text is escaped";
    EXPECT_EQ(call[QStringLiteral("actions")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("default"), QString(),
                            QStringLiteral("orvel.action.join"), QStringLiteral("Katıl"),
                            QStringLiteral("orvel.action.snooze5"), QStringLiteral("5 dk ertele"),
                            QStringLiteral("orvel.action.dismiss"), QStringLiteral("Kapat")}));
    const QJsonObject hints = call[QStringLiteral("hints")].toObject();
    EXPECT_EQ(hints[QStringLiteral("urgency")].toInt(), 2) << "time-sensitive is critical urgency";
    EXPECT_EQ(hints[QStringLiteral("sound-name")].toString(),
              QStringLiteral("message-new-instant"));
    EXPECT_FALSE(hints.contains(QStringLiteral("suppress-sound")));
    EXPECT_EQ(call[QStringLiteral("expireTimeout")].toInt(), -1);
}

TEST_F(FreedesktopNotificationCenterTest, ARemovedRequestNeverReachesTheService) {
    add(meetingRequest(QStringLiteral("removed"), 10));
    add(meetingRequest(QStringLiteral("kept"), 20));
    center->removePendingRequests({QStringLiteral("removed")});
    scheduler.advance(30);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(delegate.presentations.size(), 1u);
    EXPECT_EQ(delegate.presentations.at(0).request.identifier, QStringLiteral("kept"));
}

TEST_F(FreedesktopNotificationCenterTest, PresentationOptionsDecideWhetherAndHowItIsShown) {
    delegate.options = NotificationPresentationOptions{true, true, false, false};
    add(meetingRequest(QStringLiteral("quiet"), 1));
    scheduler.advance(1);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject hints = calls.at(0).toObject()[QStringLiteral("hints")].toObject();
    EXPECT_TRUE(hints[QStringLiteral("suppress-sound")].toBool());
    EXPECT_FALSE(hints.contains(QStringLiteral("sound-name")));

    delegate.options = NotificationPresentationOptions{false, false, true, false};
    add(meetingRequest(QStringLiteral("hidden"), 1));
    scheduler.advance(1);
    add(meetingRequest(QStringLiteral("marker"), 1));
    delegate.options = NotificationPresentationOptions{true, true, true, false};
    scheduler.advance(1);
    const QJsonArray after = waitForCalls(2);
    ASSERT_EQ(after.size(), 2) << "nothing posted for a notification the delegate hides";
}

TEST_F(FreedesktopNotificationCenterTest, AnActionComesBackAsAResponseAndIsNotAlsoADismissal) {
    const uint id = show(QStringLiteral("orvel.alert.notice.E1"));
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("orvel.action.snooze5")});
    // Servers close a notification after an action; that close is no dismissal.
    serverControl(QStringLiteral("Close"), {id, 2u});
    const uint marker = show(QStringLiteral("marker"));
    serverControl(QStringLiteral("Close"), {marker, 2u});

    ASSERT_TRUE(waitForResponses(2));
    ASSERT_EQ(delegate.responses.size(), 2u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier,
              QStringLiteral("orvel.alert.notice.E1"));
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier, QStringLiteral("orvel.action.snooze5"));
    EXPECT_EQ(delegate.responses.at(1).notification.request.identifier, QStringLiteral("marker"));
    EXPECT_EQ(delegate.responses.at(1).actionIdentifier,
              UserNotificationCenter::dismissActionIdentifier());
}

TEST_F(FreedesktopNotificationCenterTest, ClickingTheNotificationIsTheDefaultAction) {
    const uint id = show(QStringLiteral("orvel.alert.notice.E1"));
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("default")});
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier,
              UserNotificationCenter::defaultActionIdentifier());
}

TEST_F(FreedesktopNotificationCenterTest, OnlyTheUsersDismissalIsReported) {
    const uint expired = show(QStringLiteral("expired"));
    const uint closedByCall = show(QStringLiteral("closed"));
    const uint dismissed = show(QStringLiteral("dismissed"));
    serverControl(QStringLiteral("Close"), {expired, 1u});
    serverControl(QStringLiteral("Close"), {closedByCall, 3u});
    serverControl(QStringLiteral("Close"), {dismissed, 2u});
    serverControl(QStringLiteral("Close"), {4242u, 2u}); // not ours
    ASSERT_TRUE(waitForResponses(1));
    // The dismissal was the last of our signals, so the others have been handled by now.
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier,
              QStringLiteral("dismissed"));
}

TEST_F(FreedesktopNotificationCenterTest, ACategoryWithoutDismissalReportingStaysQuiet) {
    center->setNotificationCategories({category(false)});
    const uint dismissed = show(QStringLiteral("dismissed"));
    serverControl(QStringLiteral("Close"), {dismissed, 2u});
    const uint marker = show(QStringLiteral("marker"));
    serverControl(QStringLiteral("InvokeAction"), {marker, QStringLiteral("orvel.action.join")});
    ASSERT_TRUE(waitForResponses(1));
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier, QStringLiteral("marker"));
}

TEST_F(FreedesktopNotificationCenterTest, PermissionAndStyleFollowTheServicesPresence) {
    std::optional<NotificationSettings> settings;
    center->notificationSettings([&](NotificationSettings answer) { settings = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings.has_value(); }));
    EXPECT_EQ(settings->authorizationStatus, NotificationAuthorizationStatus::authorized);
    EXPECT_EQ(settings->alertStyle, NotificationAlertStyle::banner);
    std::optional<std::expected<bool, UserNotificationError>> granted;
    center->requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return granted.has_value(); }));
    EXPECT_EQ(granted->value_or(false), true);

    service->kill();
    settings.reset();
    granted.reset();
    center->notificationSettings([&](NotificationSettings answer) { settings = answer; });
    center->requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings && granted; }));
    EXPECT_EQ(settings->authorizationStatus, NotificationAuthorizationStatus::denied);
    EXPECT_EQ(settings->alertStyle, NotificationAlertStyle::none);
    ASSERT_TRUE(granted->has_value()) << "an absent service is a refusal, not an error";
    EXPECT_FALSE(granted->value());
}

TEST_F(FreedesktopNotificationCenterTest, AServiceThatVanishedBeforeTheDueTimeCostsNothingElse) {
    add(meetingRequest(QStringLiteral("lost"), 5));
    service->kill();
    scheduler.advance(5);
    EXPECT_EQ(delegate.presentations.size(), 1u);
    add(meetingRequest(QStringLiteral("next"), 5));
    std::optional<qsizetype> pendingCount;
    center->pendingRequests([&](auto requests) { pendingCount = requests.size(); });
    EXPECT_EQ(pendingCount, 1);
}

TEST(FreedesktopNotificationCenterWithoutBus, RequestsAndPermissionFailWithALostConnection) {
    ManualScheduler scheduler;
    const QString name = QStringLiteral("orvel-test-nowhere");
    FreedesktopUserNotificationCenter center(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/orvel-bus"), name),
        scheduler, [] { return Date(0); });
    std::optional<UserNotificationError> error;
    center.add(meetingRequest(QStringLiteral("a"), 10),
               [&](std::expected<void, UserNotificationError> outcome) {
                   if (!outcome) {
                       error = outcome.error();
                   }
               });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, UserNotificationError::Code::serviceConnectionInterrupted);

    std::optional<std::expected<bool, UserNotificationError>> granted;
    center.requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(granted.has_value());
    ASSERT_FALSE(granted->has_value());
    EXPECT_EQ(granted->error().code, UserNotificationError::Code::serviceConnectionInterrupted);
    QDBusConnection::disconnectFromBus(name);
}
