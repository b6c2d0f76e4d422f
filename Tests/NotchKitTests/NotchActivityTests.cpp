/*
 * Checks how a NotchActivityCenter keeps, ranks and expires activities, then how one activity is
 * summarised, compared and hashed. The centre tests share a fixture in which a ManualScheduler
 * drives both the expiry timer and the wall clock, so one advance() ages the activities and fires
 * whatever has come due. Activities go in through publish() and are read back as an ordered list
 * of ids or as the winner. The age limit at work is 600 seconds, and the tests step just up to it
 * and just past it.
 */
#include "NotchKit/NotchActivity.h"

#include "OrvelBase/ManualScheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {

// The id also serves as the title. Both pass through fromLatin1, so a title outside Latin-1, such
// as "Şarj", has to be assigned afterwards. The initializer takes progress before detail, the
// reverse of the parameters.
NotchActivity activity(const char* id, double startedAt, std::optional<QString> detail = {},
                       std::optional<double> progress = {}) {
    return {QString::fromLatin1(id), QStringLiteral("arrow.down.circle"),
            QString::fromLatin1(id), progress,
            std::move(detail),       Date(startedAt)};
}

// Keeps the list's order, so comparing the result checks positions as well as membership.
QStringList ids(const QList<NotchActivity>& activities) {
    QStringList result;
    for (const NotchActivity& entry : activities) {
        result.append(entry.id);
    }
    return result;
}

// A centre whose wall clock moves with the scheduler's virtual time, from `start`.
class NotchActivityCenterTest : public ::testing::Test {
protected:
    static constexpr double start = 800'000'000;

    [[nodiscard]] Date now() const { return Date(start + scheduler.monotonicNow()); }

    // Declared before the centre, so it is destroyed after it: the centre's clock reads it, and
    // the centre cancels its pending expiry there.
    ManualScheduler scheduler;
    NotchActivityCenter center{scheduler, [this] { return now(); }};
};

TEST_F(NotchActivityCenterTest, RepublishingReplacesInPlaceAndEveryCallNotifies) {
    QSignalSpy changes(&center, &NotchActivityCenter::activitiesChanged);
    center.publish(activity("a", start, QStringLiteral("10%")));
    center.publish(activity("b", start + 1));
    center.publish(activity("a", start + 2, QStringLiteral("60%"), 0.6));
    // "a" keeps its first place although its new start is later than b's.
    EXPECT_EQ(ids(center.activities()), (QStringList{"a", "b"}));
    EXPECT_EQ(center.activities().first(), activity("a", start + 2, QStringLiteral("60%"), 0.6));
    center.withdraw(QStringLiteral("missing"));
    EXPECT_EQ(ids(center.activities()), (QStringList{"a", "b"}));
    // Three publishes and the withdrawal of an unknown id, which notifies though the list stays
    // the same.
    EXPECT_EQ(changes.count(), 4);
    center.withdraw(QStringLiteral("a"));
    EXPECT_EQ(ids(center.activities()), QStringList{"b"});
}

TEST_F(NotchActivityCenterTest, TheLatestStartWinsAndTiesGoToTheFirstPublished) {
    EXPECT_FALSE(center.winner().has_value());
    center.publish(activity("a", start));
    center.publish(activity("b", start));
    EXPECT_EQ(center.winner()->id, QStringLiteral("a"));
    // Breaks the tie by start time, so that b's win at start + 6 owes nothing to publishing order.
    center.publish(activity("a", start + 5));
    EXPECT_EQ(center.winner()->id, QStringLiteral("a"));
    center.publish(activity("b", start + 6));
    EXPECT_EQ(center.winner()->id, QStringLiteral("b"));
}

TEST_F(NotchActivityCenterTest, ExpireRemovesOnlyWhatIsStrictlyOlderThanTheAge) {
    // The ages at this moment are 600, 601 and -1000 seconds; only 601 exceeds the limit. The
    // scheduler never advances here, so the explicit call alone removes anything.
    const Date at(start + 1000);
    center.publish(activity("exactly", start + 400));
    center.publish(activity("older", start + 399));
    center.publish(activity("future", start + 2000));
    center.expire(600, at);
    EXPECT_EQ(ids(center.activities()), (QStringList{"exactly", "future"}));
}

TEST_F(NotchActivityCenterTest, AnActivityNobodyWithdrawsIsGoneAfterItsAgeLimit) {
    // The charger's activity: published once, never withdrawn.
    center.publish(activity("power.state", start, QStringLiteral("%80")));
    scheduler.advance(600);
    EXPECT_EQ(ids(center.activities()), QStringList{"power.state"}) << "exactly as old stays";
    // Attached after the publish, so it counts the expiry's notification alone.
    QSignalSpy changes(&center, &NotchActivityCenter::activitiesChanged);
    scheduler.advance(0.01);
    EXPECT_TRUE(center.activities().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(center.isExpiryScheduled());
}

TEST_F(NotchActivityCenterTest, ExpiryFollowsTheEarliestStartAndRepublishing) {
    center.publish(activity("a", start));
    scheduler.advance(100);
    center.publish(activity("b", now().secondsSinceReference));
    scheduler.advance(400);
    // Without the refresh "a" would be 700.01 seconds old at the next check and leave together
    // with b; with it, its age there is 200.01.
    center.publish(activity("a", now().secondsSinceReference)); // refreshed at 500
    scheduler.advance(200.01);                                  // 700: b is 600.01 old
    EXPECT_EQ(ids(center.activities()), QStringList{"a"});
    scheduler.advance(400); // 1100: a is 600.01 old
    EXPECT_TRUE(center.activities().isEmpty());
}

TEST_F(NotchActivityCenterTest, WithdrawingTheLastActivityCancelsTheExpiry) {
    center.publish(activity("download.a", start));
    EXPECT_TRUE(center.isExpiryScheduled());
    center.withdraw(QStringLiteral("download.a"));
    EXPECT_FALSE(center.isExpiryScheduled());
}

TEST_F(NotchActivityCenterTest, AStartThatIsNotANumberSchedulesNoEndlessExpiry) {
    // Comparisons with NaN are false, so this entry never counts as older than the limit, and a
    // timer set for it would have nothing to remove.
    center.publish(activity("odd", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(center.isExpiryScheduled());
    center.publish(activity("normal", start));
    scheduler.advance(700);
    // "normal" is 700 seconds old and gone; the entry left is the one with no usable start, and it
    // must not keep a timer alive.
    EXPECT_EQ(center.activities().size(), 1);
    EXPECT_FALSE(center.isExpiryScheduled());
}

TEST_F(NotchActivityCenterTest, DestroyingTheCentreCancelsItsExpiry) {
    // Held by pointer so that it can be destroyed while the scheduler lives on and passes the
    // 600-second limit.
    auto owned = std::make_unique<NotchActivityCenter>(scheduler, [this] { return now(); });
    owned->publish(activity("a", start));
    owned.reset();
    scheduler.advance(1000); // must not touch the destroyed centre
    SUCCEED();
}

TEST(NotchActivitySummary, JoinsANonEmptyDetail) {
    struct Case {
        std::optional<QString> detail;
        QString summary;
    };
    // An absent detail and a present but empty one both give the bare title, with no trailing
    // separator.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Şarj")},
        {QString(), QStringLiteral("Şarj")},
        {QStringLiteral("%80"), QStringLiteral("Şarj \u00B7 %80")},
    };
    for (const Case& test : cases) {
        NotchActivity entry = activity("power.state", 0, test.detail);
        entry.title = QStringLiteral("Şarj");
        EXPECT_EQ(activitySummary(entry), test.summary);
    }
}

TEST(NotchActivityValue, AnAbsentOptionalDiffersFromAnyValue) {
    // Equality is stricter than the summary: a present empty detail, or a progress of 0.0, is not
    // the same as none.
    EXPECT_NE(activity("a", 0), activity("a", 0, QString()));
    EXPECT_NE(activity("a", 0), activity("a", 0, {}, 0.0));
    EXPECT_EQ(activity("a", 0, {}, 0.5), activity("a", 0, {}, 0.5));
    EXPECT_EQ(qHash(activity("a", 0, QStringLiteral("x"))),
              qHash(activity("a", 0, QStringLiteral("x"))));
}

} // namespace
