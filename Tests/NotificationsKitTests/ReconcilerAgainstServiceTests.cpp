// The sink and the reconciler against a real notification service on a private bus: what
// reaches the service, when, and what comes back.

#include "NotificationsKit/NotificationDelegate.h"
#include "NotificationsKit/NotificationReconciler.h"
#include "NotificationsKit/UserNotificationSink.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace orvel;

namespace {

using Result = std::expected<NotificationReconciler::ApplyResult, UserNotificationError>;

// Joins the real centre, sink and reconciler to a service on a private bus, under a clock the
// tests move by hand. Two kinds of time meet here: alerts fall due only through scheduler.advance,
// while answers over the bus take real time and have to be awaited with waitUntil. Members are
// destroyed in reverse order, so the reconciler, the sink and the centre go before the scheduler
// and the bus they were built on.
class ReconcilerAgainstServiceTest : public ::testing::Test {
protected:
    static constexpr double origin = 700'000'000;
    testsupport::PrivateBus bus;
    // Not owned here. A test that restarts the services has to assign it again.
    testsupport::TestServices* service = nullptr;
    ManualScheduler scheduler;
    // Derived from the scheduler, so one advance moves dates and timers together. With separate
    // clocks an alert could be due by its date while its timer had not yet run.
    std::function<Date()> now = [this] { return Date(origin + scheduler.monotonicNow()); };
    std::unique_ptr<FreedesktopUserNotificationCenter> center;
    std::unique_ptr<UserNotificationSink> sink;
    std::unique_ptr<NotificationReconciler> reconciler;

    // A failed ASSERT leaves SetUp early with the later pointers still null; GoogleTest then skips
    // the test body, so they are not used.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        service = &bus.startServices({QStringLiteral("notifications")});
        ASSERT_TRUE(service->isReady());
        center =
            std::make_unique<FreedesktopUserNotificationCenter>(bus.connection(), scheduler, now);
        sink = std::make_unique<UserNotificationSink>(*center, scheduler);
        // Comes before the first alert is scheduled, since requests refer to their category only
        // by its identifier.
        sink->registerCategories();
        reconciler = std::make_unique<NotificationReconciler>(*sink, scheduler, now);
    }

    // Each version of an alert gets its own title, so the service's record tells which fired.
    static QString titleFor(const PlannedAlert& alert) {
        return alert.eventID + QLatin1Char('@') +
               QString::number(alert.fireDate.secondsSinceReference, 'f', 3);
    }
    static QString bodyFor(const PlannedAlert&) { return QStringLiteral("Toplantı yaklaşıyor"); }

    // Waits until the pass has answered. If no answer comes, the test is marked as failed and an
    // error is returned, so callers get a result to inspect either way.
    Result apply(const QList<PlannedAlert>& plan) {
        std::optional<Result> result;
        reconciler->apply(plan, titleFor, bodyFor, [&](Result outcome) { result = outcome; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(UserNotificationError{}));
    }
    // A missing answer fails the test here, so the empty value returned then is not mistaken for
    // an empty list of requests.
    PendingNotifications pending() {
        std::optional<PendingNotifications> answer;
        sink->pendingNotifications([&](PendingNotifications requests) { answer = requests; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(PendingNotifications{});
    }
    // The same wait for a pass with lifetimes, which also sets expiries and withdraws notices from
    // the screen.
    Result apply(const QList<PlannedAlert>& plan,
                 const NotificationReconciler::NoticeLifetimes& lifetimes) {
        std::optional<Result> result;
        reconciler->apply(plan, titleFor, bodyFor, lifetimes,
                          [&](Result outcome) { result = outcome; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(UserNotificationError{}));
    }
    // Returns the ids the service was asked to close, in the order of its record, which keeps
    // growing during a test. It waits for expectedCount entries but does not fail by itself when
    // they stay away; the caller's comparison does that.
    QList<qint64> closeCalls(qsizetype expectedCount) {
        QJsonArray ids;
        testsupport::waitUntil([&] {
            ids = QJsonDocument::fromJson(service
                                              ->controlValue(QStringLiteral("notifications"),
                                                             QStringLiteral("CloseCalls"))
                                              .toString()
                                              .toUtf8())
                      .array();
            // At least, not exactly: surplus calls are returned too and make the caller's
            // comparison fail.
            return ids.size() >= expectedCount;
        });
        QList<qint64> result;
        for (const QJsonValue& id : ids) {
            result << id.toInteger();
        }
        return result;
    }
    // Titles of the notifications posted so far, under the same waiting rule as closeCalls. With 0
    // the condition holds on the first look, which gives the current record.
    QStringList postedTitles(qsizetype expectedCount) {
        QJsonArray calls;
        testsupport::waitUntil([&] {
            calls = service->notifyCalls();
            return calls.size() >= expectedCount;
        });
        QStringList titles;
        for (const QJsonValue& call : calls) {
            titles << call.toObject()[QStringLiteral("summary")].toString();
        }
        return titles;
    }
};

} // namespace

// Random plans (new meetings, moved and removed ones) are reconciled over and over while time
// passes: after every pass the pending requests are exactly the plan, due exactly when the plan
// says, and every alert whose time came was shown exactly once, in its latest version.
TEST_F(ReconcilerAgainstServiceTest, PendingRequestsEqualThePlanAfterEveryPass) {
    // Fixed seeds make a failure repeatable with the same standard library. The generator's
    // numbers are standardised, but the distributions built on them are not.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        auto chance = [&](double probability) {
            return std::bernoulli_distribution(probability)(random);
        };
        // At least a second ahead, so no date chosen here is overdue or short enough to be raised
        // to the minimum delay of half a second.
        auto offset = [&] { return std::uniform_real_distribution<double>(1, 3600)(random); };
        std::map<QString, double> model; // event id -> fire date (seconds since reference)
        // The seeds share one service, so its record already holds the titles of earlier seeds;
        // the expectation starts from them.
        QStringList expectedTitles = postedTitles(0);
        int nextEvent = 0;

        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            const double nowSeconds = now().secondsSinceReference;
            // Changes the plan between passes: 15% of the meetings vanish, and a fifth of the
            // remaining 85%, about 17% of the whole, move to a new time.
            for (auto it = model.begin(); it != model.end();) {
                if (chance(0.15)) {
                    it = model.erase(it);
                    continue;
                }
                if (chance(0.2)) {
                    it->second = nowSeconds + offset();
                }
                ++it;
            }
            const int additions = std::uniform_int_distribution<int>(0, 4)(random);
            for (int added = 0; added < additions && model.size() < 32; ++added) {
                // The seed in the id keeps events apart between seeds, and the running number
                // keeps ids from being used again within one.
                model.emplace(QStringLiteral("S%1E%2").arg(seed).arg(nextEvent++),
                              nowSeconds + offset());
            }
            QList<PlannedAlert> plan;
            for (const auto& [eventID, fireDate] : model) {
                plan.append(PlannedAlert(eventID, AlertKind::notice, Date(fireDate)));
            }
            // The map yields its entries by event id; the plan is handed over in the order of
            // firing.
            std::sort(plan.begin(), plan.end(),
                      [](const auto& lhs, const auto& rhs) { return lhs.fireDate < rhs.fireDate; });

            const Result result = apply(plan);
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->droppedCount, 0);

            const PendingNotifications afterPass = pending();
            // Equal sizes together with each planned id being found below prove that the two sets
            // are the same.
            ASSERT_EQ(afterPass.size(), plan.size());
            for (const PlannedAlert& alert : plan) {
                // Fatal, since the due time is dereferenced in the next check.
                ASSERT_TRUE(afterPass.contains(alert.id)) << qPrintable(alert.id);
                // The due time may have gone through a delay and back, and dates of this size need
                // not return bit for bit, so a millisecond is allowed.
                EXPECT_NEAR(afterPass.value(alert.id)->secondsSinceReference,
                            alert.fireDate.secondsSinceReference, 1e-3);
            }
            // No real pass can count to -1, so an error shows up as a mismatch here.
            EXPECT_EQ(apply(plan).value_or(NotificationReconciler::ApplyResult{-1, -1, -1}),
                      (NotificationReconciler::ApplyResult{0, 0, 0}))
                << "a second pass over the same plan changes nothing";

            // At most a quarter of the longest offset, so alerts can stay pending over several
            // rounds and be moved or removed on the way.
            scheduler.advance(std::uniform_real_distribution<double>(0, 900)(random));
            const double later = now().secondsSinceReference;
            for (auto it = model.begin(); it != model.end();) {
                // Includes equality, because an alert due exactly at the new time is shown during
                // the advance.
                if (it->second <= later) {
                    // The title carries the date, so if a superseded version had fired as well, it
                    // would appear as an extra title.
                    expectedTitles
                        << titleFor(PlannedAlert(it->first, AlertKind::notice, Date(it->second)));
                    it = model.erase(it); // a notice whose time has passed leaves the plan
                } else {
                    ++it;
                }
            }
        }
        QStringList posted = postedTitles(expectedTitles.size());
        // Within a round the expected titles were gathered by event id, not by time of firing, so
        // both lists are sorted before they are compared.
        posted.sort();
        expectedTitles.sort();
        EXPECT_EQ(posted, expectedTitles) << "every alert that fell due shown once, none else";
        // Clears what is still pending, as the next seed goes on with the same sink and service.
        apply({});
        EXPECT_TRUE(pending().isEmpty());
    }
}

TEST_F(ReconcilerAgainstServiceTest, ANoticeReachesTheServiceAtItsTimeAndItsAnswerComesBack) {
    std::vector<NotificationDelegate::Interaction> interactions;
    int shown = 0;
    NotificationDelegate delegate(
        [&](const NotificationDelegate::Interaction& interaction) {
            interactions.push_back(interaction);
        },
        [&] { ++shown; });
    // The centre outlives this local delegate, so the test detaches it again before it ends.
    center->setDelegate(&delegate);

    const Date start = now();
    const PlannedAlert notice(QStringLiteral("E1"), AlertKind::notice, start + 300);
    ASSERT_TRUE(apply({notice}).has_value());
    // One second short of the due time; the next advance lands exactly on it.
    scheduler.advance(299);
    EXPECT_EQ(shown, 0);
    scheduler.advance(1);
    // Reported during the advance itself, whereas the service's record of the call has to be
    // awaited.
    EXPECT_EQ(shown, 1);
    QJsonArray calls;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        calls = service->notifyCalls();
        return calls.size() == 1;
    }));
    const QJsonObject call = calls.at(0).toObject();
    EXPECT_EQ(call[QStringLiteral("summary")].toString(), titleFor(notice));
    // Actions travel as a flat list of keys and labels in turn, so index 2 is the key of the
    // second action.
    EXPECT_EQ(call[QStringLiteral("actions")].toArray().at(2).toString(),
              QStringLiteral("orvel.action.join"));
    // The number under which the service knows the posted notification. The control commands need
    // it in place of the request's own identifier.
    const uint id = static_cast<uint>(call[QStringLiteral("id")].toInteger());

    service->control(QStringLiteral("notifications"), QStringLiteral("InvokeAction"),
                     {id, QStringLiteral("orvel.action.join")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return interactions.size() == 1; }));
    EXPECT_EQ(interactions.at(0),
              (NotificationDelegate::Interaction{notice.id, QStringLiteral("orvel.action.join")}));
    EXPECT_TRUE(pending().isEmpty());
    center->setDelegate(nullptr);
}

TEST_F(ReconcilerAgainstServiceTest, TheUsersDismissalComesBackAsTheDismissAction) {
    std::vector<NotificationDelegate::Interaction> interactions;
    NotificationDelegate delegate([&](const NotificationDelegate::Interaction& interaction) {
        interactions.push_back(interaction);
    });
    center->setDelegate(&delegate);
    const PlannedAlert notice(QStringLiteral("E2"), AlertKind::notice, now() + 5);
    ASSERT_TRUE(apply({notice}).has_value());
    scheduler.advance(5);
    QJsonArray calls;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        calls = service->notifyCalls();
        return calls.size() == 1;
    }));
    const uint id = static_cast<uint>(calls.at(0).toObject()[QStringLiteral("id")].toInteger());
    // In the desktop notification protocol, close reason 2 means that the user dismissed the
    // notification.
    service->control(QStringLiteral("notifications"), QStringLiteral("Close"), {id, 2u});
    ASSERT_TRUE(testsupport::waitUntil([&] { return interactions.size() == 1; }));
    EXPECT_EQ(interactions.at(0),
              (NotificationDelegate::Interaction{
                  notice.id, UserNotificationCenter::dismissActionIdentifier()}));
    center->setDelegate(nullptr);
}

// Before, the pass reported success, the delivery failed at the due time with only a warning,
// and the sink kept saying the service was fine: the notice was simply lost.
TEST_F(ReconcilerAgainstServiceTest, ANoticeDueWithoutTheServiceWaitsForItAndTheSinkSaysSo) {
    const PlannedAlert notice(QStringLiteral("E3"), AlertKind::notice, now() + 60);
    ASSERT_TRUE(apply({notice}).has_value());
    service->kill();
    // Waits until the name has left the bus; otherwise the alert could fall due while the service
    // still seemed present.
    ASSERT_TRUE(bus.waitForName(QString::fromLatin1(FreedesktopUserNotificationCenter::serviceName),
                                false));
    scheduler.advance(60);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink->hasLostNotificationService(); }));
    // The empty plan must not take back the notice that is waiting for the service: it is still
    // posted after the restart below.
    const Result whileLost = apply({});
    ASSERT_TRUE(whileLost.has_value());
    EXPECT_TRUE(whileLost->serviceLost) << "the pass tells its caller";

    // Assigned again so that the helpers question the new instance.
    service = &bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(service->isReady());
    EXPECT_EQ(postedTitles(1), QStringList{titleFor(notice)});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !sink->hasLostNotificationService(); }));
}

// A notice is withdrawn when its meeting starts and when the meeting leaves the plan; one whose
// meeting is still ahead stays.
TEST_F(ReconcilerAgainstServiceTest, ANoticeLeavesTheScreenWhenItsMeetingStartsOrGoes) {
    const Date start = now();
    const PlannedAlert starting(QStringLiteral("S"), AlertKind::notice, start + 60);
    const PlannedAlert removed(QStringLiteral("R"), AlertKind::notice, start + 60);
    const PlannedAlert staying(QStringLiteral("K"), AlertKind::notice, start + 60);
    // The three notices appear together at 60 seconds. "starting" ends at 360, where the test's
    // clock stops, and the other two would last until 900.
    const NotificationReconciler::NoticeLifetimes lifetimes{
        {starting.id, start + 360}, {removed.id, start + 900}, {staying.id, start + 900}};
    ASSERT_TRUE(apply({starting, removed, staying}, lifetimes).has_value());
    scheduler.advance(60);
    ASSERT_EQ(postedTitles(3).size(), 3);
    // The notices fall due at the same moment, so their ids are looked up by title and not by
    // their order in the record.
    QHash<QString, qint64> ids;
    for (const QJsonValue& call : service->notifyCalls()) {
        ids.insert(call.toObject()[QStringLiteral("summary")].toString(),
                   call.toObject()[QStringLiteral("id")].toInteger());
    }

    // The plan is empty because the notices have already fired; the lifetimes alone decide what
    // stays. "removed" is missing from them and is withdrawn.
    const Result afterRemoval = apply({}, {{starting.id, start + 360}, {staying.id, start + 900}});
    ASSERT_TRUE(afterRemoval.has_value());
    EXPECT_EQ(afterRemoval->withdrawn, 1);
    EXPECT_EQ(closeCalls(1), QList<qint64>{ids.value(titleFor(removed))});

    // From 60 to 360 seconds, exactly the end of "starting". No pass runs in between, so the
    // withdrawal comes from the expiry given when the notice was scheduled.
    scheduler.advance(300);
    // The record still holds the first closing, followed by the expiry. The id of "staying" is
    // absent, so that notice remains on screen.
    EXPECT_EQ(closeCalls(2),
              (QList<qint64>{ids.value(titleFor(removed)), ids.value(titleFor(starting))}));
    // Neither the pass nor the expiry posted anything again.
    EXPECT_EQ(postedTitles(3).size(), 3);
}
