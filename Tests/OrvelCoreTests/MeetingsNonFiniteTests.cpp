// Instants, durations and thresholds that are not numbers, infinite or huge must never crash,
// hang or invoke undefined behaviour; results stay well formed.

#include "MeetingFixtures.h"

#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/CountdownTicker.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelCore/MenuBarText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double huge = std::numeric_limits<double>::max();

struct Odd {
    const char* name;
    double value;
};
// Values picked for where they upset double arithmetic. NaN fails every ordered comparison, so a
// clamp written with < or > may let it through. 2^63 is the first double above the int64_t range,
// so casting it to that type is undefined. The denormal is above zero yet vanishes when added to
// an ordinary instant, and -0 equals 0 but can print with a minus sign.
constexpr Odd oddValues[] = {
    {"NaN", nan},
    {"+inf", inf},
    {"-inf", -inf},
    {"max", huge},
    {"-max", -huge},
    {"1e300", 1e300},
    {"-1e300", -1e300},
    {"2^63", 9223372036854775808.0},
    {"denormal", std::numeric_limits<double>::denorm_min()},
    {"-0", -0.0},
};

// front() needs a non-empty string, so the emptiness test must stay first. The leading digit rules
// out texts such as "nan" or "inf", and the search for a minus catches a sign in a later part, as
// in "1h -3m".
bool isWellFormedCompact(const QString& text) {
    return !text.isEmpty() && text.front().isDigit() && !text.contains(QLatin1Char('-'));
}

} // namespace

TEST(MeetingsNonFinite, SelectionFunctionsOnOddInstants) {
    const Date normal = at("2026-03-02T10:00:00");
    for (const auto& odd : oddValues) {
        SCOPED_TRACE(odd.name);
        const Date oddDate(odd.value);
        // The odd value goes into the start, the end and both, next to two ordinary 60 s meetings
        // with equal times, so that odd and normal instants meet in one list.
        QList<MeetingEvent> events = {
            meeting("odd-start", oddDate, normal + 3600, "a"),
            meeting("odd-end", normal, oddDate, "b"),
            meeting("odd-both", oddDate, oddDate, "c"),
            meeting("odd-both-copy", oddDate, oddDate, "C "),
            meeting("normal", normal + 60, normal + 120, "d"),
            meeting("normal-twin", normal + 60, normal + 120, "e"),
        };
        EventFilter filter = EventFilter::defaultValue();
        for (double minimum : {odd.value, 900.0}) {
            filter.minimumDuration = minimum;
            for (Date now : {normal, oddDate}) {
                const auto chosen =
                    selectNextMeeting(events, now, filter, QStringLiteral("normal-twin"));
                const auto upcoming = upcomingMeetings(events, now, filter, 100);
                const auto concurrent = concurrentMeetings(events, now, filter);
                EXPECT_LE(upcoming.size(), events.size());
                // Overlap takes two meetings, so a list holding just one would be malformed.
                EXPECT_TRUE(concurrent.isEmpty() || concurrent.size() >= 2);
                if (chosen) {
                    EXPECT_TRUE(now < chosen->end);
                }
                for (const auto& event : upcoming) {
                    EXPECT_TRUE(filter.admits(event));
                }
            }
        }
        // Huge limits and counts.
        EXPECT_LE(upcomingMeetings(events, normal, filter, std::numeric_limits<std::int64_t>::max())
                      .size(),
                  events.size());
        // The filter still holds the 900 s minimum from the loop's last pass. The lowest int64_t
        // limit must yield an empty list, not wrap round to a large count.
        EXPECT_TRUE(
            upcomingMeetings(events, normal, filter, std::numeric_limits<std::int64_t>::min())
                .isEmpty());
    }
}

TEST(MeetingsNonFinite, CountdownAndTickPolicy) {
    const Date normal = at("2026-03-02T10:00:00");
    for (const auto& odd : oddValues) {
        SCOPED_TRACE(odd.name);
        const Date oddDate(odd.value);
        const auto withOddStart = meeting("s", oddDate, normal + 3600);
        const auto withOddEnd = meeting("e", normal, oddDate);
        for (const auto& event : {withOddStart, withOddEnd}) {
            for (Date now : {normal - 60, oddDate}) {
                for (double threshold : {odd.value, 600.0}) {
                    const auto state = countdownState(event, now, threshold);
                    if (state.kind != CountdownState::Kind::idle) {
                        // NaN fails this check too, since NaN > 0 is false, while +infinity passes
                        // it.
                        EXPECT_GT(state.remaining, 0)
                            << "remaining is positive or the state is idle";
                    }
                }
            }
        }
        for (double threshold : {odd.value, 60.0}) {
            (void)tickGranularity(odd.value, threshold);
            (void)tickGranularity(30, threshold);
        }
        for (auto granularity : {TickGranularity::second, TickGranularity::minute}) {
            const auto boundary = nextBoundary(oddDate, granularity);
            // Having no boundary is allowed. Near 2^63 neighbouring doubles are over a thousand
            // apart, so adding 1 s or 60 s gives the same instant back, and such a boundary would
            // fail the strict check below.
            if (boundary) {
                EXPECT_TRUE(std::isfinite(boundary->secondsSinceReference));
                EXPECT_GT(*boundary, oddDate);
            }
        }
        // A loop pass always sleeps a positive, finite while: never a spin, never forever.
        for (Date now : {oddDate, normal}) {
            for (double remaining : {odd.value, 30.0, 0.0}) {
                const TimeInterval sleep = countdownSleep(now, remaining, odd.value);
                EXPECT_TRUE(std::isfinite(sleep) && sleep > 0 && sleep <= 60) << sleep;
                const TimeInterval tolerance = countdownTolerance(sleep);
                // A NaN tolerance fails both comparisons. With the longest sleep of 60 s the
                // tolerance may reach 6 s.
                EXPECT_TRUE(tolerance >= 0 && tolerance <= sleep / 10);
            }
        }
    }
}

TEST(MeetingsNonFinite, TickerOnABrokenClockStillTicksOncePerMinute) {
    for (const auto& odd : oddValues) {
        SCOPED_TRACE(odd.name);
        ManualScheduler scheduler;
        // This clock returns the same odd value however far the scheduler advances, so progress
        // has to come from the scheduler's delays.
        CountdownTicker ticker(scheduler, [&] { return Date(odd.value); });
        int ticks = 0;
        ticker.start([&] { return odd.value; }, odd.value, [&] { ++ticks; });
        scheduler.advance(600);
        // Sleeps of at most 60 s give at least 600 / 60 = 10 ticks. The upper bound is one tick a
        // second on average, which a spinning loop would exceed.
        EXPECT_GE(ticks, 10);
        EXPECT_LE(ticks, 600);
    }
}

TEST(MeetingsNonFinite, TextsStayWellFormed) {
    const QLocale english(QLocale::English);
    const auto event = meeting("m", at("2026-03-02T10:00:00"), at("2026-03-02T11:00:00"));
    for (const auto& odd : oddValues) {
        SCOPED_TRACE(odd.name);
        for (double threshold : {odd.value, 60.0, 0.0}) {
            EXPECT_TRUE(isWellFormedCompact(formatRemaining(odd.value, threshold, english)))
                << formatRemaining(odd.value, threshold, english).toStdString();
            EXPECT_TRUE(isWellFormedCompact(formatRemaining(42, threshold, english)));
        }
        StatusBarStyle style = StatusBarStyle::defaultValue();
        style.showsSecondsBelow = odd.value;
        // The states are built directly rather than through countdownState, so the text code also
        // gets remaining times that are NaN, negative or infinite.
        for (auto state : {CountdownState::upcoming(odd.value), CountdownState::imminent(odd.value),
                           CountdownState::inProgress(odd.value)}) {
            EXPECT_FALSE(statusBarPresentation(state, event, style, false).text.isEmpty());
            (void)meetingBanner(state, false, odd.value);
            (void)meetingBanner(state, true, 300);
        }
        const Date oddDate(odd.value);
        const Date normal = event.start;
        // With one instant at infinity the difference is infinite; with both at the same infinity
        // it is inf - inf, which is NaN.
        for (const auto& [start, now] : {std::pair{oddDate, normal}, std::pair{normal, oddDate},
                                         std::pair{oddDate, oddDate}}) {
            const QString elapsed = meetingElapsedText(start, now);
            EXPECT_TRUE(elapsed.contains(QLatin1Char(':')) && !elapsed.contains(QLatin1Char('-')))
                << elapsed.toStdString();
            EXPECT_GE(meetingOverrunMinutes(start, now), 0);
        }
    }
    // Extreme limits catch arithmetic on the limit itself: limit + 1 would overflow at the top,
    // limit - 1 at the bottom.
    EXPECT_EQ(truncate(QStringLiteral("abc"), std::numeric_limits<std::int64_t>::max()),
              QStringLiteral("abc"));
    EXPECT_EQ(truncate(QStringLiteral("abc"), std::numeric_limits<std::int64_t>::min()), QString());
}
