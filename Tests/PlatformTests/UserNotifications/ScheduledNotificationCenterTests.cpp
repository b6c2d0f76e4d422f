/*
 * Drives an in-process notification centre through requests, replacement, removal, refusal and
 * presentation, with one manual scheduler supplying both its timers and its dates. Time moves only
 * when a test calls advance, so a request added at time 0 with a delay of 30 is due at exactly
 * origin + 30. The fixture installs a recording delegate in its constructor, and its helpers turn
 * the centre's callback answers into plain return values. Tests then compare what is pending, what
 * was presented and what the delegate heard.
 */
#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"

#include "RecordingDelegate.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

namespace {

// The identifier doubles as the title, so a test can recognise a notification by either one.
NotificationRequest request(const QString& identifier, TimeInterval delay) {
    return NotificationRequest{identifier, NotificationContent{identifier, QStringLiteral("gövde")},
                               delay};
}

class ScheduledNotificationCenterTest : public ::testing::Test {
protected:
    // The date at scheduler time zero. Expected fire dates are written as origin plus seconds,
    // which holds as long as the scheduler starts at 0.
    static constexpr double origin = 800'000'000;
    ManualScheduler scheduler;
    // Declared after the scheduler because it takes a reference to it and its clock reads it;
    // reordering the two would build the centre on an unconstructed scheduler.
    InProcessUserNotificationCenter center{
        scheduler, [this] { return Date(origin + scheduler.monotonicNow()); }};
    testsupport::RecordingDelegate delegate;

    ScheduledNotificationCenterTest() { center.setDelegate(&delegate); }

    // Returns nullopt when the request is accepted and the error when it is refused. The
    // completion has to run before center.add returns: the check below does not wait, and the
    // lambda writes to locals of this call.
    std::optional<UserNotificationError> add(const NotificationRequest& request) {
        std::optional<UserNotificationError> result;
        bool completed = false;
        center.add(request, [&](std::expected<void, UserNotificationError> outcome) {
            completed = true;
            if (!outcome) {
                result = outcome.error();
            }
        });
        EXPECT_TRUE(completed);
        return result;
    }

    // Also counts on an immediate callback. A later answer would look like an empty list here.
    QList<PendingNotificationRequest> pending() {
        QList<PendingNotificationRequest> result;
        center.pendingRequests(
            [&](QList<PendingNotificationRequest> requests) { result = requests; });
        return result;
    }

    QStringList pendingIdentifiers() {
        QStringList identifiers;
        for (const auto& entry : pending()) {
            identifiers << entry.request.identifier;
        }
        return identifiers;
    }
};

} // namespace

TEST_F(ScheduledNotificationCenterTest, ARequestWaitsForItsDelayThenIsPresentedOnce) {
    ASSERT_EQ(add(request(QStringLiteral("a"), 30)), std::nullopt);
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending().at(0).fireDate, Date(origin + 30));

    // Stops just short of the 30 second delay, so the next step of 0.1 is what makes the request
    // due.
    scheduler.advance(29.9);
    EXPECT_TRUE(center.presented().empty());
    EXPECT_EQ(pendingIdentifiers(), QStringList{QStringLiteral("a")});

    scheduler.advance(0.1);
    ASSERT_EQ(center.presented().size(), 1u);
    EXPECT_EQ(center.presented().at(0).notification.request.identifier, QStringLiteral("a"));
    EXPECT_EQ(center.presented().at(0).notification.date, Date(origin + 30));
    EXPECT_TRUE(pending().isEmpty()) << "a presented request is no longer pending";

    // A long further advance would expose a timer that repeats or was left armed.
    scheduler.advance(1000);
    EXPECT_EQ(center.presented().size(), 1u);
}

TEST_F(ScheduledNotificationCenterTest, PendingRequestsComeInTheOrderTheyFallDue) {
    add(request(QStringLiteral("late"), 300));
    add(request(QStringLiteral("early"), 10));
    add(request(QStringLiteral("middle"), 60));
    // The insertion order was 300, 10, 60, so a list kept in order of arrival would fail this.
    EXPECT_EQ(pendingIdentifiers(), (QStringList{QStringLiteral("early"), QStringLiteral("middle"),
                                                 QStringLiteral("late")}));
}

TEST_F(ScheduledNotificationCenterTest, AddingAPendingIdentifierReplacesItsTimeAndContent) {
    add(request(QStringLiteral("a"), 30));
    NotificationRequest moved = request(QStringLiteral("a"), 90);
    moved.content.title = QStringLiteral("yeni");
    add(moved);
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending().at(0).fireDate, Date(origin + 90));

    // At 60 seconds the first due time of 30 has passed and the new one of 90 has not; the next 30
    // seconds reach it.
    scheduler.advance(60);
    EXPECT_TRUE(center.presented().empty()) << "the replaced timer must not fire";
    scheduler.advance(30);
    ASSERT_EQ(center.presented().size(), 1u);
    EXPECT_EQ(center.presented().at(0).notification.request.content.title, QStringLiteral("yeni"));
}

TEST_F(ScheduledNotificationCenterTest, RemovalCancelsOnlyTheNamedRequests) {
    add(request(QStringLiteral("a"), 10));
    add(request(QStringLiteral("b"), 10));
    // An identifier that matches nothing is ignored and does not stop the others from being
    // removed.
    center.removePendingRequests({QStringLiteral("a"), QStringLiteral("unknown")});
    EXPECT_EQ(pendingIdentifiers(), QStringList{QStringLiteral("b")});
    scheduler.advance(10);
    ASSERT_EQ(center.presented().size(), 1u);
    EXPECT_EQ(center.presented().at(0).notification.request.identifier, QStringLiteral("b"));

    center.removePendingRequests({QStringLiteral("b")});
    EXPECT_EQ(center.presented().size(), 1u) << "removal leaves shown notifications alone";
}

TEST_F(ScheduledNotificationCenterTest, MalformedRequestsAreRefusedAndNotKept) {
    // NaN compares false with everything, so a check such as delay <= 0 alone would let it
    // through.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const NotificationRequest cases[] = {
        request(QString(), 10), request(QStringLiteral("a"), 0), request(QStringLiteral("a"), -5),
        request(QStringLiteral("a"), notANumber), request(QStringLiteral("a"), infinity)};
    for (const auto& malformed : cases) {
        const auto error = add(malformed);
        // Asserts rather than expects, because the next line dereferences the optional.
        ASSERT_TRUE(error.has_value()) << malformed.timeInterval;
        EXPECT_EQ(error->code, UserNotificationError::Code::invalidRequest);
    }
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(ScheduledNotificationCenterTest, ARefusalLeavesTheOldPendingRequestInPlace) {
    add(request(QStringLiteral("a"), 10));
    // Set only after the first add has succeeded, so the failure hits the replacement. The old
    // entry must survive with its date of origin + 10, not origin + 50.
    center.setAddFailure(UserNotificationError{
        UserNotificationError::Code::serviceConnectionInterrupted, QStringLiteral("kopuk")});
    const auto error = add(request(QStringLiteral("a"), 50));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, UserNotificationError::Code::serviceConnectionInterrupted);
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending().at(0).fireDate, Date(origin + 10));
}

TEST_F(ScheduledNotificationCenterTest, TheDelegateChoosesThePresentation) {
    delegate.options = NotificationPresentationOptions{true, false, false, false};
    add(request(QStringLiteral("a"), 1));
    scheduler.advance(1);
    ASSERT_EQ(delegate.presentations.size(), 1u);
    ASSERT_EQ(center.presented().size(), 1u);
    EXPECT_EQ(center.presented().at(0).options,
              (NotificationPresentationOptions{true, false, false, false}));
}

TEST_F(ScheduledNotificationCenterTest, APresentationAnsweredAfterTheCentreIsGoneIsDropped) {
    auto shortLived = std::make_unique<InProcessUserNotificationCenter>(
        scheduler, [this] { return Date(origin + scheduler.monotonicNow()); });
    delegate.holdsPresentation = true;
    shortLived->setDelegate(&delegate);
    shortLived->add(request(QStringLiteral("a"), 1), [](auto) {});
    scheduler.advance(1);
    ASSERT_EQ(delegate.heldPresentations.size(), 1u);
    // The held completion now outlives its centre. Calling it must do nothing, and the test passes
    // by getting past that call without a crash.
    shortLived.reset();
    delegate.heldPresentations.front()(NotificationPresentationOptions{true, true, true, false});
    SUCCEED();
}

TEST_F(ScheduledNotificationCenterTest, WithoutADelegateNotificationsAreShownInFull) {
    // Undoes the registration made by the fixture's constructor.
    center.setDelegate(nullptr);
    add(request(QStringLiteral("a"), 1));
    scheduler.advance(1);
    ASSERT_EQ(center.presented().size(), 1u);
    EXPECT_EQ(center.presented().at(0).options,
              (NotificationPresentationOptions{true, true, true, false}));
}

TEST_F(ScheduledNotificationCenterTest, ACentreOverItsLimitDropsNewRequestsSilently) {
    center.setPendingCapacity(2);
    EXPECT_EQ(add(request(QStringLiteral("a"), 10)), std::nullopt);
    EXPECT_EQ(add(request(QStringLiteral("b"), 10)), std::nullopt);
    // The add over the limit still reports success, so a caller learns of the drop only by listing
    // the pending requests.
    EXPECT_EQ(add(request(QStringLiteral("c"), 10)), std::nullopt);
    EXPECT_EQ(pendingIdentifiers().size(), 2);
    EXPECT_FALSE(pendingIdentifiers().contains(QStringLiteral("c")));
    // Replacing an identifier that is already pending does not raise the count, so a full centre
    // still accepts it.
    EXPECT_EQ(add(request(QStringLiteral("a"), 20)), std::nullopt) << "replacing stays possible";
    EXPECT_EQ(pendingIdentifiers().size(), 2);
}

TEST_F(ScheduledNotificationCenterTest, ResponsesReachTheDelegate) {
    add(request(QStringLiteral("a"), 1));
    scheduler.advance(1);
    EXPECT_TRUE(center.simulateResponse(QStringLiteral("a"), QStringLiteral("orvel.action.join")));
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier, QStringLiteral("a"));
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier, QStringLiteral("orvel.action.join"));
    // The return value tells whether a notification with that identifier had been shown to respond
    // to.
    EXPECT_FALSE(center.simulateResponse(QStringLiteral("never shown"), QStringLiteral("x")));
}
