/*
 * Grades how old a snapshot is and gives snapshots value equality with a hash that agrees with it.
 * Equality and hash cover the same four fields, so a field added to one has to be added to the
 * other.
 */
#include "CalendarKit/CalendarSnapshot.h"

#include "OrvelCore/Hashing.h"

namespace orvel {

DataFreshness CalendarSnapshot::freshness(Date at) const {
    if (!lastSuccessfulRefresh) {
        return DataFreshness::stale;
    }
    // Both limits are inclusive: an age of 300 seconds is still fresh and 1800 still aging. A
    // negative age passes the first test.
    const TimeInterval age = at - *lastSuccessfulRefresh;
    if (age <= freshWindow) {
        return DataFreshness::fresh;
    }
    if (age <= agingWindow) {
        return DataFreshness::aging;
    }
    return DataFreshness::stale;
}

bool operator==(const CalendarSnapshot& lhs, const CalendarSnapshot& rhs) {
    return lhs.events == rhs.events && lhs.calendars == rhs.calendars &&
           lhs.lastSuccessfulRefresh == rhs.lastSuccessfulRefresh && lhs.lastError == rhs.lastError;
}

std::size_t qHash(const CalendarSnapshot& snapshot, std::size_t seed) {
    // The size goes in ahead of the elements, so the hash also reflects where the events end and
    // the calendars begin.
    seed = hashing::plain(seed, static_cast<qint64>(snapshot.events.size()));
    for (const auto& event : snapshot.events) {
        seed = hashing::combine(seed, qHash(event));
    }
    seed = hashing::plain(seed, static_cast<qint64>(snapshot.calendars.size()));
    for (const auto& calendar : snapshot.calendars) {
        seed = hashing::combine(seed, qHash(calendar));
    }
    seed = hashing::optional(seed, snapshot.lastSuccessfulRefresh, [](std::size_t s, Date date) {
        return hashing::combine(s, qHash(date));
    });
    return hashing::optional(seed, snapshot.lastError, [](std::size_t s, const auto& error) {
        return hashing::combine(s, qHash(error));
    });
}

} // namespace orvel
