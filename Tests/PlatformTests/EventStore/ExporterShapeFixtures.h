#pragma once

// Shapes particular exporters write that a reader takes for something else: a calendar's zone
// named with parameters, a series written as a change of one of its occurrences, exclusions of
// a series without a zone written in UTC, and changes without a zone of a series with one. Each
// case is read by a viewer in each of zoneforms::kViewerZones. Read by the calendars folder's
// tests and by the desktop calendar service's, which holds all but the calendar's own
// properties (see namesACalendarZone()).

#include "CalendarZoneFixtures.h"

namespace orvel::testing::shapes {

using exported::vevent;
using zoneforms::Case;

// Whether the case needs the calendar's own X-WR-TIMEZONE, which only a file keeps: the
// desktop service's store hands out events, not the calendar around them.
inline bool namesACalendarZone(const Case& item) {
    return item.content.contains(QStringLiteral("X-WR-TIMEZONE"), Qt::CaseInsensitive);
}

// X-WR-TIMEZONE written with parameters (VALUE=TEXT, as older desktop and feed exporters write
// it, and others of an exporter's own), its name in any case, naming an old zone name or a
// current one: the zone of the calendar's times written without one.
inline QList<Case> calendarZoneWithParameters() {
    const auto single = [](const char* start, const char* end, const char* title) {
        return vevent(QStringLiteral("UID:") + QString::fromUtf8(title) +
                      QStringLiteral("@feed\nDTSTAMP:20260101T000000Z\nDTSTART:") +
                      QString::fromLatin1(start) + QStringLiteral("\nDTEND:") +
                      QString::fromLatin1(end) + QStringLiteral("\nSUMMARY:") +
                      QString::fromUtf8(title) + QLatin1Char('\n'));
    };
    return {
        {"VALUE=TEXT naming an old zone name",
         QStringLiteral("X-WR-CALNAME:Yayınlar\nX-WR-TIMEZONE;VALUE=TEXT:US/Pacific\n") +
             single("20260115T200000", "20260115T210000", "Yayın"),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T04:00Z 60m Yayın")}},
        {"a name in mixed case with a parameter of the exporter's own, a zone half an hour off",
         QStringLiteral("X-Wr-TimeZone;X-ORIGIN=\"feed:1\";VALUE=TEXT:Asia/Calcutta\n") +
             vevent(QStringLiteral("UID:weekly@feed\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260112T073000\nDTEND:20260112T081500\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:Sabah\n")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {QStringLiteral("2026-01-12T02:00Z 45m Sabah"),
          QStringLiteral("2026-01-19T02:00Z 45m Sabah")}},
        {"a quoted zone in summer time",
         QStringLiteral("X-WR-TIMEZONE;VALUE=TEXT:\"Europe/Berlin\"\n") +
             single("20260715T090000", "20260715T093000", "Yaz"),
         "2026-07-01T00:00:00",
         "2026-08-01T00:00:00",
         {QStringLiteral("2026-07-15T07:00Z 30m Yaz")}},
        {"a zone the system does not know is said, and the times are the viewer's",
         QStringLiteral("X-WR-TIMEZONE;VALUE=TEXT:Mars/Olympus_Mons\n") +
             single("20260115T200000", "20260115T210000", "Yerel"),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T01:00Z 60m Yerel")},
         QStringList{QStringLiteral("2026-01-15T19:00Z 60m Yerel")},
         {QStringLiteral("Mars/Olympus_Mons")}},
    };
}

} // namespace orvel::testing::shapes
