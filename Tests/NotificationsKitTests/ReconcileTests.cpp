/*
 * Checks the comparison behind a reconciler pass on plain values, without a sink. One form of
 * reconcile takes the pending identifiers and compares by them alone; the other also takes their
 * due times and the current time, so an alert pending at the wrong time is both removed and added
 * again. In both forms a request without the application's prefix is not put up for removal.
 */
#include "NotificationsKit/NotificationReconciler.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The default date is for cases compared by identifier, where time plays no part.
PlannedAlert notice(const char* eventID, double fireDate = 1000) {
    return PlannedAlert(QString::fromUtf8(eventID), AlertKind::notice, Date(fireDate));
}

QSet<QString> ids(std::initializer_list<const char*> identifiers) {
    QSet<QString> result;
    for (const char* identifier : identifiers) {
        result.insert(QString::fromUtf8(identifier));
    }
    return result;
}

} // namespace

TEST(Reconcile, DifferenceByIdentifier) {
    const PlannedAlert n1 = notice("N1");
    const PlannedAlert n2 = notice("N2");
    const struct {
        const char* name;
        QList<PlannedAlert> plan;
        QSet<QString> pending;
        // Lists the alerts to schedule first and the identifiers to remove second.
        ReconciliationOutcome expected;
    } cases[] = {
        {"nothing to do", {}, {}, {}},
        {"foreign requests are never removed",
         {},
         ids({"orvel.alert.notice.A", "x"}),
         {{}, {QStringLiteral("orvel.alert.notice.A")}}},
        {"only the missing alert is added", {n1, n2}, ids({"orvel.alert.notice.N1"}), {{n2}, {}}},
        {"removals are sorted",
         {},
         ids({"orvel.alert.notice.b", "orvel.alert.notice.a"}),
         {{}, {QStringLiteral("orvel.alert.notice.a"), QStringLiteral("orvel.alert.notice.b")}}},
        {"an identifier twice in the plan is added twice", {n1, n1}, {}, {{n1, n1}, {}}},
        {"a foreign request with a planned identifier counts as pending",
         {n1},
         ids({"orvel.alert.notice.N1"}),
         {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(reconcile(testCase.plan, testCase.pending), testCase.expected) << testCase.name;
    }
}

TEST(Reconcile, RemovalsFollowCodePointsBeyondTheBasicPlane) {
    // U+FF5E sorts after U+1F600 in UTF-16 code units but before it by code point.
    const QString wide = QStringLiteral("orvel.alert.notice.\uFF5E");
    // In UTF-16 this character starts with the surrogate 0xD83D, which is below 0xFF5E, so plain
    // QString ordering would put it first and fail the check.
    const QString astral = QStringLiteral("orvel.alert.notice.") + QString::fromUcs4(U"\U0001F600");
    const ReconciliationOutcome outcome = reconcile({}, QSet<QString>{wide, astral});
    EXPECT_EQ(outcome.toRemove, (QStringList{wide, astral}));
}

TEST(ReconcileWithDueTimes, AMovedAlertIsReplacedAndAnUnmovedOneKept) {
    // Of the planned times below only 480 lies before this instant, which makes those rows the
    // overdue ones.
    const Date now(500);
    const struct {
        const char* name;
        // Without a value the sink cannot tell when the request is due, and the matching
        // identifier is enough to keep it.
        std::optional<Date> pendingAt;
        double plannedAt;
        bool replaced;
    } cases[] = {
        {"due as planned", Date(1000), 1000, false},
        {"within the tolerance", Date(1000.8), 1000, false},
        {"a meeting moved by an hour", Date(1000), 4600, true},
        {"a meeting moved earlier", Date(4600), 1000, true},
        {"due time unknown to the sink", std::nullopt, 4600, false},
        // Scheduled half a second late because its time had passed; still the same request.
        {"planned in the past, pending shortly", Date(500.5), 480, false},
        {"planned in the past, pending much later", Date(900), 480, true},
    };
    // The rows hold the tolerance from both sides: 0.8 seconds off is kept, 3600 seconds off is
    // replaced, whether the alert moved later or earlier.
    for (const auto& testCase : cases) {
        const PlannedAlert alert = notice("E", testCase.plannedAt);
        const ReconciliationOutcome outcome =
            reconcile({alert}, PendingNotifications{{alert.id, testCase.pendingAt}}, now);
        // A replacement names the alert in both lists; a kept alert appears in neither.
        const ReconciliationOutcome expected = testCase.replaced
                                                   ? ReconciliationOutcome{{alert}, {alert.id}}
                                                   : ReconciliationOutcome{};
        EXPECT_EQ(outcome, expected) << testCase.name;
    }
}

TEST(ReconcileWithDueTimes, AgreesWithTheIdentifierDifferenceOtherwise) {
    const PlannedAlert n1 = notice("N1");
    const PlannedAlert n2 = notice("N2");
    // N1 is due as planned, so N2 is the only addition. The old notice goes whatever its due time,
    // and x is foreign and stays.
    const PendingNotifications pending{{QStringLiteral("orvel.alert.notice.N1"), Date(1000)},
                                       {QStringLiteral("orvel.alert.notice.old"), Date(700)},
                                       {QStringLiteral("x"), std::nullopt}};
    EXPECT_EQ(reconcile({n1, n2}, pending, Date(0)),
              (ReconciliationOutcome{{n2}, {QStringLiteral("orvel.alert.notice.old")}}));
}
