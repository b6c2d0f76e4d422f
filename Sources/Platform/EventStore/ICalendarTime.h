#pragma once

// Times of iCalendar data: time-zone resolution, conversion to instants and the identifiers
// built from them. Internal to the iCalendar event store.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <libical/ical.h>

#include <optional>

namespace orvel::ical {

// Resolves TZID parameters of one VCALENDAR: its own VTIMEZONE first, then the system's tzdata
// by zone id, then Windows zone names (as Outlook writes them) mapped to their zone id.
// Remembers what it found and which ids it could not resolve.
class ZoneResolver final {
public:
    explicit ZoneResolver(icalcomponent* vcalendar = nullptr)
        : m_vcalendar(vcalendar) {}

    // Null when the id is unknown.
    icaltimezone* resolve(const char* tzid);

private:
    icalcomponent* m_vcalendar;
    QHash<QByteArray, icaltimezone*> m_known;
    QByteArray m_lastID;
    icaltimezone* m_lastZone = nullptr;
};

// A time property's value with its zone attached. `unknownZone` holds the TZID when the
// parameter named a zone that could not be resolved; the time is then floating (local).
struct ZonedTime {
    icaltimetype time = icaltime_null_time();
    std::optional<QByteArray> unknownZone;
};

// The value of a DATE or DATE-TIME property (DTSTART, DTEND, RECURRENCE-ID, EXDATE) with its
// TZID resolved. Null time when the property is missing or holds no time.
ZonedTime zonedTimeOf(icalproperty* property, ZoneResolver& zones);
// The same for a time value that came from `property` (an RDATE's or a period's parts).
ZonedTime withZoneOf(icalproperty* property, icaltimetype time, ZoneResolver& zones);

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
