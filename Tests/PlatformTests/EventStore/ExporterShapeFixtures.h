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

// A VEVENT with a rule and a RECURRENCE-ID in a UID group without a series is the series: one
// exporter writes every series so, with "RECURRENCE-ID:19700101T070000Z". A change standing
// alone without a rule, and a change with a rule beside its series, read as they always have.
inline QList<Case> seriesWrittenAsChanges() {
    // As the exporter writes it: a RECURRENCE-ID of its own, and its length as a DURATION.
    const auto berlinSeries = [](const QString& uid) {
        return vevent(QStringLiteral("UID:") + uid +
                      QStringLiteral("\nDTSTAMP:20260101T000000Z\n"
                                     "RECURRENCE-ID:19700101T070000Z\n"
                                     "DTSTART;TZID=Europe/Berlin:20260105T090000\n"
                                     "DURATION:PT1H\nRRULE:FREQ=WEEKLY;COUNT=3\n"
                                     "SUMMARY:Haftalık\n"));
    };
    const QStringList weekly = {QStringLiteral("2026-01-05T08:00Z 60m Haftalık"),
                                QStringLiteral("2026-01-12T08:00Z 60m Haftalık"),
                                QStringLiteral("2026-01-19T08:00Z 60m Haftalık")};
    return {
        {"a zoned weekly series",
         zoneforms::kBerlinZone + berlinSeries(QStringLiteral("weekly@exporter")),
         "2026-01-01T00:00:00", "2026-02-01T00:00:00", weekly},
        {"with a move of one occurrence written before it",
         zoneforms::kBerlinZone +
             vevent(QStringLiteral("UID:moved@exporter\nDTSTAMP:20260101T000000Z\n"
                                   "RECURRENCE-ID;TZID=Europe/Berlin:20260112T090000\n"
                                   "DTSTART;TZID=Europe/Berlin:20260113T140000\n"
                                   "DTEND;TZID=Europe/Berlin:20260113T150000\n"
                                   "SUMMARY:Salıya\n")) +
             berlinSeries(QStringLiteral("moved@exporter")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {weekly[0], QStringLiteral("2026-01-13T13:00Z 60m Salıya"), weekly[2]}},
        {"a floating daily series at a quarter past six, its names in lower case",
         vevent(QStringLiteral("uid:daily@exporter\ndtstamp:20260101T000000Z\n"
                               "recurrence-id:19700101T070000Z\n"
                               "dtstart:20260105T181500\ndtend:20260105T184500\n"
                               "rrule:FREQ=DAILY;COUNT=3\nsummary:Akşam\n")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {QStringLiteral("2026-01-05T23:15Z 30m Akşam"),
          QStringLiteral("2026-01-06T23:15Z 30m Akşam"),
          QStringLiteral("2026-01-07T23:15Z 30m Akşam")},
         QStringList{QStringLiteral("2026-01-05T17:15Z 30m Akşam"),
                     QStringLiteral("2026-01-06T17:15Z 30m Akşam"),
                     QStringLiteral("2026-01-07T17:15Z 30m Akşam")}},
        {"a series in New York whose RECURRENCE-ID names a zone, ended by UNTIL",
         vevent(QStringLiteral("UID:ny@exporter\nDTSTAMP:20260101T000000Z\n"
                               "RECURRENCE-ID;TZID=America/New_York:19700101T020000\n"
                               "DTSTART;TZID=America/New_York:20260106T163000\n"
                               "DTEND;TZID=America/New_York:20260106T173000\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=20260115T235959Z\n"
                               "SUMMARY:İkili\n")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {QStringLiteral("2026-01-06T21:30Z 60m İkili"),
          QStringLiteral("2026-01-08T21:30Z 60m İkili"),
          QStringLiteral("2026-01-13T21:30Z 60m İkili"),
          QStringLiteral("2026-01-15T21:30Z 60m İkili")}},
        // What was right already and stays so.
        {"a change standing alone without a rule shows alone",
         vevent(QStringLiteral("UID:lone@exporter\nDTSTAMP:20260101T000000Z\n"
                               "RECURRENCE-ID:20260107T090000Z\n"
                               "DTSTART:20260107T110000Z\nDTEND:20260107T120000Z\n"
                               "SUMMARY:Tek\n")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {QStringLiteral("2026-01-07T11:00Z 60m Tek")}},
        {"a change of this and later occurrences with a rule, beside its series",
         zoneforms::kBerlinZone +
             vevent(QStringLiteral("UID:later@exporter\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART;TZID=Europe/Berlin:20260105T090000\n"
                                   "DTEND;TZID=Europe/Berlin:20260105T100000\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:later@exporter\nDTSTAMP:20260101T000000Z\n"
                                   "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:"
                                   "20260119T090000\n"
                                   "DTSTART;TZID=Europe/Berlin:20260119T130000\n"
                                   "DTEND;TZID=Europe/Berlin:20260119T140000\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:Yeni saat\n")),
         "2026-01-01T00:00:00",
         "2026-02-01T00:00:00",
         {weekly[0], weekly[1], QStringLiteral("2026-01-19T12:00Z 60m Yeni saat"),
          QStringLiteral("2026-01-26T12:00Z 60m Yeni saat")}},
    };
}

// The same series written twice, an edited version beside its earlier one: the newer holds.
inline Case seriesWrittenAsChangesInTwoVersions() {
    const auto version = [](const char* sequence, const char* start, const char* title) {
        return vevent(QStringLiteral("UID:edited@exporter\nDTSTAMP:20260101T000000Z\nSEQUENCE:") +
                      QString::fromLatin1(sequence) +
                      QStringLiteral("\nRECURRENCE-ID:19700101T070000Z\n"
                                     "DTSTART;TZID=Europe/Berlin:20260105T") +
                      QString::fromLatin1(start) +
                      QStringLiteral("\nDURATION:PT1H\nRRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:") +
                      QString::fromUtf8(title) + QLatin1Char('\n'));
    };
    return {"two versions of a series written as a change: the newer holds",
            zoneforms::kBerlinZone + version("1", "100000", "Yeni saat") +
                version("0", "090000", "Eski saat"),
            "2026-01-01T00:00:00",
            "2026-02-01T00:00:00",
            {QStringLiteral("2026-01-05T09:00Z 60m Yeni saat"),
             QStringLiteral("2026-01-12T09:00Z 60m Yeni saat"),
             QStringLiteral("2026-01-19T09:00Z 60m Yeni saat")}};
}

// An EXDATE written in UTC on a series written without a zone, as an older exporter writes
// it: the same time of day with a Z, which deletes that occurrence for every viewer. On a
// series with a zone a time in UTC still names its instant, and so it may on a series on its
// calendar's clock (X-WR-TIMEZONE), which an exporter can convert to UTC as it should.
inline QList<Case> utcExclusionsOfFloatingSeries() {
    return {
        {"a daily series on the viewer's clock",
         vevent(QStringLiteral("UID:daily@python\nDTSTAMP:20260101T000000Z\n"
                               "DTSTART:20260302T090000\nDTEND:20260302T100000\n"
                               "RRULE:FREQ=DAILY;COUNT=4\nEXDATE:20260303T090000Z\n"
                               "SUMMARY:Günlük\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T14:00Z 60m Günlük"),
          QStringLiteral("2026-03-04T14:00Z 60m Günlük"),
          QStringLiteral("2026-03-05T14:00Z 60m Günlük")},
         QStringList{QStringLiteral("2026-03-02T08:00Z 60m Günlük"),
                     QStringLiteral("2026-03-04T08:00Z 60m Günlük"),
                     QStringLiteral("2026-03-05T08:00Z 60m Günlük")}},
        {"a weekly series in the evening with seconds, two exclusions in mixed case with a "
         "parameter, across New York's change of clocks",
         vevent(QStringLiteral("UID:weekly@python\nDTSTAMP:20260101T000000Z\n"
                               "DTSTART:20260302T173015\nDTEND:20260302T180015\n"
                               "RRULE:FREQ=WEEKLY;COUNT=3\n"
                               "Exdate;Value=DATE-TIME:20260309T173015Z,20260316T173015Z\n"
                               "SUMMARY:Akşam\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T22:30Z 30m Akşam")},
         QStringList{QStringLiteral("2026-03-02T16:30Z 30m Akşam")}},
        {"a series on the calendar's clock",
         QStringLiteral("X-WR-TIMEZONE:Asia/Tokyo\n") +
             vevent(QStringLiteral("UID:tokyo@python\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260302T090000\nDTEND:20260302T100000\n"
                                   "RRULE:FREQ=DAILY;COUNT=3\nEXDATE:20260303T090000Z\n"
                                   "SUMMARY:Tokyo\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T00:00Z 60m Tokyo"),
          QStringLiteral("2026-03-04T00:00Z 60m Tokyo")}},
        {"a series on the calendar's clock whose exclusion an exporter turned into its instant",
         QStringLiteral("X-WR-TIMEZONE:Asia/Tokyo\n") +
             vevent(QStringLiteral("UID:tokyo@converted\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260302T090000\nDTEND:20260302T100000\n"
                                   "RRULE:FREQ=DAILY;COUNT=3\nEXDATE:20260303T000000Z\n"
                                   "SUMMARY:Tokyo\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T00:00Z 60m Tokyo"),
          QStringLiteral("2026-03-04T00:00Z 60m Tokyo")}},
        // What was right already and stays so.
        {"on a zoned series a time in UTC names its instant",
         zoneforms::kBerlinZone +
             vevent(QStringLiteral("UID:zoned@python\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART;TZID=Europe/Berlin:20260302T090000\n"
                                   "DTEND;TZID=Europe/Berlin:20260302T100000\n"
                                   "RRULE:FREQ=DAILY;COUNT=3\n"
                                   "EXDATE:20260303T080000Z,20260304T090000Z\n"
                                   "SUMMARY:Berlin\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T08:00Z 60m Berlin"),
          QStringLiteral("2026-03-04T08:00Z 60m Berlin")}},
        {"on a floating series a floating exclusion",
         vevent(QStringLiteral("UID:floating@python\nDTSTAMP:20260101T000000Z\n"
                               "DTSTART:20260302T090000\nDTEND:20260302T100000\n"
                               "RRULE:FREQ=DAILY;COUNT=2\nEXDATE:20260303T090000\n"
                               "SUMMARY:Yerel\n")),
         "2026-03-01T00:00:00",
         "2026-04-01T00:00:00",
         {QStringLiteral("2026-03-02T14:00Z 60m Yerel")},
         QStringList{QStringLiteral("2026-03-02T08:00Z 60m Yerel")}},
    };
}

// A change of one occurrence whose own DTSTART and DTEND are written without a zone, on a
// series with one: on the series' clock, as its floating EXDATEs, RDATEs and DTEND are.
inline QList<Case> floatingChangesOfZonedSeries() {
    const QStringList berlin = {QStringLiteral("2026-01-16T10:00Z 60m Haftalık"),
                                QStringLiteral("2026-01-23T10:00Z 60m Haftalık"),
                                QStringLiteral("2026-01-30T10:00Z 60m Haftalık"),
                                QStringLiteral("2026-02-06T10:00Z 60m Haftalık")};
    const auto change = [](const QString& uid, const QString& lines) {
        return vevent(QStringLiteral("UID:") + uid +
                      QStringLiteral("\nDTSTAMP:20260101T000000Z\n") + lines);
    };
    return {
        {"moved to the afternoon in Berlin",
         zoneforms::kBerlinZone + zoneforms::berlinWeekly(QStringLiteral("moved@apple"), {}) +
             change(QStringLiteral("moved@apple"),
                    QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20260123T110000\n"
                                   "DTSTART:20260123T150000\nDTEND:20260123T160000\n"
                                   "SUMMARY:Öğleden sonra\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {berlin[0], QStringLiteral("2026-01-23T14:00Z 60m Öğleden sonra"), berlin[2], berlin[3]}},
        {"a series in New York moved to the next morning, keeping its length",
         vevent(QStringLiteral("UID:ny@apple\nDTSTAMP:20260101T000000Z\n"
                               "DTSTART;TZID=America/New_York:20260113T074500\n"
                               "DTEND;TZID=America/New_York:20260113T083000\n"
                               "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:Kahvaltı\n")) +
             change(QStringLiteral("ny@apple"),
                    QStringLiteral("RECURRENCE-ID;TZID=America/New_York:20260120T074500\n"
                                   "Dtstart:20260121T090000\nSUMMARY:Ertesi sabah\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-13T12:45Z 45m Kahvaltı"),
          QStringLiteral("2026-01-21T14:00Z 45m Ertesi sabah"),
          QStringLiteral("2026-01-27T12:45Z 45m Kahvaltı")}},
        {"a series in Tokyo in a calendar of another zone: the series' clock, not the calendar's",
         QStringLiteral("X-WR-TIMEZONE:America/Los_Angeles\n") +
             vevent(QStringLiteral("UID:tokyo@apple\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART;TZID=Asia/Tokyo:20260114T100000\n"
                                   "DTEND;TZID=Asia/Tokyo:20260114T110000\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:Tokyo\n")) +
             change(QStringLiteral("tokyo@apple"),
                    QStringLiteral("RECURRENCE-ID;TZID=Asia/Tokyo:20260121T100000\n"
                                   "DTSTART:20260122T180000\nDTEND:20260122T193000\n"
                                   "SUMMARY:Tokyo akşamı\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-14T01:00Z 60m Tokyo"),
          QStringLiteral("2026-01-22T09:00Z 90m Tokyo akşamı"),
          QStringLiteral("2026-01-28T01:00Z 60m Tokyo")}},
        {"a change of this and later occurrences",
         zoneforms::kBerlinZone + zoneforms::berlinWeekly(QStringLiteral("later@apple"), {}) +
             change(QStringLiteral("later@apple"),
                    QStringLiteral("RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:"
                                   "20260130T110000\n"
                                   "DTSTART:20260130T130000\nDTEND:20260130T140000\n"
                                   "SUMMARY:Yeni saat\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {berlin[0], berlin[1], QStringLiteral("2026-01-30T12:00Z 60m Yeni saat"),
          QStringLiteral("2026-02-06T12:00Z 60m Yeni saat")}},
        {"a change that keeps its start, named by a floating RECURRENCE-ID",
         zoneforms::kBerlinZone + zoneforms::berlinWeekly(QStringLiteral("renamed@apple"), {}) +
             change(QStringLiteral("renamed@apple"),
                    QStringLiteral("RECURRENCE-ID:20260123T110000\nSUMMARY:Yeni başlık\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {berlin[0], QStringLiteral("2026-01-23T10:00Z 60m Yeni başlık"), berlin[2], berlin[3]}},
    };
}

} // namespace orvel::testing::shapes
