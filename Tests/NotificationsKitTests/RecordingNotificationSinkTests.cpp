/*
 * Checks what the recording sink remembers: identifiers kept up to an optional limit, the last
 * delay asked for, and due times when a clock is supplied. The tests use the in-memory sink alone
 * and read its state straight after each call, so its answers have to arrive synchronously.
 */
#include "NotificationsKit/RecordingNotificationSink.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {
void schedule(RecordingNotificationSink& sink, const QString& identifier, TimeInterval after) {
    bool completed = false;
    sink.schedule(identifier, {}, {}, after, {}, {}, [&](auto outcome) {
        EXPECT_TRUE(outcome.has_value());
        completed = true;
    });
    // The completion captures a local by reference, so it has to run before this helper returns. A
    // call dropped at the limit must report success here too.
    EXPECT_TRUE(completed);
}
} // namespace

TEST(RecordingNotificationSink, DropsSilentlyBeyondItsLimitUntilRoomIsMade) {
    RecordingNotificationSink sink(2);
    schedule(sink, QStringLiteral("a"), 10);
    schedule(sink, QStringLiteral("b"), 20);
    schedule(sink, QStringLiteral("c"), 30);
    EXPECT_EQ(sink.scheduledIdentifiers(),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sink.lastInterval(), 30) << "the dropped call's delay is still recorded";

    sink.cancel({QStringLiteral("a")}, [] {});
    // With a limit of 2, cancelling "a" leaves one place, so the "c" that was dropped before is
    // now kept.
    schedule(sink, QStringLiteral("c"), 40);
    EXPECT_EQ(sink.scheduledIdentifiers(),
              (QSet<QString>{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(RecordingNotificationSink, WithoutALimitKeepsEverythingOnce) {
    RecordingNotificationSink sink;
    EXPECT_EQ(sink.lastInterval(), std::nullopt);
    for (int index = 0; index < 40; ++index) {
        schedule(sink, QString::number(index), index);
    }
    // Identifiers "0" to "39" are already held, so a second "3" must leave the count at 40.
    schedule(sink, QStringLiteral("3"), 99);
    EXPECT_EQ(sink.scheduledIdentifiers().size(), 40);
    // An empty list cancels nothing; it does not mean "cancel all".
    sink.cancel({}, [] {});
    EXPECT_EQ(sink.scheduledIdentifiers().size(), 40);
}

TEST(RecordingNotificationSink, WithAClockItKnowsWhenRequestsAreDue) {
    RecordingNotificationSink unclocked;
    schedule(unclocked, QStringLiteral("a"), 10);
    PendingNotifications pending;
    unclocked.pendingNotifications([&](PendingNotifications answer) { pending = answer; });
    EXPECT_EQ(pending.value(QStringLiteral("a")), std::nullopt);

    RecordingNotificationSink clocked(std::nullopt, [] { return Date(100); });
    // Due time is the clock's reading plus the delay: 100 + 10 = 110.
    schedule(clocked, QStringLiteral("a"), 10);
    clocked.pendingNotifications([&](PendingNotifications answer) { pending = answer; });
    EXPECT_EQ(pending.value(QStringLiteral("a")), Date(110));
}
