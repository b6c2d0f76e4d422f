#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// One day's proportional timeline: an axis covering at least 09:00 to 19:00 and widened to the
// day's meetings, the meetings as blocks in lanes, busy and free time, progress, meetings that
// start together, and the longest free stretch still ahead.
struct DayAgenda {
    struct Block {
        QString id;
        QString title;
        QString calendarID;
        // The meeting's own start and end, not cut to the axis.
        Date start;
        Date end;
        // Where the block begins and how much of the axis it covers, each from 0 to 1.
        double startFraction = 0;
        double widthFraction = 0;
        // Overlapping meetings never share a lane.
        std::int64_t lane = 0;

        friend bool operator==(const Block& lhs, const Block& rhs);
    };

    // Two or more meetings starting at the same instant.
    struct Conflict {
        Date start;
        QStringList eventIDs;
        QStringList titles;

        friend bool operator==(const Conflict& lhs, const Conflict& rhs);
    };

    struct FreeBlock {
        Date start;
        Date end;

        [[nodiscard]] TimeInterval duration() const { return end - start; }

        friend bool operator==(const FreeBlock& lhs, const FreeBlock& rhs) = default;
    };

    Date axisStart;
    Date axisEnd;
    QList<Block> blocks;
    std::int64_t meetingCount = 0;
    TimeInterval busySeconds = 0;
    TimeInterval freeSeconds = 0;
    double freeRatio = 0;
    double dayProgress = 0;
    // Absent when the current instant lies outside the axis.
    std::optional<double> nowFraction;
    QList<Conflict> conflicts;
    // At least 15 minutes, cut to its first 2 hours; absent on a day without meetings.
    std::optional<FreeBlock> longestFreeBlock;

    // Rows of the day strip: 1 + the highest lane, 0 without blocks.
    [[nodiscard]] std::int64_t laneCount() const;

    friend bool operator==(const DayAgenda& lhs, const DayAgenda& rhs);
};

std::size_t qHash(const DayAgenda::Block& block, std::size_t seed = 0);
std::size_t qHash(const DayAgenda::Conflict& conflict, std::size_t seed = 0);
std::size_t qHash(const DayAgenda::FreeBlock& freeBlock, std::size_t seed = 0);
std::size_t qHash(const DayAgenda& agenda, std::size_t seed = 0);

// The agenda of the calendar day that holds `day`, from the admitted meetings that start on it
// (the same meeting seen through several calendars counts once). Never fails.
[[nodiscard]] DayAgenda dayAgenda(const QList<MeetingEvent>& events, Date day,
                                  const Calendar& calendar, Date now, const EventFilter& filter);

} // namespace orvel
