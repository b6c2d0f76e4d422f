#pragma once

#include "OrvelBase/Date.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace orvel {

// The Gregorian calendar in one time zone: days, hours and minutes of instants, worked out with
// the zone's real offsets (never by dividing seconds by 86,400), so that days of 23 or 25 hours
// around a daylight-saving change come out right. Instants that are not finite or lie beyond the
// zone's range have no day: the functions then give no value.
class Calendar final {
public:
    explicit Calendar(QTimeZone timeZone);
    // The system's current time zone.
    static Calendar current();

    [[nodiscard]] const QTimeZone& timeZone() const { return m_timeZone; }

    // The local date of an instant.
    [[nodiscard]] std::optional<QDate> day(Date instant) const;
    // The first instant of the instant's day (after a gap, when midnight does not exist).
    [[nodiscard]] std::optional<Date> startOfDay(Date instant) const;
    [[nodiscard]] std::optional<Date> startOfDay(QDate day) const;
    // The first instant of the day after the instant's day.
    [[nodiscard]] std::optional<Date> startOfNextDay(Date instant) const;
    // Whole calendar days from the day of `from` to the day of `to`.
    [[nodiscard]] std::optional<std::int64_t> daysBetween(Date from, Date to) const;
    // Local hour and minute of an instant.
    [[nodiscard]] std::optional<int> hour(Date instant) const;
    [[nodiscard]] std::optional<int> minute(Date instant) const;
    // The instant at hour:minute:second on the local date of `day`. A time that a clock change
    // skips gives the next existing instant (the end of the gap); a repeated one gives its first
    // occurrence. No value for an impossible time or a date outside the zone's range.
    [[nodiscard]] std::optional<Date> dateBySettingTime(int hour, int minute, int second,
                                                        Date day) const;

private:
    QTimeZone m_timeZone;
};

// Formats the local date of instants with a locale's own pattern for a set of fields (an ICU
// skeleton such as "EEEE" or "dMMMEEE"): the order and punctuation are the locale's.
[[nodiscard]] QString formatDay(QDate day, const QString& skeleton, const QLocale& locale);

// Reads what the first day format of a locale reads (ICU's data for it, kept for the process),
// so that the thread that formats days next does not: run it on a worker ahead of that use.
void prepareDayFormats(const QLocale& locale);

} // namespace orvel
