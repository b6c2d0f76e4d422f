#pragma once

// Calendars shaped as other programs export them, with what a reader must see in them. Read by
// the calendars folder's tests and by the desktop calendar service's, since both read events
// through the same expansion.

#include "OrvelBase/Date.h"
#include "Platform/EventStore/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <string>

namespace orvel::testing::exported {

struct Case {
    const char* name;
    // The VEVENTs and VTIMEZONEs of one VCALENDAR.
    QString components;
    // The window read, in UTC.
    const char* from;
    const char* to;
    // Every occurrence in the window, in order: "2020-04-16 Title" for an all-day one (its local
    // date) and "2020-04-16T09:00Z Title" for a timed one.
    QStringList expected;
    // Whether the desktop calendar service's own expansion reads the case right too, so that it
    // can serve as a second opinion (it takes a Windows zone's midnight for another day, a date
    // for no occurrence, and an unknown zone for UTC).
    bool serviceAgrees = true;
};

// One occurrence as `Case::expected` writes it.
inline QString describe(const EventStoreEvent& event) {
    const QDateTime start = event.start.toQDateTime();
    const QString when = event.isAllDay
                             ? start.toLocalTime().date().toString(Qt::ISODate)
                             : start.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm'Z'"));
    return when + QLatin1Char(' ') + event.title.value_or(QString());
}

// The lines as one text, for comparisons whose failure shows what was read.
inline std::string lines(const QStringList& described) {
    return described.join(QLatin1Char('\n')).toStdString();
}

inline QStringList describe(QList<EventStoreEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.start < rhs.start || (lhs.start == rhs.start && lhs.title < rhs.title);
    });
    QStringList lines;
    for (const auto& event : events) {
        lines.append(describe(event));
    }
    return lines;
}

inline QString vevent(const QString& lines) {
    return QStringLiteral("BEGIN:VEVENT\n") + lines + QStringLiteral("END:VEVENT\n");
}

// The zone as a widely used Windows calendar writes London's.
inline const QString kGMTStandardTime = QStringLiteral("BEGIN:VTIMEZONE\n"
                                                       "TZID:GMT Standard Time\n"
                                                       "BEGIN:STANDARD\n"
                                                       "DTSTART:16010101T020000\n"
                                                       "TZOFFSETFROM:+0100\n"
                                                       "TZOFFSETTO:+0000\n"
                                                       "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\n"
                                                       "END:STANDARD\n"
                                                       "BEGIN:DAYLIGHT\n"
                                                       "DTSTART:16010101T010000\n"
                                                       "TZOFFSETFROM:+0000\n"
                                                       "TZOFFSETTO:+0100\n"
                                                       "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\n"
                                                       "END:DAYLIGHT\n"
                                                       "END:VTIMEZONE\n");

// Berlin's zone as web calendar plugins write it: only the changes of the years around the
// export, 2017 and 2018, with no rule for the years before or after.
inline QString shortBerlin(const QString& tzid) {
    return QStringLiteral("BEGIN:VTIMEZONE\nTZID:") + tzid +
           QStringLiteral("\n"
                          "BEGIN:STANDARD\n"
                          "DTSTART:20171029T030000\n"
                          "TZOFFSETFROM:+0200\n"
                          "TZOFFSETTO:+0100\n"
                          "TZNAME:CET\n"
                          "END:STANDARD\n"
                          "BEGIN:DAYLIGHT\n"
                          "DTSTART:20180325T020000\n"
                          "TZOFFSETFROM:+0100\n"
                          "TZOFFSETTO:+0200\n"
                          "TZNAME:CEST\n"
                          "END:DAYLIGHT\n"
                          "BEGIN:STANDARD\n"
                          "DTSTART:20181028T030000\n"
                          "TZOFFSETFROM:+0200\n"
                          "TZOFFSETTO:+0100\n"
                          "TZNAME:CET\n"
                          "END:STANDARD\n"
                          "END:VTIMEZONE\n");
}

// Overrides whose RECURRENCE-ID is written in another form than the series' start.
inline QList<Case> recurrenceIDForms() {
    // A weekly all-day series as a Windows calendar exports it, moved occurrences named by a
    // date-time in the exporter's own zone.
    const QString allDaySeries = QStringLiteral("UID:outlook-allday@test\n"
                                                "DTSTAMP:20200401T080000Z\n"
                                                "DTSTART;VALUE=DATE:20200409\n"
                                                "DTEND;VALUE=DATE:20200410\n"
                                                "RRULE:FREQ=WEEKLY;COUNT=4\n"
                                                "SUMMARY:Nöbet\n");
    const auto allDayMoved = [&](const QString& recurrenceID) {
        return kGMTStandardTime + vevent(allDaySeries) +
               vevent(QStringLiteral("UID:outlook-allday@test\n"
                                     "DTSTAMP:20200401T080000Z\n") +
                      recurrenceID +
                      QStringLiteral("\nDTSTART;VALUE=DATE:20200417\n"
                                     "DTEND;VALUE=DATE:20200418\n"
                                     "SUMMARY:Nöbet (cuma)\n"));
    };
    const QStringList allDayExpected = {
        QStringLiteral("2020-04-09 Nöbet"), QStringLiteral("2020-04-17 Nöbet (cuma)"),
        QStringLiteral("2020-04-23 Nöbet"), QStringLiteral("2020-04-30 Nöbet")};

    // A weekly 10:00 Berlin meeting across the autumn change of clocks (25 October 2020): the
    // occurrence of 29 October is at 09:00 UTC, a week earlier at 08:00 UTC.
    const QString berlinSeries = QStringLiteral("UID:berlin-weekly@test\n"
                                                "DTSTAMP:20200901T080000Z\n"
                                                "DTSTART;TZID=Europe/Berlin:20201015T100000\n"
                                                "DTEND;TZID=Europe/Berlin:20201015T110000\n"
                                                "RRULE:FREQ=WEEKLY;COUNT=4\n"
                                                "SUMMARY:Plan\n");
    const auto timedMoved = [&](const QString& recurrenceID) {
        return vevent(berlinSeries) + vevent(QStringLiteral("UID:berlin-weekly@test\n"
                                                            "DTSTAMP:20200901T080000Z\n") +
                                             recurrenceID +
                                             QStringLiteral("\nDTSTART:20201029T130000Z\n"
                                                            "DTEND:20201029T140000Z\n"
                                                            "SUMMARY:Plan (öğleden sonra)\n"));
    };
    const QStringList timedExpected = {QStringLiteral("2020-10-15T08:00Z Plan"),
                                       QStringLiteral("2020-10-22T08:00Z Plan"),
                                       QStringLiteral("2020-10-29T13:00Z Plan (öğleden sonra)"),
                                       QStringLiteral("2020-11-05T09:00Z Plan")};
    return {
        {"all-day series, override named in a Windows zone",
         allDayMoved(QStringLiteral("RECURRENCE-ID;TZID=GMT Standard Time:20200416T000000")),
         "2020-04-01T00:00:00", "2020-05-10T00:00:00", allDayExpected, false},
        {"all-day series, override named in UTC",
         allDayMoved(QStringLiteral("RECURRENCE-ID:20200416T000000Z")), "2020-04-01T00:00:00",
         "2020-05-10T00:00:00", allDayExpected},
        {"all-day series, override named by a floating time",
         allDayMoved(QStringLiteral("RECURRENCE-ID:20200416T000000")), "2020-04-01T00:00:00",
         "2020-05-10T00:00:00", allDayExpected},
        {"zoned series, override named in UTC after the change of clocks",
         timedMoved(QStringLiteral("RECURRENCE-ID:20201029T090000Z")), "2020-10-01T00:00:00",
         "2020-11-30T00:00:00", timedExpected},
        {"zoned series, override named in another zone",
         timedMoved(QStringLiteral("RECURRENCE-ID;TZID=America/New_York:20201029T050000")),
         "2020-10-01T00:00:00", "2020-11-30T00:00:00", timedExpected},
        {"zoned series, override named by its date",
         timedMoved(QStringLiteral("RECURRENCE-ID;VALUE=DATE:20201029")), "2020-10-01T00:00:00",
         "2020-11-30T00:00:00", timedExpected, false},
    };
}

// Zones named by ids the system knows, whatever the file's VTIMEZONE says of them, and by ids it
// does not know, through the file's VTIMEZONE or as Windows names them. The desktop calendar
// service hands out its own definitions of the ids the system knows in place of a file's, so
// only the others can tell a right reading from a wrong one there.
enum class ZoneIDs { all, unknownToTheSystem };
inline QList<Case> zones(ZoneIDs which = ZoneIDs::all) {
    const auto at = [](const QString& tzid, const QString& uid, const char* start,
                       const char* title) {
        return vevent(QStringLiteral("UID:") + uid +
                      QStringLiteral("\nDTSTAMP:20170101T000000Z\nDTSTART;TZID=") + tzid +
                      QLatin1Char(':') + QString::fromLatin1(start) + QStringLiteral("\nSUMMARY:") +
                      QString::fromUtf8(title) + QLatin1Char('\n'));
    };
    const QString berlin = QStringLiteral("Europe/Berlin");
    const QString prefixed = QStringLiteral("/citadel.org/20190914_1/Europe/Berlin");
    const QString custom = QStringLiteral("Ofis Saati");
    const QString customZone = QStringLiteral("BEGIN:VTIMEZONE\nTZID:Ofis Saati\n"
                                              "BEGIN:STANDARD\nDTSTART:19700101T000000\n"
                                              "TZOFFSETFROM:+0530\nTZOFFSETTO:+0530\n"
                                              "END:STANDARD\nEND:VTIMEZONE\n");
    const QList<Case> system = {
        {"IANA id with a VTIMEZONE covering two years",
         shortBerlin(berlin) + at(berlin, QStringLiteral("a@wp"), "20161214T140000", "Aralık") +
             at(berlin, QStringLiteral("b@wp"), "20180110T174500", "Ocak") +
             at(berlin, QStringLiteral("c@wp"), "20180620T090000", "Haziran") +
             at(berlin, QStringLiteral("d@wp"), "20190710T140000", "Temmuz"),
         "2016-01-01T00:00:00",
         "2020-01-01T00:00:00",
         {QStringLiteral("2016-12-14T13:00Z Aralık"), QStringLiteral("2018-01-10T16:45Z Ocak"),
          QStringLiteral("2018-06-20T07:00Z Haziran"), QStringLiteral("2019-07-10T12:00Z Temmuz")}},
        {"IANA id behind a vendor prefix",
         shortBerlin(prefixed) + at(prefixed, QStringLiteral("e@wp"), "20190710T140000", "Temmuz"),
         "2019-07-01T00:00:00",
         "2019-08-01T00:00:00",
         {QStringLiteral("2019-07-10T12:00Z Temmuz")}},
    };
    const QList<Case> other = {
        {"id the system does not know keeps the file's zone",
         customZone + at(custom, QStringLiteral("f@wp"), "20190710T140000", "Ofis"),
         "2019-07-01T00:00:00",
         "2019-08-01T00:00:00",
         {QStringLiteral("2019-07-10T08:30Z Ofis")}},
        {"Windows zone name without a VTIMEZONE",
         at(QStringLiteral("W. Europe Standard Time"), QStringLiteral("g@wp"), "20190710T140000",
            "Windows"),
         "2019-07-01T00:00:00",
         "2019-08-01T00:00:00",
         {QStringLiteral("2019-07-10T12:00Z Windows")},
         false},
    };
    return which == ZoneIDs::all ? system + other : other;
}

} // namespace orvel::testing::exported
