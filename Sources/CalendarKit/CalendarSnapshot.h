#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>

#include <optional>

namespace orvel {

// How old the calendar data is.
enum class DataFreshness : std::int64_t { fresh, aging, stale };

template <> struct EnumCases<DataFreshness> {
    static constexpr std::array all{DataFreshness::fresh, DataFreshness::aging,
                                    DataFreshness::stale};
    static constexpr std::int64_t raw(DataFreshness value) {
        return static_cast<std::int64_t>(value);
    }
};

[[nodiscard]] constexpr bool isTrustworthy(DataFreshness freshness) {
    return freshness == DataFreshness::fresh;
}

// What the calendar store last read, and how that went.
struct CalendarSnapshot {
    static constexpr TimeInterval freshWindow = 300;
    static constexpr TimeInterval agingWindow = 1800;

    // The events of the last successful refresh, by start.
    QList<MeetingEvent> events;
    QList<CalendarInfo> calendars;
    // When the last successful refresh began.
    std::optional<Date> lastSuccessfulRefresh;
    // The failure of the latest refresh or access request; absent after a clean success.
    std::optional<CalendarProviderError> lastError;

    CalendarSnapshot() = default;
    CalendarSnapshot(QList<MeetingEvent> events, QList<CalendarInfo> calendars,
                     std::optional<Date> lastSuccessfulRefresh = std::nullopt,
                     std::optional<CalendarProviderError> lastError = std::nullopt)
        : events(std::move(events))
        , calendars(std::move(calendars))
        , lastSuccessfulRefresh(lastSuccessfulRefresh)
        , lastError(std::move(lastError)) {}

    // Fresh up to `freshWindow` seconds after the last successful refresh (also when the clock
    // went back), aging up to `agingWindow`, stale after that or without any success.
    [[nodiscard]] DataFreshness freshness(Date at) const;

    friend bool operator==(const CalendarSnapshot& lhs, const CalendarSnapshot& rhs);
};
std::size_t qHash(const CalendarSnapshot& snapshot, std::size_t seed = 0);

} // namespace orvel
