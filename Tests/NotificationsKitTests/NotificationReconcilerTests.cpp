/*
 * Exercises reconciler passes against sinks held in memory. A pass reads the pending requests,
 * cancels in one call those of the application that the plan no longer holds, schedules what is
 * missing one alert at a time, and reads again to count requests that were not kept. It answers
 * with the counts, or with the error that stopped it. The fixture's clock is a plain number the
 * tests set, and ScriptedSink can hold back its answers, which opens the moments between two steps
 * to tests of queued passes and of early destruction.
 */
#include "NotificationsKit/NotificationReconciler.h"
#include "NotificationsKit/RecordingNotificationSink.h"
#include "OrvelBase/ManualScheduler.h"

#include "ScriptedSink.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The alert's id comes out as "orvel.alert.notice." plus the event ID; the tests below write such
// ids by hand to match it.
PlannedAlert notice(const char* eventID, double fireDate) {
    return PlannedAlert(QString::fromUtf8(eventID), AlertKind::notice, Date(fireDate));
}

using Result = std::expected<NotificationReconciler::ApplyResult, UserNotificationError>;

// Holds the clock, the scheduler and the sink ahead of the reconciler built from them. Members are
// constructed in the order of declaration, so the reconciler has to stay last.
class NotificationReconcilerTest : public ::testing::Test {
protected:
    double clock = 10'000;
    // Counts only the readings made through now. The sink has a clock function of its own, so its
    // readings do not disturb the number.
    int clockReads = 0;
    std::function<Date()> now = [this] {
        ++clockReads;
        return Date(clock);
    };
    ManualScheduler scheduler;
    testsupport::ScriptedSink sink{[this] { return Date(clock); }};
    NotificationReconciler reconciler{sink, scheduler, now};

    static QString titleFor(const PlannedAlert& alert) {
        return QStringLiteral("T ") + alert.eventID;
    }
    static QString bodyFor(const PlannedAlert& alert) {
        return QStringLiteral("B ") + alert.eventID;
    }

    // Runs one pass and returns its answer, or nullopt if the completion was not called before
    // apply returned. Use it only with a sink that answers at once: the completion writes to a
    // local variable that is gone after the return.
    std::optional<Result> apply(NotificationReconciler& target, const QList<PlannedAlert>& plan) {
        std::optional<Result> result;
        target.apply(plan, titleFor, bodyFor, [&](Result outcome) { result = outcome; });
        return result;
    }
    std::optional<Result> apply(const QList<PlannedAlert>& plan) { return apply(reconciler, plan); }
    // Fields not given here, such as withdrawn and serviceLost, keep their defaults.
    static Result counts(int added, int removed, int dropped) {
        return NotificationReconciler::ApplyResult{added, removed, dropped};
    }
};

} // namespace

TEST_F(NotificationReconcilerTest, AnEmptyPlanWithNothingPendingDoesNothing) {
    EXPECT_EQ(apply({}), counts(0, 0, 0));
    EXPECT_TRUE(sink.cancels.empty());
    EXPECT_TRUE(sink.schedules.empty());
    // One read for the comparison and one for counting dropped requests; the second is made even
    // though nothing was written.
    EXPECT_EQ(sink.pendingReads, 2);
}

TEST_F(NotificationReconcilerTest, RemovesOnlyTheApplicationsUnplannedRequestsInOneCall) {
    sink.pending = {{QStringLiteral("orvel.alert.notice.b"), Date(20'000)},
                    {QStringLiteral("orvel.alert.notice.a"), Date(20'000)},
                    {QStringLiteral("x"), Date(20'000)}};
    EXPECT_EQ(apply({}), counts(0, 2, 0));
    ASSERT_EQ(sink.cancels.size(), 1u);
    // Sorted by identifier, although b was entered before a, so the call does not depend on the
    // order in which the sink lists its requests.
    EXPECT_EQ(sink.cancels.at(0), (QStringList{QStringLiteral("orvel.alert.notice.a"),
                                               QStringLiteral("orvel.alert.notice.b")}));
    EXPECT_TRUE(sink.pending.contains(QStringLiteral("x")));
}

TEST_F(NotificationReconcilerTest, SchedulesWhatIsMissingWithTextsCategoryAndThread) {
    const PlannedAlert n1 = notice("N1", 10'300);
    const PlannedAlert n2 = notice("N2", 10'600);
    // N1 is pending at exactly its planned time, so it needs neither a cancellation nor a new
    // request.
    sink.pending = {{n1.id, Date(10'300)}};
    EXPECT_EQ(apply({n1, n2}), counts(1, 0, 0));
    ASSERT_EQ(sink.schedules.size(), 1u);
    const auto& call = sink.schedules.at(0);
    EXPECT_EQ(call.identifier, n2.id);
    EXPECT_EQ(call.title, QStringLiteral("T N2"));
    EXPECT_EQ(call.body, QStringLiteral("B N2"));
    // The planned 10'600 less the clock's 10'000.
    EXPECT_EQ(call.after, 600);
    EXPECT_EQ(call.category, QStringLiteral("orvel.category.meeting"));
    // The thread is the bare event ID, not the request's prefixed identifier.
    EXPECT_EQ(call.thread, QStringLiteral("N2"));
}

TEST_F(NotificationReconcilerTest, DelaysAreMeasuredFromOneInstantAndNeverBelowHalfASecond) {
    // With the clock at 10'000 the plain differences are -10, 0.2 and 300; the first two are
    // raised to 0.5 and the third is kept.
    EXPECT_EQ(apply({notice("past", 9'990), notice("soon", 10'000.2), notice("later", 10'300)}),
              counts(3, 0, 0));
    ASSERT_EQ(sink.schedules.size(), 3u);
    EXPECT_EQ(sink.schedules.at(0).after, 0.5);
    EXPECT_EQ(sink.schedules.at(1).after, 0.5);
    EXPECT_EQ(sink.schedules.at(2).after, 300);
    // One reading serves the whole pass. With a reading per alert, time passing between them would
    // shift the delays against each other.
    EXPECT_EQ(clockReads, 1);
}

TEST_F(NotificationReconcilerTest, AnUnchangedPlanCostsTwoReadsAndNoWrites) {
    const QList<PlannedAlert> plan{notice("A", 10'300), notice("B", 10'900)};
    apply(plan);
    // Forgets the two calls of the first pass, so that whatever is recorded afterwards belongs to
    // the second.
    sink.schedules.clear();
    EXPECT_EQ(apply(plan), counts(0, 0, 0));
    EXPECT_TRUE(sink.schedules.empty());
    EXPECT_TRUE(sink.cancels.empty());
}

TEST_F(NotificationReconcilerTest, AMovedMeetingIsAnnouncedAtItsNewTime) {
    apply({notice("E", 13'600)});
    // Moving the clock by 60 shows that the new delay is taken from the second pass's own time:
    // 7'140, not the 7'200 left at the first.
    clock = 10'060;
    sink.schedules.clear();
    // The move counts on both sides: the old request is cancelled and a new one is scheduled under
    // the same identifier. The cancellation has to come first, or it would take the new request
    // with it.
    EXPECT_EQ(apply({notice("E", 17'200)}), counts(1, 1, 0));
    ASSERT_EQ(sink.cancels.size(), 1u);
    ASSERT_EQ(sink.schedules.size(), 1u);
    EXPECT_EQ(sink.schedules.at(0).after, 17'200 - 10'060);
    EXPECT_EQ(sink.pending.value(QStringLiteral("orvel.alert.notice.E")), Date(17'200));
}

TEST_F(NotificationReconcilerTest, WithASinkThatKnowsNoDueTimesAPendingAlertIsLeftAlone) {
    // This sink does not say when its requests are due, so the change from 10'600 to 11'200 cannot
    // be seen and the matching identifier alone decides.
    RecordingNotificationSink recording;
    NotificationReconciler plain(recording, scheduler, now);
    apply(plain, {notice("E", 10'600)});
    EXPECT_EQ(apply(plain, {notice("E", 11'200)}), counts(0, 0, 0));
    EXPECT_EQ(recording.lastInterval(), 600) << "the first delay stays";
}

TEST_F(NotificationReconcilerTest, RequestsTheCentreDoesNotKeepAreCounted) {
    // Keeps two requests. The three schedule calls succeed, but the read after them finds one
    // planned alert missing, which gives a dropped count of 1.
    RecordingNotificationSink keepsTwo(2);
    NotificationReconciler limited(keepsTwo, scheduler, now);
    EXPECT_EQ(apply(limited, {notice("A", 10'100), notice("B", 10'200), notice("C", 10'300)}),
              counts(3, 0, 1));
    EXPECT_EQ(keepsTwo.lastInterval(), 300);
}

TEST_F(NotificationReconcilerTest, AFailingScheduleEndsThePassWithTheError) {
    sink.pending = {{QStringLiteral("orvel.alert.notice.old"), Date(20'000)}};
    // The second schedule call fails: A is accepted, B is refused and C is never reached.
    sink.failingSchedule = 2;
    const auto result = apply({notice("A", 10'100), notice("B", 10'200), notice("C", 10'300)});
    // The optional tells whether the pass answered at all, the expected inside it whether the pass
    // succeeded.
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().code, UserNotificationError::Code::serviceConnectionInterrupted);
    EXPECT_EQ(sink.schedules.size(), 2u) << "the third alert is not tried";
    EXPECT_TRUE(sink.pending.contains(QStringLiteral("orvel.alert.notice.A")));
    EXPECT_FALSE(sink.pending.contains(QStringLiteral("orvel.alert.notice.old")))
        << "cancellations already made stay made";
    EXPECT_EQ(sink.pendingReads, 1) << "no second read after a failure";

    sink.failingSchedule.reset();
    // A survived the failed pass, so only B and C are added.
    EXPECT_EQ(apply({notice("A", 10'100), notice("B", 10'200), notice("C", 10'300)}),
              counts(2, 0, 0))
        << "the next pass starts from what is pending";
}

TEST_F(NotificationReconcilerTest, PassesRunOneAfterAnotherEvenWhenTheSinkAnswersLater) {
    // Answers now queue up in the sink, so the second pass is requested while the first still
    // waits for its opening read.
    sink.holdsCompletions = true;
    std::vector<Result> results;
    reconciler.apply({notice("A", 10'100), notice("B", 10'200)}, titleFor, bodyFor,
                     [&](Result result) { results.push_back(result); });
    reconciler.apply({notice("B", 10'200), notice("C", 10'300)}, titleFor, bodyFor,
                     [&](Result result) { results.push_back(result); });
    EXPECT_EQ(sink.pendingReads, 1) << "the second pass waits for the first";
    // This one call carries both passes to their end, so it must also deliver answers that are
    // queued only while it runs.
    sink.releaseHeld();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.at(0), counts(2, 0, 0));
    // Measured against what the first pass left, A and B: A is removed, C is added and B stays.
    // Had the pass compared with the state at the time of its request, it would have found nothing
    // pending and scheduled B again.
    EXPECT_EQ(results.at(1), counts(1, 1, 0));
    EXPECT_EQ(QSet<QString>(sink.pending.keyBegin(), sink.pending.keyEnd()),
              (QSet<QString>{QStringLiteral("orvel.alert.notice.B"),
                             QStringLiteral("orvel.alert.notice.C")}));
    EXPECT_EQ(sink.schedules.size(), 3u) << "B was scheduled once, not twice";
}

TEST_F(NotificationReconcilerTest, ANewPassStartedFromACompletionRunsAfterIt) {
    std::vector<int> order;
    reconciler.apply({notice("A", 10'100)}, titleFor, bodyFor, [&](Result) {
        order.push_back(1);
        // Requested while the first pass is still inside its completion, so it is queued and 3 is
        // recorded before 2. Its empty plan then removes the A that was just scheduled.
        reconciler.apply({}, titleFor, bodyFor, [&](Result) { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_TRUE(sink.pending.isEmpty());
}

TEST_F(NotificationReconcilerTest, CancelAllRemovesOnlyTheApplicationsRequests) {
    sink.pending = {{QStringLiteral("orvel.alert.notice.A"), Date(20'000)},
                    {QStringLiteral("orvel.alert.takeover.A"), Date(20'000)},
                    {QStringLiteral("x"), Date(20'000)}};
    bool done = false;
    // Takes both the notice and the takeover; x lacks the application's prefix and stays.
    reconciler.cancelAll([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(sink.pending.keys(), QStringList{QStringLiteral("x")});

    done = false;
    reconciler.cancelAll([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(sink.cancels.size(), 2u) << "the call is made also when nothing is left";
}

// The sink answers some time after each call; the reconciler goes at each point of each kind of
// pass. What the sink answers later neither reaches the caller nor makes another call.
TEST_F(NotificationReconcilerTest, AReconcilerDestroyedMidPassAnswersNothing) {
    using Operation = std::function<void(NotificationReconciler&, bool& answered)>;
    // Makes a completion that accepts whatever arguments it is given, so the same flag serves
    // apply, which passes a result, and the completions of cancelAll and withdrawAll. The flag is
    // held by reference and must outlive the calls.
    const auto onAnswer = [](bool& answered) {
        return [&answered](auto&&...) { answered = true; };
    };
    const struct {
        const char* name;
        Operation start;
    } operations[] = {
        {"apply",
         [&](NotificationReconciler& target, bool& answered) {
             target.apply({notice("A", 10'100)}, titleFor, bodyFor, onAnswer(answered));
         }},
        {"apply with lifetimes",
         [&](NotificationReconciler& target, bool& answered) {
             target.apply({notice("A", 10'100)}, titleFor, bodyFor,
                          {{QStringLiteral("orvel.alert.notice.A"), Date(10'700)}},
                          onAnswer(answered));
         }},
        {"cancelAll", [&](NotificationReconciler& target,
                          bool& answered) { target.cancelAll(onAnswer(answered)); }},
        {"withdrawAll", [&](NotificationReconciler& target,
                            bool& answered) { target.withdrawAll(onAnswer(answered)); }},
    };
    for (const auto& operation : operations) {
        // Lets 0 to 3 answers through before the reconciler is destroyed. An operation that
        // finishes with fewer is skipped for the remaining counts.
        for (int answeredBefore = 0; answeredBefore < 4; ++answeredBefore) {
            SCOPED_TRACE(testing::Message()
                         << operation.name << ", gone after " << answeredBefore << " answers");
            testsupport::ScriptedSink held{[this] { return Date(clock); }};
            // One stale pending request and one ended notice on screen give the operations
            // something to cancel or withdraw, and so more steps at which they can be cut off.
            held.pending = {{QStringLiteral("orvel.alert.notice.old"), Date(20'000)}};
            held.delivered = {QStringLiteral("orvel.alert.notice.ended")};
            held.holdsCompletions = true;
            auto shortLived = std::make_unique<NotificationReconciler>(held, scheduler, now);
            bool answered = false;
            operation.start(*shortLived, answered);
            for (int i = 0; i < answeredBefore && !held.held.empty(); ++i) {
                // Taken out of the queue before it runs, because the step it triggers may queue a
                // further answer and so change the container while its element is executing.
                auto next = std::move(held.held.front());
                held.held.erase(held.held.begin());
                next();
            }
            if (answered) {
                continue; // the pass was over before this point
            }
            shortLived.reset();
            // Taken after the destruction, so a sink call made from here on shows up as a
            // difference.
            const std::size_t calls = held.schedules.size() + held.cancels.size() +
                                      held.withdrawals.size() +
                                      static_cast<std::size_t>(held.pendingReads);
            // The answers still held now reach callbacks whose reconciler no longer exists; they
            // have to notice that before touching any of its state.
            held.releaseHeld();
            // Runs work left with the scheduler as well, so that a step put off to later would not
            // escape the check.
            scheduler.runPosted();
            EXPECT_FALSE(answered);
            EXPECT_EQ(held.schedules.size() + held.cancels.size() + held.withdrawals.size() +
                          static_cast<std::size_t>(held.pendingReads),
                      calls)
                << "the sink was called by a reconciler that is gone";
        }
    }
}

// With the notices' lifetimes the pass also keeps the screen current: new requests expire when
// their meeting starts, and the application's delivered notices whose meeting is no longer
// ahead are withdrawn; others' notifications are left alone.
TEST_F(NotificationReconcilerTest, WithLifetimesNoticesExpireAndEndedOnesAreWithdrawn) {
    sink.delivered = {QStringLiteral("orvel.alert.notice.gone"),
                      QStringLiteral("orvel.alert.notice.ahead"), QStringLiteral("foreign")};
    // Keyed by alert id, and free to name notices outside the plan: "ahead" is not planned, yet
    // its entry keeps it on screen, while "gone" has no entry and is withdrawn. "unbounded" is
    // planned without an entry.
    const NotificationReconciler::NoticeLifetimes lifetimes{
        {QStringLiteral("orvel.alert.notice.new"), Date(10'600)},
        {QStringLiteral("orvel.alert.notice.ahead"), Date(10'300)}};
    std::optional<Result> result;
    reconciler.apply({notice("new", 10'300), notice("unbounded", 10'400)}, titleFor, bodyFor,
                     lifetimes, [&](Result outcome) { result = outcome; });
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(result->value().withdrawn, 1);
    ASSERT_EQ(sink.schedules.size(), 2u);
    EXPECT_EQ(sink.schedules.at(0).expiresAt, Date(10'600));
    EXPECT_EQ(sink.schedules.at(1).expiresAt, std::nullopt) << "no lifetime, no expiry";
    ASSERT_EQ(sink.withdrawals.size(), 1u);
    EXPECT_EQ(sink.withdrawals.at(0), QStringList{QStringLiteral("orvel.alert.notice.gone")});

    // Without lifetimes nothing on screen is touched.
    EXPECT_EQ(apply({}), counts(0, 2, 0));
    // Still the one call from the first pass. The two requests just removed were pending, not yet
    // on screen.
    EXPECT_EQ(sink.withdrawals.size(), 1u);
}

TEST_F(NotificationReconcilerTest, WithdrawAllTakesOnlyTheApplicationsNotificationsOffTheScreen) {
    sink.delivered = {QStringLiteral("orvel.alert.notice.b"),
                      QStringLiteral("orvel.alert.notice.a"), QStringLiteral("foreign")};
    bool done = false;
    // Acts on notices already delivered, where cancelAll acts on pending requests.
    reconciler.withdrawAll([&] { done = true; });
    EXPECT_TRUE(done);
    ASSERT_EQ(sink.withdrawals.size(), 1u);
    EXPECT_EQ(sink.withdrawals.at(0), (QStringList{QStringLiteral("orvel.alert.notice.a"),
                                                   QStringLiteral("orvel.alert.notice.b")}));
    EXPECT_EQ(sink.delivered, QSet<QString>{QStringLiteral("foreign")});
}

TEST_F(NotificationReconcilerTest, APassReportsWhetherTheNotificationServiceIsLost) {
    for (const bool lost : {false, true}) {
        sink.lostService = lost;
        const auto result = apply({notice("a", 10'300)});
        // A lost service is not an error of the pass, which succeeds and reports the loss in its
        // result.
        ASSERT_TRUE(result.has_value() && result->has_value());
        EXPECT_EQ(result->value().serviceLost, lost);
    }
}
