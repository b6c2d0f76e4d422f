// Timer-driven change signals on virtual time.

#include "CalendarProviders/PollingChangeSignals.h"
#include "OrvelBase/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel;

namespace {

// Checks when change signals are sent and who receives them, on a clock that moves only when a
// test advances it. Opening a stream returns a handle, and the stream lasts as long as that
// handle. While a handle is held one timer is pending, shared by the open streams; its passes and
// explicit notifications reach the same callbacks. Notifications and closed handles are followed
// by running the posted work before the result is examined.
constexpr TimeInterval interval = 60;

class PollingChangeSignalsTest : public ::testing::Test {
protected:
    // The clock starts at 1000, so a timer begun at once is due at 1060.
    ManualScheduler scheduler{1000};
    // Optional so that a test can destroy the source early. It is declared after the scheduler it
    // uses and is therefore destroyed before it.
    std::optional<PollingChangeSignals> source{std::in_place, scheduler, interval};
};

TEST_F(PollingChangeSignalsTest, NoStreamNoTimer) {
    EXPECT_FALSE(source->isPolling());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // A notification with nobody listening must not start the timer either.
    source->notifyChanged();
    scheduler.advance(interval * 5);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PollingChangeSignalsTest, EveryOpenStreamGetsOneSignalPerPassAndPerNotification) {
    int first = 0;
    int second = 0;
    // The handles need names: a discarded return value would be destroyed at once and end its
    // stream.
    const ChangeStream a = source->open([&] { ++first; });
    const ChangeStream b = source->open([&] { ++second; });
    scheduler.runPosted();
    EXPECT_EQ(first + second, 0) << "opening sends nothing";
    ASSERT_EQ(scheduler.pendingCount(), 1u) << "one timer for both";
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 1000 + interval);
    EXPECT_EQ(scheduler.pendingTasks().front().tolerance, interval / 10);

    scheduler.advance(interval);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The pass arms exactly one successor, now due at 1120.
    ASSERT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(scheduler.pendingTasks().front().deadline, 1000 + 2 * interval)
        << "counted from the end of the previous signal";

    source->notifyChanged();
    scheduler.runPosted();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);

    // Three more passes, at 1120, 1180 and 1240, bring each count from 2 to 5.
    scheduler.advance(interval * 3);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 5);
}

TEST_F(PollingChangeSignalsTest, TheTimerRunsWhileAnyStreamIsOpen) {
    int first = 0;
    int second = 0;
    std::optional<ChangeStream> a = source->open([&] { ++first; });
    std::optional<ChangeStream> b = source->open([&] { ++second; });
    scheduler.advance(interval / 2);

    a.reset();
    scheduler.runPosted();
    EXPECT_TRUE(source->isPolling());
    EXPECT_EQ(source->openStreamCount(), 1u);
    // The second half completes the interval begun when the streams opened, so closing one stream
    // has not restarted the timer for the other.
    scheduler.advance(interval / 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    b.reset();
    scheduler.runPosted();
    EXPECT_FALSE(source->isPolling());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A new stream starts a new timer: its first signal comes one whole interval later.
    scheduler.advance(interval / 4);
    int third = 0;
    const ChangeStream c = source->open([&] { ++third; });
    // The clock stands at 1075 when this stream opens, so its signal is due at 1135. The old
    // rhythm would have fired at 1120, within this step.
    scheduler.advance(interval - 1);
    EXPECT_EQ(third, 0);
    scheduler.advance(1);
    EXPECT_EQ(third, 1);
}

TEST_F(PollingChangeSignalsTest, ASignalOnItsWayToAnEndedStreamGoesNowhere) {
    int received = 0;
    std::optional<ChangeStream> stream = source->open([&] { ++received; });
    source->notifyChanged();
    // The order matters: the stream is still open when the notification is made and ends before
    // the posted work runs.
    stream.reset();
    scheduler.runPosted();
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(source->isPolling());
}

TEST_F(PollingChangeSignalsTest, DestroyingTheSourceStopsTheTimerAndLeavesStreamsSilent) {
    int received = 0;
    std::optional<ChangeStream> stream = source->open([&] { ++received; });
    source.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(interval * 2);
    EXPECT_EQ(received, 0);
    // The handle outlives its source and still reports itself open; closing it afterwards must
    // work without the source.
    EXPECT_TRUE(stream->isOpen());
    stream.reset();
    scheduler.runPosted();
}

} // namespace
