#pragma once

// Times of iCalendar data: time-zone resolution, conversion to instants and the identifiers
// built from them. Internal to the iCalendar event store.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <libical/ical.h>

#include <optional>

namespace orvel::ical {

// Resolves TZID parameters of one VCALENDAR: the system's tzdata by zone id first, then its own
// VTIMEZONE, then Windows zone ids and display names (as Outlook and its web mail write them)
// mapped to their zone. Remembers what it found and which ids it could not resolve. A calendar
// may name the zone of its times written without one (X-WR-TIMEZONE).
class ZoneResolver final {
public:
    explicit ZoneResolver(icalcomponent* vcalendar = nullptr);

    // Null when the id is unknown.
    icaltimezone* resolve(const char* tzid);

    // The zone of the calendar's times written without one; null when it names none, and then
    // such times are on the viewer's clock.
    [[nodiscard]] icaltimezone* floatingZone() const { return m_floatingZone; }
    // The calendar's X-WR-TIMEZONE when it names no zone resolve() knows.
    [[nodiscard]] const std::optional<QByteArray>& unknownFloatingZone() const {
        return m_unknownFloatingZone;
    }

private:
    icalcomponent* m_vcalendar;
    QHash<QByteArray, icaltimezone*> m_known;
    QByteArray m_lastID;
    icaltimezone* m_lastZone = nullptr;
    icaltimezone* m_floatingZone = nullptr;
    std::optional<QByteArray> m_unknownFloatingZone;
};

// A time property's value with its zone attached. `unknownZone` holds the TZID when the
// parameter named a zone that could not be resolved; the time is then floating (local).
// `floating` tells a date-time written without TZID and not in UTC, whose zone (the calendar's,
// or none) is only the default: beside a start with a zone it is on the start's clock.
struct ZonedTime {
    icaltimetype time = icaltime_null_time();
    std::optional<QByteArray> unknownZone;
    bool floating = false;
};

// The value of a DATE or DATE-TIME property (DTSTART, DTEND, RECURRENCE-ID, EXDATE) with its
// TZID resolved. Null time when the property is missing or holds no time.
ZonedTime zonedTimeOf(icalproperty* property, ZoneResolver& zones);
// The same for a time value that came from `property` (an RDATE's or a period's parts).
ZonedTime withZoneOf(icalproperty* property, icaltimetype time, ZoneResolver& zones);
// `time` on the clock of `start` when it was written without a zone and `start` has one: an
// end, exclusion, extra date or RECURRENCE-ID is written as its series' start is, and one
// without a zone means the start's zone, not the viewer's.
ZonedTime onClockOf(ZonedTime time, const icaltimetype& start);
// An EXDATE's `time` on the clock of its series' `start`, as onClockOf() puts it; and where the
// start is written without a zone, one written in UTC is that time of day on the start's clock:
// exporters that keep no zone for a series' times stamp its exclusions with a Z, and the instant
// it would name depends on the clock the series is read on.
ZonedTime exclusionOnClockOf(ZonedTime time, const ZonedTime& start);

// Seconds since 1970 UTC: a zoned time in its zone, a floating time in the system's local
// zone, a date at local midnight.
double unixTime(const icaltimetype& time);
// The instant `unix` in the form of `like`: its zone, floating local, or a date.
icaltimetype sameFormAs(double unix, const icaltimetype& like);

// Local midnight of `date` plus `days` days.
double localMidnight(const icaltimetype& date, int days = 0);

// How an occurrence is named after its original start: "YYYYMMDD" for a date,
// "YYYYMMDDTHHMMSSZ" in UTC for a date-time.
QString occurrenceKey(const icaltimetype& originalStart);

// The raw text of a time as written in the file, with its TZID, for derived identifiers.
QString writtenForm(icalproperty* property);

} // namespace orvel::ical
