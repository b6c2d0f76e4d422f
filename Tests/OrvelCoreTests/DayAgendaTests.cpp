/*
 * Checks how one day's meetings become an agenda: a time axis, blocks with lanes and fractions on
 * that axis, busy and free totals, conflicts and the longest free stretch ahead. Most tests write
 * times as short texts that t() places around one fixed UTC day, build meetings with block() and
 * go through agendaAt, which fixes the day and leaves the current time and filter open. Tests
 * about clock changes and unusual instants call dayAgenda directly, because they need other
 * calendars or days. Many tests are tables of cases, where the case name is printed on failure.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/DayAgenda.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using testsupport::at;
using testsupport::atIn;
using testsupport::meeting;

namespace {

const Calendar utc(QTimeZone::utc());

// Times on Monday 2 March 2026 (UTC); "+1 01:00" is the next day.
Date t(const char* time) {
    // The prefix shifts by one day, and the rest must be HH:mm because seconds are appended: "+1
    // 01:00" becomes 01:00:00 on 2 March plus 86400 s. Adding seconds equals a calendar day here
    // since UTC has no clock changes.
    QByteArray text(time);
    int dayOffset = 0;
    if (text.startsWith("+1 ")) {
        dayOffset = 1;
        text = text.mid(3);
    } else if (text.startsWith("-1 ")) {
        dayOffset = -1;
        text = text.mid(3);
    }
    return at(("2026-03-02T" + text + ":00").constData()) + dayOffset * 86400.0;
}

// Without a title the id serves as one, so blocks at the same times stay separate meetings unless
// a test gives them matching titles.
MeetingEvent block(const char* id, const char* start, const char* end,
                   const char* title = nullptr) {
    return meeting(id, t(start), t(end), title != nullptr ? title : id);
}

// The 12:00 argument only selects the day; now is what progress and the free time ahead are
// measured from.
DayAgenda agendaAt(const QList<MeetingEvent>& events, const char* now,
                   const EventFilter& filter = EventFilter::defaultValue()) {
    return dayAgenda(events, t("12:00"), utc, t(now), filter);
}

// Follows the order of agenda.blocks, so a comparison checks the block order indirectly as well.
std::vector<std::int64_t> lanes(const DayAgenda& agenda) {
    std::vector<std::int64_t> result;
    for (const auto& item : agenda.blocks) {
        result.push_back(item.lane);
    }
    return result;
}

} // namespace

TEST(DayAgenda, EmptyDay) {
    const auto agenda = agendaAt({block("yesterday", "-1 10:00", "-1 11:00")}, "14:00");
    EXPECT_EQ(agenda.axisStart, t("09:00"));
    EXPECT_EQ(agenda.axisEnd, t("19:00"));
    EXPECT_TRUE(agenda.blocks.isEmpty());
    EXPECT_TRUE(agenda.conflicts.isEmpty());
    EXPECT_EQ(agenda.meetingCount, 0);
    EXPECT_EQ(agenda.laneCount(), 0);
    EXPECT_EQ(agenda.busySeconds, 0);
    // The default axis from 09:00 to 19:00 is ten hours, 36000 s.
    EXPECT_EQ(agenda.freeSeconds, 36000);
    EXPECT_EQ(agenda.freeRatio, 1);
    // A day without meetings reports no free block, although all ten hours are free.
    EXPECT_FALSE(agenda.longestFreeBlock);
    // 14:00 is five of the ten hours along the axis.
    EXPECT_DOUBLE_EQ(agenda.dayProgress, 0.5);
    EXPECT_EQ(agenda.nowFraction, agenda.dayProgress);
}

TEST(DayAgenda, AxisWidensToTheMeetings) {
    auto allDay = block("all", "00:00", "+1 00:00");
    allDay.isAllDay = true;
    EventFilter allowAllDay = EventFilter::defaultValue();
    allowAllDay.excludesAllDay = false;
    struct Case {
        const char* name;
        QList<MeetingEvent> events;
        EventFilter filter;
        Date axisStart;
        Date axisEnd;
    };
    const auto filter = EventFilter::defaultValue();
    // The axis covers at least 09:00 to 19:00 and grows outward to whole hours: a 07:30 start
    // gives 07:00, a 19:01 end gives 20:00. Seconds past the minute do not widen it, so 19:00:30
    // still ends at 19:00. Midnight is the limit, whether a meeting ends at 23:10 or at 01:00 the
    // next day. A filtered meeting has no influence.
    const std::vector<Case> cases = {
        {"early", {block("m", "07:30", "08:15")}, filter, t("07:00"), t("19:00")},
        {"at nine", {block("m", "09:00", "10:00")}, filter, t("09:00"), t("19:00")},
        {"ends at seven", {block("m", "18:00", "19:00")}, filter, t("09:00"), t("19:00")},
        {"seconds past seven",
         {meeting("m", t("18:00"), t("19:00") + 30)},
         filter,
         t("09:00"),
         t("19:00")},
        {"ends 19:01", {block("m", "18:00", "19:01")}, filter, t("09:00"), t("20:00")},
        {"ends 23:10", {block("m", "22:00", "23:10")}, filter, t("09:00"), t("+1 00:00")},
        {"past midnight",
         {block("a", "06:15", "07:00"), block("m", "23:00", "+1 01:00")},
         filter,
         t("06:00"),
         t("+1 00:00")},
        {"all-day admitted", {allDay}, allowAllDay, t("00:00"), t("+1 00:00")},
        {"all-day filtered", {allDay}, filter, t("09:00"), t("19:00")},
    };
    for (const auto& item : cases) {
        const auto agenda = agendaAt(item.events, "12:00", item.filter);
        EXPECT_EQ(agenda.axisStart, item.axisStart) << item.name;
        EXPECT_EQ(agenda.axisEnd, item.axisEnd) << item.name;
    }
    const auto allDayAgenda = agendaAt({allDay}, "12:00", allowAllDay);
    ASSERT_EQ(allDayAgenda.blocks.size(), 1);
    // The axis now spans the full day, so the all-day block covers it from 0 to 1.
    EXPECT_EQ(allDayAgenda.blocks[0].startFraction, 0);
    EXPECT_EQ(allDayAgenda.blocks[0].widthFraction, 1);
}

TEST(DayAgenda, OnlyMeetingsStartingOnTheDay) {
    const auto agenda = agendaAt(
        {block("from-yesterday", "-1 23:00", "01:00"), block("into-tomorrow", "23:00", "+1 01:00")},
        "12:00");
    ASSERT_EQ(agenda.blocks.size(), 1);
    EXPECT_EQ(agenda.blocks[0].id, QStringLiteral("into-tomorrow"));
    EXPECT_EQ(agenda.blocks[0].end, t("+1 01:00")); // the block keeps the meeting's own end
    EXPECT_EQ(agenda.axisEnd, t("+1 00:00"));
    // The axis runs 15 hours from 09:00 to midnight. The block starts at 14/15 and is drawn only
    // up to midnight, 1/15 wide; busy time likewise counts just that hour, 3600 s, and not the two
    // hours the meeting lasts.
    EXPECT_DOUBLE_EQ(agenda.blocks[0].startFraction + agenda.blocks[0].widthFraction, 1);
    EXPECT_EQ(agenda.busySeconds, 3600);
}

TEST(DayAgenda, LanesBusyTimeAndConflicts) {
    struct Case {
        const char* name;
        QList<MeetingEvent> events;
        std::vector<std::int64_t> lanes;
        // Seconds covered by at least one meeting; overlapping time counts once.
        double busy;
        // Number of groups sharing one start instant, not of overlapping pairs.
        qsizetype conflicts;
    };
    // A block takes the lowest lane that is free at its start, and a meeting ending exactly then
    // has already freed its lane. In "lane reuse", a holds lane 0 until 12:00, b leaves lane 1 at
    // 11:00 and c takes it at 11:30; the union 10:00 to 12:30 is 9000 s. Overlap with different
    // starts is no conflict, while three meetings at 10:00 make one conflict, not three. A meeting
    // that ends before it starts still counts and gets a lane, but adds no busy time.
    const std::vector<Case> cases = {
        {"touching", {block("a", "10:00", "11:00"), block("b", "11:00", "12:00")}, {0, 0}, 7200, 0},
        {"overlapping",
         {block("a", "10:00", "11:00"), block("b", "10:30", "11:30")},
         {0, 1},
         5400,
         0},
        {"same start",
         {block("a", "10:00", "11:00"), block("b", "10:00", "10:30")},
         {0, 1},
         3600,
         1},
        {"lane reuse",
         {block("a", "10:00", "12:00"), block("b", "10:30", "11:00"), block("c", "11:30", "12:30")},
         {0, 1, 1},
         9000,
         0},
        {"three and two",
         {block("a", "10:00", "11:00"), block("b", "10:00", "11:00"), block("c", "10:00", "11:00"),
          block("d", "14:00", "15:00"), block("e", "14:00", "14:30")},
         {0, 1, 2, 0, 1},
         7200,
         2},
        {"backwards",
         {block("a", "10:00", "11:00"), block("back", "15:00", "14:00")},
         {0, 0},
         3600,
         0},
    };
    for (const auto& item : cases) {
        const auto agenda = agendaAt(item.events, "08:00");
        EXPECT_EQ(lanes(agenda), item.lanes) << item.name;
        EXPECT_EQ(agenda.busySeconds, item.busy) << item.name;
        // The fixed 36000 holds because no case reaches outside the default axis; a wider axis
        // would have more free time.
        EXPECT_EQ(agenda.freeSeconds, 36000 - item.busy) << item.name;
        EXPECT_EQ(agenda.conflicts.size(), item.conflicts) << item.name;
        EXPECT_EQ(agenda.meetingCount, item.events.size()) << item.name;
    }
    // The input is out of time order on purpose. Conflicts come out by start time, while b and a,
    // which have equal times, keep their input order.
    const auto agenda =
        agendaAt({block("d", "14:00", "15:00", "D"), block("b", "10:00", "11:00", "B"),
                  block("a", "10:00", "11:00", "A"), block("e", "14:00", "14:30", "E")},
                 "08:00");
    ASSERT_EQ(agenda.conflicts.size(), 2);
    EXPECT_EQ(agenda.conflicts[0].start, t("10:00"));
    EXPECT_EQ(agenda.conflicts[0].eventIDs,
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(agenda.conflicts[0].titles, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(agenda.conflicts[1].eventIDs,
              (QStringList{QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_EQ(agenda.laneCount(), 2);
    // The first block starts one hour after 09:00 and lasts one hour, each a tenth of the ten-hour
    // axis.
    EXPECT_DOUBLE_EQ(agenda.blocks[0].startFraction, 0.1);
    EXPECT_DOUBLE_EQ(agenda.blocks[0].widthFraction, 0.1);
}

TEST(DayAgenda, SameMeetingFromTwoCalendarsIsOneBlock) {
    // The titles differ only in letter case and a trailing space, and the times are equal, so both
    // entries count as one meeting. The id a-1 is kept although b-2 is listed first. Merging must
    // come before lanes and conflicts are worked out, or the copies would clash with each other.
    const auto agenda = agendaAt({block("b-2", "10:00", "11:00", "Haftalık Plan "),
                                  block("a-1", "10:00", "11:00", "haftalık plan")},
                                 "08:00");
    ASSERT_EQ(agenda.blocks.size(), 1);
    EXPECT_EQ(agenda.blocks[0].id, QStringLiteral("a-1"));
    EXPECT_TRUE(agenda.conflicts.isEmpty());
    EXPECT_EQ(agenda.laneCount(), 1);
}

TEST(DayAgenda, ProgressAndNowOnTheAxis) {
    const QList<MeetingEvent> events = {block("m", "10:00", "11:00")};
    struct Case {
        const char* now;
        double progress;
        std::optional<double> nowFraction;
    };
    // Progress is clamped to 0 and 1 outside the axis, whereas nowFraction has no value there.
    // Both ends of the axis still count as inside, so 09:00 gives 0 and 19:00 gives 1.
    const Case cases[] = {
        {"08:00", 0, std::nullopt}, {"09:00", 0, 0.0},          {"14:00", 0.5, 0.5},
        {"19:00", 1, 1.0},          {"20:00", 1, std::nullopt},
    };
    for (const auto& item : cases) {
        const auto agenda = agendaAt(events, item.now);
        EXPECT_DOUBLE_EQ(agenda.dayProgress, item.progress) << item.now;
        EXPECT_EQ(agenda.nowFraction, item.nowFraction) << item.now;
    }
    // At 20:00 the axis is over, so no free time lies ahead.
    EXPECT_FALSE(agendaAt(events, "20:00").longestFreeBlock);
    // Before the axis, free time counts from the axis start.
    EXPECT_EQ(agendaAt(events, "08:00").longestFreeBlock,
              (DayAgenda::FreeBlock{t("11:00"), t("13:00")}));
}

TEST(DayAgenda, LongestFreeBlockAhead) {
    using Free = DayAgenda::FreeBlock;
    struct Case {
        const char* name;
        QList<MeetingEvent> events;
        const char* now;
        std::optional<Free> expected;
    };
    // Only time from now on counts, a gap needs at least 900 s, and the result is cut to 7200 s.
    // At 13:30 the candidates are the half hour before 14:00 and the four hours from 15:00, so the
    // answer is 15:00 to 17:00. In the tie, 10:00 to 10:30 and 18:30 to 19:00 both last 30 minutes
    // and the earlier is taken. During a running meeting the search begins at that meeting's end.
    const std::vector<Case> cases = {
        {"cut to two hours", {block("m", "14:00", "15:00")}, "13:30", Free{t("15:00"), t("17:00")}},
        {"899 seconds is too short",
         {meeting("a", t("09:00"), t("12:00")), meeting("b", t("12:00") + 899, t("19:00"))},
         "08:00",
         std::nullopt},
        {"900 seconds counts",
         {meeting("a", t("09:00"), t("12:00")), meeting("b", t("12:00") + 900, t("19:00"))},
         "08:00",
         Free{t("12:00"), t("12:15")}},
        {"equal lengths: the earlier",
         {block("a", "09:00", "10:00"), block("b", "10:30", "18:30")},
         "08:00",
         Free{t("10:00"), t("10:30")}},
        {"inside a running meeting",
         {block("a", "09:00", "12:00"), block("b", "12:30", "19:00")},
         "10:00",
         Free{t("12:00"), t("12:30")}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(agendaAt(item.events, item.now).longestFreeBlock, item.expected) << item.name;
    }
    EXPECT_EQ(Free(t("10:00"), t("10:30")).duration(), 1800);
}

TEST(DayAgenda, FilterDecidesWhichMeetingsCount) {
    EventFilter filter = EventFilter::defaultValue();
    // The minimum is inclusive: 11:00 to 11:15 is exactly 900 s and stays, while the 899 s
    // meetings drop out. short-twin shares its start with exact, so the empty conflict list shows
    // that filtering happens before conflicts are grouped.
    filter.minimumDuration = 900;
    const auto agenda =
        agendaAt({meeting("short", t("10:00"), t("10:15") - 1), block("exact", "11:00", "11:15"),
                  meeting("short-twin", t("11:00"), t("11:15") - 1)},
                 "08:00", filter);
    ASSERT_EQ(agenda.blocks.size(), 1);
    EXPECT_EQ(agenda.blocks[0].id, QStringLiteral("exact"));
    EXPECT_TRUE(agenda.conflicts.isEmpty());
    EXPECT_EQ(agenda.busySeconds, 900);
}

TEST(DayAgenda, AxisOnDaylightSavingDays) {
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    const Calendar newYork(QTimeZone("America/New_York"));
    struct Case {
        const char* name;
        // A reference, so the calendars above must outlive the table.
        const Calendar& calendar;
        const char* zone;
        const char* start;
        const char* end;
        const char* axisStart;
        const char* axisEnd;
    };
    // Expected axis bounds are given in UTC, which pins down the offset used. In Berlin 19:00 is
    // 17:00Z on the spring day but 18:00Z on the autumn day. In New York the spring axis opens at
    // 09:00 local, 13:00Z, and stops at midnight, 04:00Z; the autumn one starts at 01:00 before
    // the change, 05:00Z, and ends at 21:00 after it, 02:00Z.
    const Case cases[] = {
        // Spring: 02:00 does not exist, the axis starts at the next existing time.
        {"berlin spring, 03:30", berlin, "Europe/Berlin", "2026-03-29T03:30:00",
         "2026-03-29T04:00:00", "2026-03-29T01:00:00Z", "2026-03-29T17:00:00Z"},
        {"berlin spring, 01:30", berlin, "Europe/Berlin", "2026-03-29T01:30:00",
         "2026-03-29T04:00:00", "2026-03-29T00:00:00Z", "2026-03-29T17:00:00Z"},
        // Autumn: the second 02:30 rounds down to the first 02:00.
        {"berlin autumn, second 02:30", berlin, "Europe/Berlin", "2026-10-25T02:30:00+01:00",
         "2026-10-25T03:00:00+01:00", "2026-10-25T00:00:00Z", "2026-10-25T18:00:00Z"},
        {"new york spring, late", newYork, "America/New_York", "2026-03-08T22:00:00",
         "2026-03-09T01:00:00", "2026-03-08T13:00:00Z", "2026-03-09T04:00:00Z"},
        {"new york autumn, 01:15", newYork, "America/New_York", "2026-11-01T01:15:00",
         "2026-11-01T20:30:00", "2026-11-01T05:00:00Z", "2026-11-02T02:00:00Z"},
    };
    for (const auto& item : cases) {
        // A plus sign marks a text with its own offset, needed for the second 02:30 because local
        // time alone cannot tell it from the first. The other texts are read as local time in the
        // case's zone.
        const Date start =
            QByteArray(item.start).contains('+') ? at(item.start) : atIn(item.zone, item.start);
        const Date end =
            QByteArray(item.end).contains('+') ? at(item.end) : atIn(item.zone, item.end);
        // The meeting's start also serves as the day and as the current time.
        const auto agenda = dayAgenda({meeting("m", start, end)}, start, item.calendar, start,
                                      EventFilter::defaultValue());
        EXPECT_EQ(agenda.axisStart, at(item.axisStart)) << item.name;
        EXPECT_EQ(agenda.axisEnd, at(item.axisEnd)) << item.name;
        EXPECT_EQ(agenda.meetingCount, 1) << item.name;
    }
    // The 23-hour spring day holds the meeting that ends at its real end, not 24 hours on.
    const auto spring =
        dayAgenda({meeting("m", atIn("America/New_York", "2026-03-08T23:30:00"),
                           atIn("America/New_York", "2026-03-09T00:30:00"))},
                  atIn("America/New_York", "2026-03-08T12:00:00"), newYork,
                  atIn("America/New_York", "2026-03-08T12:00:00"), EventFilter::defaultValue());
    EXPECT_EQ(spring.axisEnd, at("2026-03-09T04:00:00Z"));
    // Only 23:30 to midnight counts. The day begins at 05:00Z, so adding 24 hours would end it at
    // 01:00 local time and count the whole hour, 3600 s.
    EXPECT_EQ(spring.busySeconds, 1800);
}

TEST(DayAgenda, OddInstantsNeverBreakTheAgenda) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Each of the first four meetings has one NaN or infinite bound; the ordinary one gives the
    // calculation something real to work on.
    const QList<MeetingEvent> events = {
        meeting("nan-end", t("10:00"), Date(nan)),   meeting("inf-end", t("11:00"), Date(inf)),
        meeting("nan-start", Date(nan), t("12:00")), meeting("neg-inf-end", t("13:00"), Date(-inf)),
        block("normal", "14:00", "15:00"),
    };
    for (double value : {nan, inf, -inf, 1e300, -1e300}) {
        // Puts the value in turn into the current time, the day, and both.
        for (const auto& [day, now] :
             {std::pair{t("12:00"), Date(value)}, std::pair{Date(value), t("12:00")},
              std::pair{Date(value), Date(value)}}) {
            const auto agenda = dayAgenda(events, day, utc, now, EventFilter::defaultValue());
            // Comparisons with NaN are false, so this form also fails when the progress itself is
            // NaN.
            EXPECT_TRUE(agenda.dayProgress >= 0 && agenda.dayProgress <= 1) << value;
            EXPECT_TRUE(agenda.freeRatio >= 0 && agenda.freeRatio <= 1) << value;
            EXPECT_GE(agenda.busySeconds, 0) << value;
            for (const auto& item : agenda.blocks) {
                EXPECT_TRUE(item.startFraction >= 0 && item.startFraction <= 1);
                EXPECT_TRUE(item.widthFraction >= 0 && item.widthFraction <= 1);
            }
            if (agenda.longestFreeBlock) {
                // The same limits as for ordinary days: no block under 900 s and none over two
                // hours.
                EXPECT_GE(agenda.longestFreeBlock->duration(), 900);
                EXPECT_LE(agenda.longestFreeBlock->duration(), 7200);
            }
        }
    }
    const auto agenda = dayAgenda(events, t("12:00"), utc, t("08:00"), EventFilter::defaultValue());
    EXPECT_EQ(agenda.meetingCount, 4); // the meeting without a start instant is on no day
    // The ordinary meeting ends at 15:00, so an axis reaching midnight comes from an unusual end,
    // such as the infinite one, being held to the day.
    EXPECT_EQ(agenda.axisEnd, t("+1 00:00"));
}
