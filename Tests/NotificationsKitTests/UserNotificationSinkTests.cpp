/*
 * Tests the sink that turns the app's schedule, cancel and permission calls into requests on a
 * notification centre. Most tests drive an in-process centre that answers at once on a manually
 * advanced scheduler, set its settings or failures beforehand, and then compare what the centre
 * holds with what the sink reports. The last test puts a wrapper in front of that centre to delay
 * its answers until after the sink is destroyed.
 */
#include "NotificationsKit/UserNotificationSink.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

class UserNotificationSinkTest : public ::testing::Test {
protected:
    // Declaration order matters: the centre refers to the scheduler and the sink to both, so they
    // are built in this order and destroyed in reverse.
    ManualScheduler scheduler;
    // Wall time is 5000 plus the scheduler's monotonic time. With the scheduler still at zero, a
    // delay of 60 falls due at Date(5060).
    InProcessUserNotificationCenter center{
        scheduler, [this] { return Date(5000 + scheduler.monotonicNow()); }};
    UserNotificationSink sink{center, scheduler};

    // Schedules with fixed texts and returns the centre's verdict as the sink passed it on. It
    // relies on the completion running before sink.schedule() returns, since the outcome is a
    // local captured by reference.
    std::expected<void, UserNotificationError> schedule(const QString& identifier,
                                                        TimeInterval after) {
        std::optional<std::expected<void, UserNotificationError>> outcome;
        sink.schedule(identifier, QStringLiteral("Başlık"), QStringLiteral("Gövde"), after,
                      QStringLiteral("orvel.category.meeting"), QStringLiteral("E1"),
                      [&](auto result) { outcome = result; });
        EXPECT_TRUE(outcome.has_value());
        // If no answer came, the expectation above has already failed the test; the fallback just
        // avoids reading an empty optional.
        return outcome.value_or(std::expected<void, UserNotificationError>{});
    }
    // Reads the centre directly rather than through the sink, so tests see the full request and
    // not just identifiers and due times.
    QList<PendingNotificationRequest> pending() {
        QList<PendingNotificationRequest> result;
        center.pendingRequests([&](auto requests) { result = requests; });
        return result;
    }
    static UserNotificationError failure(UserNotificationError::Code code) {
        return UserNotificationError{code, QStringLiteral("hata")};
    }
};

} // namespace

TEST_F(UserNotificationSinkTest, SchedulesATimeSensitiveRequestWithTheGivenTexts) {
    ASSERT_TRUE(schedule(QStringLiteral("orvel.alert.notice.E1"), 120).has_value());
    const QList<PendingNotificationRequest> requests = pending();
    ASSERT_EQ(requests.size(), 1);
    const NotificationRequest& request = requests.at(0).request;
    EXPECT_EQ(request.identifier, QStringLiteral("orvel.alert.notice.E1"));
    // The delay is passed on unchanged because it is above the half-second minimum.
    EXPECT_EQ(request.timeInterval, 120);
    EXPECT_EQ(request.content,
              (NotificationContent{QStringLiteral("Başlık"), QStringLiteral("Gövde"), true,
                                   QStringLiteral("orvel.category.meeting"), QStringLiteral("E1"),
                                   NotificationInterruptionLevel::timeSensitive, 1.0}));
}

TEST_F(UserNotificationSinkTest, DelaysThatArePastOrNotANumberBecomeHalfASecond) {
    // Delays under 0.5 are raised to 0.5 and larger ones are kept. NaN needs its own case because
    // every ordered comparison with it is false, so a simple "less than" check would let it
    // through.
    const struct {
        TimeInterval after;
        TimeInterval expected;
    } cases[] = {{0, 0.5},   {-30, 0.5}, {std::numeric_limits<double>::quiet_NaN(), 0.5},
                 {0.2, 0.5}, {0.5, 0.5}, {120, 120}};
    for (const auto& testCase : cases) {
        // The same identifier is used each round, so the new request has to replace the previous
        // one for at(0) to show the current case.
        ASSERT_TRUE(schedule(QStringLiteral("a"), testCase.after).has_value());
        EXPECT_EQ(pending().at(0).request.timeInterval, testCase.expected) << testCase.after;
    }
}

TEST_F(UserNotificationSinkTest, PendingNotificationsCarryTheirDueTimeAndCancelRemovesThem) {
    schedule(QStringLiteral("orvel.alert.notice.A"), 60);
    // A second identifier, outside the "orvel." names, shows that the sink reports whatever the
    // centre has pending and that cancelling one request leaves the other.
    schedule(QStringLiteral("other"), 10);
    PendingNotifications seen;
    sink.pendingNotifications([&](PendingNotifications pendingNow) { seen = pendingNow; });
    EXPECT_EQ(seen, (PendingNotifications{{QStringLiteral("orvel.alert.notice.A"), Date(5060)},
                                          {QStringLiteral("other"), Date(5010)}}));

    bool cancelled = false;
    sink.cancel({QStringLiteral("orvel.alert.notice.A")}, [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    QSet<QString> identifiers;
    sink.pendingIdentifiers([&](QSet<QString> answer) { identifiers = answer; });
    EXPECT_EQ(identifiers, QSet<QString>{QStringLiteral("other")});
}

TEST_F(UserNotificationSinkTest, ALostServiceConnectionIsFlaggedUntilTheNextAcceptedSchedule) {
    // The steps build on each other: an interrupted connection sets the flag, a different error
    // must not clear it, and an accepted request does. Reordering them would lose the check that
    // the flag survives the second failure.
    center.setAddFailure(failure(UserNotificationError::Code::serviceConnectionInterrupted));
    const auto lost = schedule(QStringLiteral("a"), 10);
    ASSERT_FALSE(lost.has_value());
    EXPECT_EQ(lost.error().code, UserNotificationError::Code::serviceConnectionInterrupted);
    EXPECT_TRUE(sink.hasLostNotificationService());

    center.setAddFailure(failure(UserNotificationError::Code::invalidRequest));
    const auto other = schedule(QStringLiteral("a"), 10);
    ASSERT_FALSE(other.has_value()) << "other failures are passed on too";
    EXPECT_EQ(other.error().code, UserNotificationError::Code::invalidRequest);
    EXPECT_TRUE(sink.hasLostNotificationService()) << "and leave the flag as it was";

    // Clearing the failure lets the centre accept requests again, and that success is what resets
    // the flag.
    center.setAddFailure(std::nullopt);
    ASSERT_TRUE(schedule(QStringLiteral("a"), 10).has_value());
    EXPECT_FALSE(sink.hasLostNotificationService());
}

TEST_F(UserNotificationSinkTest, AuthorizationStatusIsReadByNumber) {
    // Raw numbers are cast to the enum so that values the sink has no case for can be tried as
    // well. 0 to 3 map to their own states; 4, 99 and -1 all come back as denied, so an unfamiliar
    // status never counts as permission.
    const struct {
        int raw;
        NotificationAuthorization expected;
    } cases[] = {
        {0, NotificationAuthorization::notDetermined}, {1, NotificationAuthorization::denied},
        {2, NotificationAuthorization::authorized},    {3, NotificationAuthorization::provisional},
        {4, NotificationAuthorization::denied},        {99, NotificationAuthorization::denied},
        {-1, NotificationAuthorization::denied}};
    for (const auto& testCase : cases) {
        center.setSettings({static_cast<NotificationAuthorizationStatus>(testCase.raw),
                            NotificationAlertStyle::banner});
        // Starts empty so that a missing answer fails the comparison instead of passing as some
        // default status.
        std::optional<NotificationAuthorization> status;
        sink.authorizationStatus([&](NotificationAuthorization answer) { status = answer; });
        EXPECT_EQ(status, testCase.expected) << testCase.raw;
    }
}

TEST(NotificationAuthorization, OnlyAuthorizedAndProvisionalCanDeliver) {
    // Not having been asked yet counts as unable to deliver, just like a refusal.
    EXPECT_FALSE(canDeliver(NotificationAuthorization::notDetermined));
    EXPECT_FALSE(canDeliver(NotificationAuthorization::denied));
    EXPECT_TRUE(canDeliver(NotificationAuthorization::authorized));
    EXPECT_TRUE(canDeliver(NotificationAuthorization::provisional));
}

TEST_F(UserNotificationSinkTest, OnlyBannersAreTransient) {
    // Only the style varies while permission stays authorized. Both none and alert must answer
    // false, so the result is not merely "are notifications shown".
    const struct {
        NotificationAlertStyle style;
        bool transient;
    } cases[] = {{NotificationAlertStyle::none, false},
                 {NotificationAlertStyle::banner, true},
                 {NotificationAlertStyle::alert, false}};
    for (const auto& testCase : cases) {
        center.setSettings({NotificationAuthorizationStatus::authorized, testCase.style});
        std::optional<bool> transient;
        sink.usesTransientBanners([&](bool answer) { transient = answer; });
        EXPECT_EQ(transient, testCase.transient) << static_cast<int>(testCase.style);
    }
}

TEST_F(UserNotificationSinkTest, RegisteringTwiceLeavesExactlyTheMeetingCategory) {
    // Registration sets the whole list instead of adding to it, so repeating it is harmless and
    // the count stays at 1.
    sink.registerCategories();
    sink.registerCategories();
    ASSERT_EQ(center.categories().size(), 1);
    const NotificationCategory& meeting = center.categories().at(0);
    EXPECT_EQ(meeting.identifier, QStringLiteral("orvel.category.meeting"));
    EXPECT_TRUE(meeting.reportsDismissal);
    // The comparison covers the order of the actions as well as their identifiers, titles and
    // final flag, which is set for the join action alone.
    EXPECT_EQ(meeting.actions,
              (QList<NotificationAction>{
                  {QStringLiteral("orvel.action.join"), QStringLiteral("Katıl"), true},
                  {QStringLiteral("orvel.action.snooze5"), QStringLiteral("5 dk ertele"), false},
                  {QStringLiteral("orvel.action.dismiss"), QStringLiteral("Kapat"), false}}));
}

TEST_F(UserNotificationSinkTest, PermissionIsAskedForAlertsAndSoundWithoutBadges) {
    std::optional<bool> granted;
    sink.requestAuthorization([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, true);
    // The expected options start from the defaults with three switched on; a badge option turned
    // on by the sink would make the comparison fail.
    NotificationAuthorizationOptions expected;
    expected.alert = true;
    expected.sound = true;
    expected.providesAppNotificationSettings = true;
    ASSERT_EQ(center.authorizationRequests().size(), 1u);
    EXPECT_EQ(center.authorizationRequests().at(0), expected);
    EXPECT_EQ(center.categories().size(), 1) << "a successful request registers the categories";
}

TEST_F(UserNotificationSinkTest, ARefusalIsNoAndStillRegistersTheCategories) {
    // A refusal is a successful request whose answer is false, unlike the error in the next test.
    // That difference decides whether categories are registered.
    center.setAuthorizationAnswer(false);
    std::optional<bool> granted;
    sink.requestAuthorization([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, false);
    EXPECT_EQ(center.categories().size(), 1);
}

TEST_F(UserNotificationSinkTest, AFailedRequestIsNoAndRegistersNothing) {
    // The caller gets a plain bool, so an error arrives as false, the same as a refusal. The empty
    // category list is what tells the two apart here.
    center.setAuthorizationAnswer(
        std::unexpected(failure(UserNotificationError::Code::serviceConnectionInterrupted)));
    std::optional<bool> granted;
    sink.requestAuthorization([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, false);
    EXPECT_TRUE(center.categories().isEmpty());
}

TEST_F(UserNotificationSinkTest, AnswersArrivingAfterTheSinkIsGoneStillReachTheCaller) {
    auto shortLived = std::make_unique<UserNotificationSink>(center, scheduler);
    // The in-memory centre answers at once; destroy the sink inside the completion instead.
    bool answered = false;
    // The completion runs while the sink's own schedule() is still on the call stack. After
    // calling it, the sink must not touch its members, because the object no longer exists.
    shortLived->schedule(QStringLiteral("a"), {}, {}, 1, {}, {}, [&](auto) {
        shortLived.reset();
        answered = true;
    });
    EXPECT_TRUE(answered);
}

namespace {

// The in-memory centre, except that it holds the answers to permission requests and adds until
// the test releases them, as a desktop's service answers over the bus some time later.
class LateAnsweringCenter final : public UserNotificationCenter {
public:
    // The inner centre is held by reference and must outlive this wrapper.
    explicit LateAnsweringCenter(UserNotificationCenter& inner)
        : m_inner(inner) {}

    std::vector<std::function<void()>> held;

    void releaseHeld() {
        // The list is swapped out before the loop, so an answer that triggers another request adds
        // to a fresh list. That later answer waits for the next release.
        for (auto& answer : std::exchange(held, {})) {
            answer();
        }
    }

    void notificationSettings(std::function<void(NotificationSettings)> completion) override {
        m_inner.notificationSettings(std::move(completion));
    }
    void requestAuthorization(
        NotificationAuthorizationOptions options,
        std::function<void(std::expected<bool, UserNotificationError>)> completion) override {
        // The inner centre is asked immediately and its answer is fixed at that moment; just the
        // delivery is delayed. Changing the centre's scripted answer afterwards does not affect
        // one already held.
        m_inner.requestAuthorization(options, [this, completion](auto answer) {
            held.push_back([completion, answer] { completion(answer); });
        });
    }
    void setNotificationCategories(const QList<NotificationCategory>& categories) override {
        m_inner.setNotificationCategories(categories);
    }
    void add(const NotificationRequest& request,
             std::function<void(std::expected<void, UserNotificationError>)> completion) override {
        // The request is added, or rejected, in the inner centre right away, and the stored
        // outcome is replayed on release.
        m_inner.add(request, [this, completion](auto outcome) {
            held.push_back([completion, outcome] { completion(outcome); });
        });
    }
    void removePendingRequests(const QStringList& identifiers) override {
        m_inner.removePendingRequests(identifiers);
    }
    void
    pendingRequests(std::function<void(QList<PendingNotificationRequest>)> completion) override {
        m_inner.pendingRequests(std::move(completion));
    }
    void setDelegate(UserNotificationCenterDelegate* delegate) override {
        m_inner.setDelegate(delegate);
    }

private:
    UserNotificationCenter& m_inner;
};

} // namespace

// The centre's answers come after the sink is gone: they still reach the caller, but nothing of
// the sink is touched (no categories registered late, no lost-service flag written).
TEST_F(UserNotificationSinkTest, AnswersAfterTheSinkIsGoneReachTheCallerAndTouchNothingElse) {
    LateAnsweringCenter late(center);
    // Set before scheduling, since the outcome is decided when the request reaches the centre.
    // This error is the one that makes a living sink write its lost-service flag.
    center.setAddFailure(failure(UserNotificationError::Code::serviceConnectionInterrupted));
    auto shortLived = std::make_unique<UserNotificationSink>(late, scheduler);
    std::optional<bool> granted;
    shortLived->requestAuthorization([&](bool answer) { granted = answer; });
    std::optional<std::expected<void, UserNotificationError>> scheduled;
    shortLived->schedule(QStringLiteral("a"), {}, {}, 1, {}, {},
                         [&](auto outcome) { scheduled = outcome; });
    // One answer for the permission request and one for the add, both still waiting, which proves
    // that the sink is destroyed before either arrives.
    ASSERT_EQ(late.held.size(), 2u);
    EXPECT_FALSE(granted.has_value());

    shortLived.reset();
    late.releaseHeld();
    // Runs anything the late answers posted to the scheduler, so a delayed effect would show up
    // before the checks below.
    scheduler.runPosted();
    // Permission was granted, which would register the categories if the sink were still alive.
    // The empty list below therefore shows that this step was skipped, not that the request
    // failed.
    EXPECT_EQ(granted, true);
    ASSERT_TRUE(scheduled.has_value());
    EXPECT_FALSE(scheduled->has_value());
    EXPECT_TRUE(center.categories().isEmpty()) << "categories registered by a sink that is gone";
}
