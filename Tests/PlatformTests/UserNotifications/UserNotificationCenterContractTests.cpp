// What callers of UserNotificationCenter rely on, run against the in-process fake and against the
// freedesktop centre talking to the test notification service on a private bus, so the fake
// cannot drift from the desktop.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"
#include "Platform/UserNotifications/InProcessUserNotificationCenter.h"

#include "RecordingDelegate.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;

namespace {

// The fixture puts this category on the requests it adds and registers it with joinAction as its
// only action, so both uses must share the same string.
const QString meetingCategory = QStringLiteral("orvel.category.meeting");
const QString joinAction = QStringLiteral("orvel.action.join");

// Plays the user and the notification service on the far side of a centre: on the fake through
// its setters, on the freedesktop centre by telling the test service over the bus.
class NotificationDriver {
public:
    // Drivers are owned and destroyed through a pointer to this base, which requires a virtual
    // destructor.
    virtual ~NotificationDriver() = default;
    virtual ScheduledNotificationCenter& center() = 0;
    // The notification service quits, or comes back.
    virtual void stopService() = 0;
    virtual void startService() = 0;
    // The titles of the notifications on screen so far, oldest first, once at least `count`
    // have appeared (or the wait gave up).
    virtual QStringList shownTitles(qsizetype count) = 0;
    // The user presses an action of the shown notification titled `title` (requests here are
    // titled by their identifier).
    virtual void answer(const QString& title, const QString& actionIdentifier) = 0;
    // The user closes the shown notification titled `title`.
    virtual void dismiss(const QString& title) = 0;
    // The titles of the shown notifications taken off the screen so far, in order, once at
    // least `count` have gone.
    virtual QStringList withdrawnTitles(qsizetype count) = 0;

    // The scheduler and clock sit in the base so that they exist before a derived driver builds
    // its centre from them, and outlive that centre on destruction.
    ManualScheduler scheduler;
    // The calendar starts at 1000 and follows the scheduler: after advance(1) it reads Date(1001).
    // It captures this, so a driver must stay at one address.
    std::function<Date()> now = [this] { return Date(1000 + scheduler.monotonicNow()); };
};

// The fake's records are read directly, so the counts that the other driver waits for are ignored
// here.
class InProcessNotificationDriver final : public NotificationDriver {
public:
    ScheduledNotificationCenter& center() override { return m_center; }
    void stopService() override {
        // The fake has no service to stop, so its absence is played by two separate answers: the
        // settings it reports and the reply to an authorization request. Both have to change
        // together for the contract to see one consistent state.
        m_center.setSettings(
            {NotificationAuthorizationStatus::denied, NotificationAlertStyle::none});
        m_center.setAuthorizationAnswer(false);
    }
    void startService() override {
        m_center.setAuthorizationAnswer(true);
        m_center.setSettings(
            {NotificationAuthorizationStatus::authorized, NotificationAlertStyle::banner});
    }
    QStringList withdrawnTitles(qsizetype) override { return m_center.withdrawn(); }
    QStringList shownTitles(qsizetype) override {
        QStringList titles;
        // The fake also records presentations that the delegate kept off screen. Those with
        // neither banner nor list are left out, to match a desktop service that is never asked to
        // show them.
        for (const auto& presentation : m_center.presented()) {
            if (presentation.options.banner || presentation.options.list) {
                titles << presentation.notification.request.content.title;
            }
        }
        return titles;
    }
    void answer(const QString& title, const QString& actionIdentifier) override {
        // The title is passed where the fake expects an identifier, which works only because the
        // fixture titles requests by their identifier.
        m_center.simulateResponse(title, actionIdentifier);
    }
    void dismiss(const QString& title) override { m_center.simulateDismissal(title); }

private:
    InProcessUserNotificationCenter m_center{scheduler, now};
};

class FreedesktopNotificationDriver final : public NotificationDriver {
public:
    // The members are built before this body runs, so the centre is already on the bus when the
    // notification service is started.
    FreedesktopNotificationDriver() {
        EXPECT_TRUE(m_bus.isRunning());
        m_services = &m_bus.startServices({QStringLiteral("notifications")});
        EXPECT_TRUE(m_services->isReady());
    }
    ScheduledNotificationCenter& center() override { return m_center; }
    void stopService() override {
        // Killing the process is not enough: the bus may still list its name for a moment, and a
        // test that went on then could find the service apparently present. Waiting for the name
        // to go closes that gap.
        m_services->kill();
        EXPECT_TRUE(m_bus.waitForName(
            QString::fromLatin1(FreedesktopUserNotificationCenter::serviceName), false));
    }
    void startService() override {
        // Points m_services at the newly started set, so later queries and controls reach the new
        // service and not the killed one.
        m_services = &m_bus.startServices({QStringLiteral("notifications")});
        EXPECT_TRUE(m_services->isReady());
    }
    QStringList withdrawnTitles(qsizetype count) override {
        QJsonArray closed;
        // Polls the service's CloseCalls, a JSON array of notification ids, until enough have
        // arrived. If the wait runs out, the last array read is used and the caller's comparison
        // fails on it.
        testsupport::waitUntil([&] {
            closed = QJsonDocument::fromJson(m_services
                                                 ->controlValue(QStringLiteral("notifications"),
                                                                QStringLiteral("CloseCalls"))
                                                 .toString()
                                                 .toUtf8())
                         .array();
            return closed.size() >= count;
        });
        QStringList titles;
        for (const QJsonValue& id : closed) {
            // Close calls carry only ids, so each id is looked up among the recorded notify calls
            // to find its title. The outer loop keeps the result in closing order; an id without a
            // match adds nothing.
            for (const QJsonValue& call : m_services->notifyCalls()) {
                if (call.toObject()[QStringLiteral("id")].toInteger() == id.toInteger()) {
                    titles << call.toObject()[QStringLiteral("summary")].toString();
                }
            }
        }
        return titles;
    }
    QStringList shownTitles(qsizetype count) override {
        QJsonArray calls;
        // A count of 0 is met by the first reading, so shownTitles(0) takes a snapshot without
        // waiting.
        testsupport::waitUntil([&] {
            calls = m_services->notifyCalls();
            return calls.size() >= count;
        });
        QStringList titles;
        for (const QJsonValue& call : calls) {
            titles << call.toObject()[QStringLiteral("summary")].toString();
        }
        return titles;
    }
    void answer(const QString& title, const QString& actionIdentifier) override {
        control(QStringLiteral("InvokeAction"), {idOf(title), actionIdentifier});
    }
    void dismiss(const QString& title) override {
        // The id and the reason are both unsigned, so that they travel as D-Bus uint32 values; a
        // plain 2 would be sent as a signed integer.
        control(QStringLiteral("Close"), {idOf(title), 2u}); // 2: dismissed by the user
    }

private:
    // Looks through all the recorded calls and keeps the last match, so a title shown twice yields
    // its newest id. Notification ids are never 0 in the freedesktop protocol, which leaves 0 free
    // to mean not found.
    uint idOf(const QString& title) {
        uint id = 0;
        for (const QJsonValue& call : m_services->notifyCalls()) {
            if (call.toObject()[QStringLiteral("summary")].toString() == title) {
                id = static_cast<uint>(call.toObject()[QStringLiteral("id")].toInteger());
            }
        }
        EXPECT_NE(id, 0u) << "never shown: " << title.toStdString();
        return id;
    }
    // Turns a D-Bus error reply into a test failure carrying its message; otherwise a rejected
    // command would surface only later, as a missing response.
    void control(const QString& method, const QVariantList& arguments) {
        const QDBusMessage reply =
            m_services->control(QStringLiteral("notifications"), method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // The bus comes before the centre that uses its connection, so it is also destroyed after it.
    testsupport::PrivateBus m_bus;
    testsupport::TestServices* m_services = nullptr;
    FreedesktopUserNotificationCenter m_center{m_bus.connection(), scheduler, now};
};

// Holds a factory rather than a driver, so each test starts with its own centre, clock and
// service.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<NotificationDriver>()> make;
};

// Names the backend in the test names CTest lists.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

// Runs each contract test once per backend. Answers may come back later over the bus, so the
// helpers wait for them instead of assuming that a callback has run by the time the call returns.
class UserNotificationCenterContract : public ::testing::TestWithParam<Backend> {
protected:
    // Can be called again within a test to start over: the new driver replaces the old one, and
    // the delegate and category are registered on the new centre.
    void SetUp() override {
        driver = GetParam().make();
        center().setDelegate(&delegate);
        setCategory(true);
    }

    ScheduledNotificationCenter& center() { return driver->center(); }

    void setCategory(bool reportsDismissal) {
        center().setNotificationCategories(
            {NotificationCategory{meetingCategory,
                                  {NotificationAction{joinAction, QStringLiteral("Katıl"), true}},
                                  reportsDismissal}});
    }

    // Adds a request titled by its identifier and expects it to be accepted.
    void add(const QString& identifier, TimeInterval delay,
             std::optional<Date> expirationDate = std::nullopt) {
        bool accepted = false;
        NotificationContent content{identifier, QStringLiteral("gövde"), false, meetingCategory};
        content.expirationDate = expirationDate;
        center().add(NotificationRequest{identifier, content, delay},
                     [&](std::expected<void, UserNotificationError> outcome) {
                         accepted = outcome.has_value();
                     });
        // A refusal leaves accepted false, so it shows up as a wait that runs out, just as a
        // missing answer does.
        EXPECT_TRUE(testsupport::waitUntil([&] { return accepted; })) << identifier.toStdString();
    }

    // Adds a request due in a second and lets the second pass.
    void show(const QString& identifier) {
        // The delay counts from the current scheduler time, so successive shows move the clock on
        // by a second each, and anything else due within that second fires too.
        add(identifier, 1);
        driver->scheduler.advance(1);
    }

    QStringList pendingIdentifiers() {
        // The optional separates an empty list from an answer that has not come yet.
        std::optional<QStringList> identifiers;
        center().pendingRequests([&](QList<PendingNotificationRequest> requests) {
            identifiers = QStringList();
            for (const auto& pending : requests) {
                identifiers->append(pending.request.identifier);
            }
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return identifiers.has_value(); }));
        return identifiers.value_or(QStringList());
    }

    // The responses the delegate has heard, as "<request>:<action>", once there are `count`.
    QStringList responses(std::size_t count) {
        // The result of the wait is not checked, because all recorded responses are returned
        // either way: too few or too many both fail the caller's comparison.
        testsupport::waitUntil([&] { return delegate.responses.size() >= count; });
        QStringList result;
        for (const auto& response : delegate.responses) {
            result << response.notification.request.identifier + QLatin1Char(':') +
                          response.actionIdentifier;
        }
        return result;
    }

    // Lists what the centre counts as delivered, which can include notifications that are not on
    // screen because the service is gone.
    QStringList delivered() {
        std::optional<QStringList> identifiers;
        center().deliveredNotifications([&](QList<DeliveredNotification> notifications) {
            identifiers = QStringList();
            for (const auto& notification : notifications) {
                identifiers->append(notification.request.identifier);
            }
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return identifiers.has_value(); }));
        return identifiers.value_or(QStringList());
    }

    NotificationSettings settings() {
        std::optional<NotificationSettings> answer;
        center().notificationSettings([&](NotificationSettings settings) { answer = settings; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(NotificationSettings{});
    }

    // The outer optional tells whether an answer came, the inner expected whether it was a
    // decision or an error. If no answer comes, an error is returned, so silence cannot pass for a
    // refusal.
    std::expected<bool, UserNotificationError> requestAuthorization() {
        std::optional<std::expected<bool, UserNotificationError>> answer;
        center().requestAuthorization({true, true, true, false},
                                      [&](auto granted) { answer = granted; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::unexpected(UserNotificationError{}));
    }

    std::unique_ptr<NotificationDriver> driver;
    testsupport::RecordingDelegate delegate;
};

TEST_P(UserNotificationCenterContract, PermissionAndStyleFollowTheServicesPresence) {
    const NotificationSettings present = settings();
    EXPECT_EQ(present.authorizationStatus, NotificationAuthorizationStatus::authorized);
    EXPECT_EQ(present.alertStyle, NotificationAlertStyle::banner);
    // Holds only for a value that is true; an error or a refusal compares unequal.
    EXPECT_EQ(requestAuthorization(), true);

    driver->stopService();
    const NotificationSettings absent = settings();
    EXPECT_EQ(absent.authorizationStatus, NotificationAuthorizationStatus::denied);
    EXPECT_EQ(absent.alertStyle, NotificationAlertStyle::none);
    const auto granted = requestAuthorization();
    ASSERT_TRUE(granted.has_value()) << "an absent service is a refusal, not an error";
    EXPECT_FALSE(*granted);
}

TEST_P(UserNotificationCenterContract, ARequestIsShownOnceWhenDueAndIsNoLongerPending) {
    add(QStringLiteral("a"), 30);
    EXPECT_EQ(pendingIdentifiers(), QStringList{QStringLiteral("a")});
    driver->scheduler.advance(29);
    EXPECT_TRUE(delegate.presentations.empty());

    driver->scheduler.advance(1);
    EXPECT_EQ(driver->shownTitles(1), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(pendingIdentifiers().isEmpty());
    // Nothing can be waited on to prove that "a" does not appear again. The marker supplies an
    // event to wait for, and a repeat of "a" during the 600 seconds would stand before it in the
    // list.
    driver->scheduler.advance(600);
    show(QStringLiteral("marker"));
    EXPECT_EQ(driver->shownTitles(2), (QStringList{QStringLiteral("a"), QStringLiteral("marker")}));
}

TEST_P(UserNotificationCenterContract, RemovedAndReplacedRequestsShowOnlyTheirLatestVersion) {
    add(QStringLiteral("removed"), 10);
    add(QStringLiteral("moved"), 10);
    add(QStringLiteral("moved"), 20);
    center().removePendingRequests({QStringLiteral("removed")});
    EXPECT_EQ(pendingIdentifiers(), QStringList{QStringLiteral("moved")});
    // At 10 seconds the removed request and the first version of "moved" would have fired. The
    // marker appears at 11 and the next advance reaches 21, passing the new due time of 20, hence
    // marker before moved.
    driver->scheduler.advance(10);
    show(QStringLiteral("marker"));
    driver->scheduler.advance(10);
    EXPECT_EQ(driver->shownTitles(2),
              (QStringList{QStringLiteral("marker"), QStringLiteral("moved")}));
}

TEST_P(UserNotificationCenterContract, ANotificationTheDelegateKeepsOffScreenIsNotShown) {
    delegate.options = NotificationPresentationOptions{false, false, true, false};
    show(QStringLiteral("hidden"));
    delegate.options = NotificationPresentationOptions{true, true, true, false};
    show(QStringLiteral("marker"));
    // The hidden notification fell due first, so if it had reached the screen its title would come
    // before the marker.
    EXPECT_EQ(driver->shownTitles(1), QStringList{QStringLiteral("marker")});
    ASSERT_EQ(delegate.presentations.size(), 2u) << "the delegate is asked about both";
}

TEST_P(UserNotificationCenterContract, ActionsAndClicksComeBackOnceEach) {
    show(QStringLiteral("a"));
    show(QStringLiteral("b"));
    ASSERT_EQ(driver->shownTitles(2).size(), 2);
    driver->answer(QStringLiteral("a"), joinAction);
    // Once answered, later answers and the close that follows an action are not reported.
    driver->answer(QStringLiteral("a"), joinAction);
    driver->dismiss(QStringLiteral("a"));
    // Answered last, so that a repeated report about "a" would be recorded ahead of it and spoil
    // the expected pair.
    driver->answer(QStringLiteral("b"), UserNotificationCenter::defaultActionIdentifier());
    EXPECT_EQ(responses(2),
              (QStringList{QStringLiteral("a:orvel.action.join"), QStringLiteral("b:default")}));
}

TEST_P(UserNotificationCenterContract, DismissalIsReportedOnlyForCategoriesThatAskForIt) {
    for (const bool reportsDismissal : {true, false}) {
        SCOPED_TRACE(reportsDismissal ? "reports dismissal" : "does not report dismissal");
        // Clears the responses of the previous pass before SetUp builds a fresh driver. SetUp
        // registers the category with dismissal reporting on, so setCategory has to follow it.
        delegate = testsupport::RecordingDelegate();
        SetUp();
        setCategory(reportsDismissal);
        show(QStringLiteral("dismissed"));
        show(QStringLiteral("marker"));
        ASSERT_EQ(driver->shownTitles(2).size(), 2);
        driver->dismiss(QStringLiteral("dismissed"));
        // In the pass without dismissal reports, this answer gives the wait something to end on
        // and shows that no report came before it.
        driver->answer(QStringLiteral("marker"), joinAction);
        const QStringList expected = reportsDismissal
                                         ? QStringList{QStringLiteral("dismissed:dismiss"),
                                                       QStringLiteral("marker:orvel.action.join")}
                                         : QStringList{QStringLiteral("marker:orvel.action.join")};
        EXPECT_EQ(responses(expected.size()), expected);
    }
}

// Without the service nothing reaches the screen; what fell due meanwhile is shown when it is
// back, unless it expired first.
TEST_P(UserNotificationCenterContract, NotificationsDueWhileTheServiceIsGoneAppearWhenItReturns) {
    driver->stopService();
    show(QStringLiteral("waiting"));
    // The clock reads 1001 after the show above, so this request falls due at 1002 and expires at
    // 1006.
    add(QStringLiteral("expired"), 1, driver->now() + 5);
    driver->scheduler.advance(1);
    EXPECT_TRUE(driver->shownTitles(0).isEmpty());
    // Both count as delivered although neither is on screen, and the centre has noticed that its
    // service is gone.
    EXPECT_TRUE(testsupport::waitUntil([&] { return delivered().size() == 2; }));
    EXPECT_TRUE(center().hasLostService());
    // Moves the clock from 1002 to 1007, past the expiry at 1006, so only "waiting" is left to
    // show when the service returns.
    driver->scheduler.advance(5);

    driver->startService();
    EXPECT_EQ(driver->shownTitles(1), QStringList{QStringLiteral("waiting")});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !center().hasLostService(); }));
    // Answering shows that the late notification is tied to its request just like one shown on
    // time.
    driver->answer(QStringLiteral("waiting"), joinAction);
    EXPECT_EQ(responses(1), QStringList{QStringLiteral("waiting:orvel.action.join")});
}

TEST_P(UserNotificationCenterContract, AnExpiredOrRemovedNotificationLeavesTheScreen) {
    // Added at 1000, it is due at 1001 and expires at 1031. The advance and the two shows below
    // bring the clock to 1003, so the later advance of 28 lands exactly on the expiry.
    add(QStringLiteral("expiring"), 1, driver->now() + 31);
    driver->scheduler.advance(1);
    show(QStringLiteral("removed"));
    show(QStringLiteral("kept"));
    ASSERT_EQ(driver->shownTitles(3).size(), 3);
    // A title seen by the service does not by itself prove that the centre already counts the
    // notification as delivered, so that is awaited too before one is removed.
    EXPECT_TRUE(testsupport::waitUntil([&] { return delivered().size() == 3; }));

    center().removeDeliveredNotifications({QStringLiteral("removed")});
    EXPECT_EQ(driver->withdrawnTitles(1), QStringList{QStringLiteral("removed")});
    driver->scheduler.advance(28);
    EXPECT_EQ(driver->withdrawnTitles(2),
              (QStringList{QStringLiteral("removed"), QStringLiteral("expiring")}));
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("kept")});
    // A withdrawn notification takes no answer; one still on screen does.
    driver->answer(QStringLiteral("removed"), joinAction);
    driver->answer(QStringLiteral("kept"), joinAction);
    EXPECT_EQ(responses(1), QStringList{QStringLiteral("kept:orvel.action.join")});
}

// The last argument names each instance after its backend instead of its index. GoogleTest accepts
// only letters, digits and underscores there, so a new backend's name must keep to those and be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Backends, UserNotificationCenterContract,
    ::testing::Values(
        Backend{"InProcess", [] { return std::make_unique<InProcessNotificationDriver>(); }},
        Backend{"Freedesktop", [] { return std::make_unique<FreedesktopNotificationDriver>(); }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

} // namespace
