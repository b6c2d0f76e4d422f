/*
 * Lays out one calendar day's meetings on a time axis and derives the day's figures from that
 * layout. dayAgenda first collects the admitted meetings sorted by start, then fits the axis
 * around them, and only then places blocks, since their fractions depend on the axis length. The
 * cut intervals from the placement give the busy time, while conflicts and the free block are read
 * from the sorted list. Most helpers rely on that order by start. The comparisons and hashes at
 * the end cover the same fields and must change together.
 */
#include "OrvelCore/DayAgenda.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Internal/EventIdentity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {

namespace {

// Seconds: a gap under 15 minutes is not offered, one of exactly 15 minutes is.
constexpr TimeInterval minimumFreeBlock = 900;
// Seconds: two hours. It is applied after the longest gap has been chosen, so it does not affect
// which gap wins.
constexpr TimeInterval longestFreeBlockCap = 7200;

double clamped(double value) {
    if (!(value > 0)) {
        return 0; // also NaN
    }
    return value > 1 ? 1 : value;
}

Date earlier(Date lhs, Date rhs) {
    return rhs < lhs ? rhs : lhs;
}

// The four-iterator form of std::equal also compares the lengths, so a list is not equal to its
// own prefix.
bool textListsEqual(const QStringList& lhs, const QStringList& rhs) {
    return std::equal(lhs.cbegin(), lhs.cend(), rhs.cbegin(), rhs.cend(), text::canonicallyEqual);
}

// The size goes in first so that two lists hashed one after the other, as for a conflict, keep
// their boundary: [a, b] with [c] feeds other input than [a] with [b, c].
std::size_t textListHash(std::size_t seed, const QStringList& list) {
    seed = hashing::plain(seed, static_cast<qint64>(list.size()));
    for (const auto& item : list) {
        seed = hashing::text(seed, item);
    }
    return seed;
}

struct Axis {
    Date start;
    Date end;
};

// Starts from 9:00 to 19:00 and only widens. Meetings from 7:40 to 20:10 give an axis from 7:00 to
// 21:00. `meetings` must be sorted by start, because the front one is taken as the earliest.
Axis axisFor(const std::vector<const MeetingEvent*>& meetings, Date dayStart, Date dayEnd,
             const Calendar& calendar) {
    const Date nine = calendar.dateBySettingTime(9, 0, 0, dayStart).value_or(dayStart);
    const Date nineteen = calendar.dateBySettingTime(19, 0, 0, dayStart).value_or(dayEnd);
    Axis axis{nine, nineteen};
    if (meetings.empty()) {
        return axis;
    }
    // Rounded down to the whole hour of the earliest start.
    const Date earliestStart = meetings.front()->start;
    if (earliestStart < nine) {
        if (const auto hour = calendar.hour(earliestStart)) {
            axis.start = calendar.dateBySettingTime(*hour, 0, 0, dayStart).value_or(nine);
        }
    }
    // Rounded up to the whole hour of the latest end (minutes only), or to the day's end.
    std::optional<Date> latestEnd;
    // The list is ordered by start, not by end, so the latest end needs a full scan. Ends that are
    // not a number are left out, as one taken first would make every later comparison false.
    for (const MeetingEvent* meeting : meetings) {
        if (!std::isnan(meeting->end.secondsSinceReference) &&
            (!latestEnd || meeting->end > *latestEnd)) {
            latestEnd = meeting->end;
        }
    }
    if (latestEnd && *latestEnd > nineteen) {
        // Must come before the rounding: an end at 0:30 the next day has hour 0 and would
        // otherwise put the axis end in the early morning of this day.
        if (*latestEnd >= dayEnd) {
            axis.end = dayEnd;
        } else if (const auto hour = calendar.hour(*latestEnd),
                   minute = calendar.minute(*latestEnd);
                   hour && minute) {
            // 20:00 stays 20 and 20:01 becomes 21. From 23:01 on the result is 24, which is no
            // hour of this day, so the day's end is used.
            const int roundedHour = *minute >= 1 ? *hour + 1 : *hour;
            axis.end =
                roundedHour >= 24
                    ? dayEnd
                    : calendar.dateBySettingTime(roundedHour, 0, 0, dayStart).value_or(nineteen);
        }
    }
    return axis;
}

struct Interval {
    Date start;
    Date end;
};

// The admitted meetings that start within the day, by start, one per identity.
std::vector<const MeetingEvent*> meetingsOfDay(const QList<MeetingEvent>& events, Date dayStart,
                                               Date dayEnd, const EventFilter& filter) {
    // Pointers into `events`, which must stay alive and unchanged while they are used. A meeting
    // that began the day before is left out even if it runs into this day; a start that is not a
    // number fails the comparisons.
    std::vector<const MeetingEvent*> meetings;
    for (const auto& event : events) {
        if (filter.admits(event) && event.start >= dayStart && event.start < dayEnd) {
            meetings.push_back(&event);
        }
    }
    // Stable, so meetings with equal starts keep their order from `events` going into the step
    // below.
    std::stable_sort(
        meetings.begin(), meetings.end(), [](const MeetingEvent* lhs, const MeetingEvent* rhs) {
            return lhs->start < rhs->start; // every start lies within the day, so is finite
        });
    // Built literally, one meeting seen through two calendars would take two lanes and show a
    // conflict with itself.
    detail::dropDuplicatesOrderedByStart(meetings);
    return meetings;
}

// Blocks and lanes, appended to `blocks`; the cut intervals returned feed the busy time.
std::vector<Interval> placeBlocks(const std::vector<const MeetingEvent*>& meetings,
                                  const Axis& axis, TimeInterval length,
                                  QList<DayAgenda::Block>& blocks) {
    std::vector<Date> laneEnds;
    std::vector<Interval> cuts;
    cuts.reserve(meetings.size());
    for (const MeetingEvent* meeting : meetings) {
        std::size_t lane = 0;
        // First fit: takes the lowest lane whose last meeting has ended by this start, so
        // back-to-back meetings share a lane. Meetings 9:00-10:00, 9:30-11:00 and 10:00-10:30 get
        // lanes 0, 1 and 0. A lane whose end is not a number is not reused.
        while (lane < laneEnds.size() && !(laneEnds[lane] <= meeting->start)) {
            ++lane;
        }
        if (lane == laneEnds.size()) {
            laneEnds.push_back(meeting->end);
        } else {
            laneEnds[lane] = meeting->end;
        }
        const Date cutStart = meeting->start >= axis.start ? meeting->start : axis.start;
        // An end that is not a number gives the block no length.
        const Date cutEnd = std::isnan(meeting->end.secondsSinceReference) ? cutStart
                            : meeting->end < axis.end                      ? meeting->end
                                                                           : axis.end;
        cuts.push_back({cutStart, cutEnd});
        const double startOffset = (cutStart - axis.start) / length;
        // The block keeps the meeting's uncut times; only the fractions come from the cut. On a
        // 9:00-19:00 axis, 10:30-12:00 starts at 0.15 and is 0.3 - 0.15 = 0.15 wide.
        blocks.append({meeting->id, meeting->title, meeting->calendarID, meeting->start,
                       meeting->end, clamped(startOffset),
                       clamped((cutEnd - axis.start) / length - startOffset),
                       static_cast<std::int64_t>(lane)});
    }
    return cuts;
}

// Busy time: the length of the union of the cut intervals (ordered by start).
TimeInterval unionLength(const std::vector<Interval>& cuts) {
    TimeInterval total = 0;
    std::optional<Interval> running;
    for (const auto& cut : cuts) {
        if (!(cut.end > cut.start)) {
            continue;
        }
        if (running && cut.start <= running->end) {
            // Keeps the later end, since a short meeting inside a long one must not shorten the
            // run.
            running->end = cut.end > running->end ? cut.end : running->end;
            continue;
        }
        if (running) {
            total += running->end - running->start;
        }
        running = cut;
    }
    // The loop adds a run only when the next one begins, so the last is added here.
    if (running) {
        total += running->end - running->start;
    }
    return total;
}

// Conflicts: runs of equal starts in the sorted list.
QList<DayAgenda::Conflict> conflictsOf(const std::vector<const MeetingEvent*>& meetings) {
    // Only exactly equal starts count. Meetings at 9:00, 9:00 and 9:30 give one conflict with two
    // entries, even if the third overlaps them.
    QList<DayAgenda::Conflict> conflicts;
    for (std::size_t first = 0; first < meetings.size();) {
        std::size_t last = first + 1;
        while (last < meetings.size() && meetings[last]->start == meetings[first]->start) {
            ++last;
        }
        if (last - first >= 2) {
            DayAgenda::Conflict conflict{meetings[first]->start, {}, {}};
            for (std::size_t index = first; index < last; ++index) {
                conflict.eventIDs.append(meetings[index]->id);
                conflict.titles.append(meetings[index]->title);
            }
            conflicts.append(conflict);
        }
        first = last;
    }
    return conflicts;
}

// Free stretches from now (or the axis start) to the axis end; the longest one is offered, capped.
std::optional<DayAgenda::FreeBlock>
longestFreeBlock(const std::vector<const MeetingEvent*>& meetings, const Axis& axis, Date now) {
    // A day without meetings offers no block, rather than the whole axis.
    if (meetings.empty()) {
        return std::nullopt;
    }
    // Time already past is not offered. If now lies beyond the axis end, no stretch has a positive
    // length and the result is empty.
    const Date from = now >= axis.start ? now : axis.start;
    Date cursor = from;
    std::optional<DayAgenda::FreeBlock> best;
    const auto consider = [&](Date start, Date end) {
        const TimeInterval duration = end - start;
        // The strict comparison keeps the earlier of two equally long stretches. Lengths are
        // compared uncapped, so a four-hour gap beats an earlier three-hour one.
        if (duration >= minimumFreeBlock && (!best || duration > best->duration())) {
            best = DayAgenda::FreeBlock{start, end};
        }
    };
    for (const MeetingEvent* meeting : meetings) {
        // Skips meetings that are over by `from`, and those whose end is not a number.
        if (!(meeting->end > from)) {
            continue;
        }
        const Date effectiveStart = meeting->start >= from ? meeting->start : from;
        if (effectiveStart > cursor) {
            consider(cursor, earlier(axis.end, effectiveStart));
        }
        const Date next = earlier(axis.end, meeting->end);
        // The cursor does not move back: after 9:00-12:00, a meeting at 10:00-11:00 must not make
        // the hour from 11:00 look free.
        if (next >= cursor) {
            cursor = next;
        }
    }
    if (cursor < axis.end) {
        consider(cursor, axis.end);
    }
    if (!best) {
        return std::nullopt;
    }
    // A gap from 13:00 to 17:00 is offered as 13:00 to 15:00.
    return DayAgenda::FreeBlock{best->start, earlier(best->end, best->start + longestFreeBlockCap)};
}

} // namespace

std::int64_t DayAgenda::laneCount() const {
    // Lanes count from 0, so starting at -1 makes an agenda without blocks report 0 lanes.
    std::int64_t highest = -1;
    for (const auto& block : blocks) {
        highest = std::max(highest, block.lane);
    }
    return highest + 1;
}

// Texts are compared by canonical equivalence, dates and fractions exactly.
bool operator==(const DayAgenda::Block& lhs, const DayAgenda::Block& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.title, rhs.title) &&
           text::canonicallyEqual(lhs.calendarID, rhs.calendarID) && lhs.start == rhs.start &&
           lhs.end == rhs.end && lhs.startFraction == rhs.startFraction &&
           lhs.widthFraction == rhs.widthFraction && lhs.lane == rhs.lane;
}

bool operator==(const DayAgenda::Conflict& lhs, const DayAgenda::Conflict& rhs) {
    return lhs.start == rhs.start && textListsEqual(lhs.eventIDs, rhs.eventIDs) &&
           textListsEqual(lhs.titles, rhs.titles);
}

bool operator==(const DayAgenda& lhs, const DayAgenda& rhs) {
    return lhs.axisStart == rhs.axisStart && lhs.axisEnd == rhs.axisEnd &&
           lhs.blocks == rhs.blocks && lhs.meetingCount == rhs.meetingCount &&
           lhs.busySeconds == rhs.busySeconds && lhs.freeSeconds == rhs.freeSeconds &&
           lhs.freeRatio == rhs.freeRatio && lhs.dayProgress == rhs.dayProgress &&
           lhs.nowFraction == rhs.nowFraction && lhs.conflicts == rhs.conflicts &&
           lhs.longestFreeBlock == rhs.longestFreeBlock;
}

// Takes in the fields that operator== compares. Blocks that compare equal must hash alike, so a
// field added to one belongs in the other.
std::size_t qHash(const DayAgenda::Block& block, std::size_t seed) {
    seed = hashing::text(seed, block.id);
    seed = hashing::text(seed, block.title);
    seed = hashing::text(seed, block.calendarID);
    seed = hashing::real(seed, block.start.secondsSinceReference);
    seed = hashing::real(seed, block.end.secondsSinceReference);
    seed = hashing::real(seed, block.startFraction);
    seed = hashing::real(seed, block.widthFraction);
    return hashing::plain(seed, static_cast<qint64>(block.lane));
}

std::size_t qHash(const DayAgenda::Conflict& conflict, std::size_t seed) {
    seed = hashing::real(seed, conflict.start.secondsSinceReference);
    seed = textListHash(seed, conflict.eventIDs);
    return textListHash(seed, conflict.titles);
}

std::size_t qHash(const DayAgenda::FreeBlock& freeBlock, std::size_t seed) {
    seed = hashing::real(seed, freeBlock.start.secondsSinceReference);
    return hashing::real(seed, freeBlock.end.secondsSinceReference);
}

std::size_t qHash(const DayAgenda& agenda, std::size_t seed) {
    seed = hashing::real(seed, agenda.axisStart.secondsSinceReference);
    seed = hashing::real(seed, agenda.axisEnd.secondsSinceReference);
    seed = hashing::plain(seed, static_cast<qint64>(agenda.blocks.size()));
    for (const auto& block : agenda.blocks) {
        seed = hashing::combine(seed, qHash(block));
    }
    seed = hashing::plain(seed, static_cast<qint64>(agenda.meetingCount));
    seed = hashing::real(seed, agenda.busySeconds);
    seed = hashing::real(seed, agenda.freeSeconds);
    seed = hashing::real(seed, agenda.freeRatio);
    seed = hashing::real(seed, agenda.dayProgress);
    seed = hashing::optional(seed, agenda.nowFraction, hashing::real);
    seed = hashing::plain(seed, static_cast<qint64>(agenda.conflicts.size()));
    for (const auto& conflict : agenda.conflicts) {
        seed = hashing::combine(seed, qHash(conflict));
    }
    return hashing::optional(seed, agenda.longestFreeBlock,
                             [](std::size_t s, const DayAgenda::FreeBlock& block) {
                                 return hashing::combine(s, qHash(block));
                             });
}

DayAgenda dayAgenda(const QList<MeetingEvent>& events, Date day, const Calendar& calendar, Date now,
                    const EventFilter& filter) {
    // The day; an instant without a day gives a day of no length, which holds no meeting.
    const Date dayStart = calendar.startOfDay(day).value_or(day);
    const Date dayEnd = calendar.startOfNextDay(day).value_or(dayStart);
    const std::vector<const MeetingEvent*> meetings =
        meetingsOfDay(events, dayStart, dayEnd, filter);

    DayAgenda agenda;
    const Axis axis = axisFor(meetings, dayStart, dayEnd, calendar);
    agenda.axisStart = axis.start;
    agenda.axisEnd = axis.end;
    agenda.meetingCount = static_cast<std::int64_t>(meetings.size());
    const TimeInterval axisLength = axis.end - axis.start;
    // At least one second, so that the divisions by it stay defined when the axis has no length.
    const TimeInterval length = axisLength >= 1 ? axisLength : 1;

    const std::vector<Interval> cuts = placeBlocks(meetings, axis, length, agenda.blocks);
    agenda.busySeconds = unionLength(cuts);
    agenda.conflicts = conflictsOf(meetings);
    agenda.longestFreeBlock = longestFreeBlock(meetings, axis, now);

    // Progress stays at 0 before the axis and at 1 after it, while nowFraction is set only within
    // it, ends included. On a 9:00-19:00 axis, 14:00 gives 0.5 for both; 20:00 gives progress 1
    // and no nowFraction.
    agenda.dayProgress = clamped((now - axis.start) / length);
    if (now >= axis.start && now <= axis.end) {
        agenda.nowFraction = agenda.dayProgress;
    }
    // Counts the whole axis, including the part before now, unlike the free block. With 9000 s
    // busy out of 36000, 27000 s are free and the ratio is 0.75.
    agenda.freeSeconds = std::max(length - agenda.busySeconds, 0.0);
    agenda.freeRatio = agenda.freeSeconds / length;
    return agenda;
}

} // namespace orvel
