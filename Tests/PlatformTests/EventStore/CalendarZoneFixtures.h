/*
 * Builds tables of iCalendar text paired with the occurrences a reader must find in it, plus the
 * helpers that turn events and problem lines into comparable text. The three tables cover times
 * without a zone beside a zoned start, such times under a calendar-level zone, and zones given by
 * Windows display names. A test reads a case's content in each viewer zone, passes the events
 * through describe() and compares them with the expected lines, using the Berlin list for that
 * viewer where one is given. unmatchedProblems() then checks what the read reported.
 */
#pragma once

// Times written without a zone, or with a zone named as some exporters name it, with what a
// reader must see in them whatever the viewer's own zone. Read by the calendars folder's tests
// and by the desktop calendar service's, since both read events through the same expansion.

#include "ExportedCalendarFixtures.h"

#include <optional>

namespace orvel::testing::zoneforms {

// The viewers' zones every case is read in: the zone most cases are written in, and one on
// the other side of the ocean, so that neither passes for the files' zone by chance.
inline constexpr const char* kViewerZones[] = {"Europe/Berlin", "America/New_York"};

// Cases are filled by position, so a new or moved field shifts every table below. The last two
// fields have defaults: a case leaves out the Berlin list when both viewers must see the same
// instants, and the problems when the read must report nothing. A case that expects problems but
// no difference between viewers would still have to pass std::nullopt in between.
struct Case {
    const char* name;
    // The lines of one VCALENDAR after its VERSION and PRODID: calendar properties first, then
    // VTIMEZONEs and VEVENTs.
    QString content;
    // The window read, in UTC.
    const char* from;
    // The windows reach past the last expected occurrence, so one too many is seen as well. In the
    // UNTIL case, for example, the window ends on 12 February, and a series that wrongly ran on
    // would show its 6 February meeting.
    const char* to;
    // Every occurrence in the window, in order, as describe() writes it, for every viewer.
    QStringList expected;
    // What a viewer in Berlin sees instead, where a time is read on the viewer's clock.
    std::optional<QStringList> expectedInBerlin = std::nullopt;
    // A fragment of each problem line the read must report, in order (none: no problem).
    QStringList problems = {};
};

// "2026-01-16T10:00Z 60m Title": the start in UTC and the length, which a time read on the
// wrong clock gets wrong as surely as the start.
inline QString describe(const EventStoreEvent& event) {
    // The difference in seconds is cut to a whole number before the integer division, so 1800
    // seconds give 30m and a full day gives 1440m; a remainder under a minute is dropped.
    const qint64 minutes = static_cast<qint64>(event.end.unixTime() - event.start.unixTime()) / 60;
    // Conversion to UTC makes the text independent of the zone the test runs in. An event without
    // a title yields an empty one, so its line ends with the space after the length.
    return event.start.toQDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm'Z' ")) +
           QString::number(minutes) + QStringLiteral("m ") + event.title.value_or(QString());
}

inline QStringList describe(QList<EventStoreEvent> events) {
    // The title breaks ties between equal starts, which makes the order independent of how the
    // reader returned the events; a missing title sorts before any present one. Duplicates are
    // kept, so an occurrence delivered twice gives two lines and fails the comparison. The list is
    // taken by value because it is sorted here.
    std::stable_sort(events.begin(), events.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.start < rhs.start || (lhs.start == rhs.start && lhs.title < rhs.title);
    });
    QStringList lines;
    for (const auto& event : events) {
        lines.append(describe(event));
    }
    return lines;
}

// Empty when each problem line holds its fragment and there are no others; else what was
// reported against what was wanted.
inline std::string unmatchedProblems(const QStringList& problems, const QStringList& fragments) {
    // The sizes are compared first, which keeps both indexes in range: the loop does not start
    // when the counts differ. Lines are matched by position, so the same problems in another order
    // count as a mismatch.
    bool matches = problems.size() == fragments.size();
    for (qsizetype index = 0; matches && index < problems.size(); ++index) {
        // Only a fragment has to occur in the line, such as the unknown zone's name, so the
        // wording around it can change without touching the cases.
        matches = problems[index].contains(fragments[index]);
    }
    if (matches) {
        return {};
    }
    // Both lists go into the returned text, so a test that expects an empty string shows the whole
    // difference when it fails.
    return "reported: [" + problems.join(QStringLiteral(" | ")).toStdString() + "], wanted: [" +
           fragments.join(QStringLiteral(" | ")).toStdString() + "]";
}

using exported::vevent;

// Berlin's zone as calendar apps write it beside their events.
inline const QString kBerlinZone = QStringLiteral("BEGIN:VTIMEZONE\n"
                                                  "TZID:Europe/Berlin\n"
                                                  "BEGIN:DAYLIGHT\n"
                                                  "TZOFFSETFROM:+0100\n"
                                                  "TZOFFSETTO:+0200\n"
                                                  "TZNAME:CEST\n"
                                                  "DTSTART:19810329T020000\n"
                                                  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\n"
                                                  "END:DAYLIGHT\n"
                                                  "BEGIN:STANDARD\n"
                                                  "TZOFFSETFROM:+0200\n"
                                                  "TZOFFSETTO:+0100\n"
                                                  "TZNAME:CET\n"
                                                  "DTSTART:19961027T030000\n"
                                                  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
                                                  "END:STANDARD\n"
                                                  "END:VTIMEZONE\n");

// A weekly Friday meeting at 11:00 in Berlin, four times from 16 January 2026 (winter time, so
// 10:00 UTC), with the lines given after its start.
inline QString berlinWeekly(const QString& uid, const QString& lines) {
    // The four starts are 16, 23 and 30 January and 6 February, all before summer time begins, so
    // each is at 10:00 UTC. The extra lines stand between RRULE and SUMMARY and must end with a
    // line break, or SUMMARY would run into them. The same uid has to be used again in a VEVENT
    // that replaces one of these occurrences, since UID and RECURRENCE-ID together tie it to the
    // series.
    return vevent(QStringLiteral("UID:") + uid +
                  QStringLiteral("\nDTSTAMP:20260101T000000Z\n"
                                 "DTSTART;TZID=Europe/Berlin:20260116T110000\n"
                                 "DTEND;TZID=Europe/Berlin:20260116T120000\n"
                                 "RRULE:FREQ=WEEKLY;COUNT=4\n") +
                  lines + QStringLiteral("SUMMARY:Haftalık\n"));
}

// Times without a zone beside a start that has one: they are on the series' clock.
inline QList<Case> floatingBesideZonedStart() {
    // The undisturbed series, in order; the cases pick from it by index. Deleting 30 January, for
    // example, leaves 0, 1 and 3, and an occurrence moved from 23 January takes the place of 1.
    const QStringList all = {QStringLiteral("2026-01-16T10:00Z 60m Haftalık"),
                             QStringLiteral("2026-01-23T10:00Z 60m Haftalık"),
                             QStringLiteral("2026-01-30T10:00Z 60m Haftalık"),
                             QStringLiteral("2026-02-06T10:00Z 60m Haftalık")};
    // The New York viewer shows a wrong clock. EXDATE 11:00 in Berlin is 10:00Z and hits an
    // occurrence; read in New York it would be 16:00Z and delete nothing. Likewise a DTEND of
    // 12:00 there would be 17:00Z, making the meeting 420m instead of 60m. RDATE 15:00 on 28
    // January becomes 14:00Z. THISANDFUTURE moves 30 January from 11:00 to 13:00 and carries 6
    // February along, so both start at 12:00Z. UNTIL is inclusive: it equals the start on 30
    // January, which stays, and 6 February falls away.
    return {
        {"a floating EXDATE deletes its occurrence",
         kBerlinZone + berlinWeekly(QStringLiteral("exdate@apple"),
                                    QStringLiteral("EXDATE:20260130T110000\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {all[0], all[1], all[3]}},
        {"a floating RDATE adds an occurrence at the series' time",
         kBerlinZone +
             berlinWeekly(QStringLiteral("rdate@apple"), QStringLiteral("RDATE:20260128T150000\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {all[0], all[1], QStringLiteral("2026-01-28T14:00Z 60m Haftalık"), all[2], all[3]}},
        {"a floating RECURRENCE-ID replaces its occurrence",
         kBerlinZone + berlinWeekly(QStringLiteral("moved@apple"), QString()) +
             vevent(QStringLiteral("UID:moved@apple\nDTSTAMP:20260101T000000Z\n"
                                   "RECURRENCE-ID:20260123T110000\n"
                                   "DTSTART;TZID=Europe/Berlin:20260123T150000\n"
                                   "DTEND;TZID=Europe/Berlin:20260123T160000\n"
                                   "SUMMARY:Öğleden sonra\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {all[0], QStringLiteral("2026-01-23T14:00Z 60m Öğleden sonra"), all[2], all[3]}},
        {"a floating RECURRENCE-ID of this and later occurrences moves them all",
         kBerlinZone + berlinWeekly(QStringLiteral("later@apple"), QString()) +
             vevent(QStringLiteral("UID:later@apple\nDTSTAMP:20260101T000000Z\n"
                                   "RECURRENCE-ID;RANGE=THISANDFUTURE:20260130T110000\n"
                                   "DTSTART;TZID=Europe/Berlin:20260130T130000\n"
                                   "DTEND;TZID=Europe/Berlin:20260130T140000\n"
                                   "SUMMARY:Yeni saat\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {all[0], all[1], QStringLiteral("2026-01-30T12:00Z 60m Yeni saat"),
          QStringLiteral("2026-02-06T12:00Z 60m Yeni saat")}},
        {"a floating DTEND ends on the start's clock",
         kBerlinZone + vevent(QStringLiteral("UID:end@apple\nDTSTAMP:20260101T000000Z\n"
                                             "DTSTART;TZID=Europe/Berlin:20260116T110000\n"
                                             "DTEND:20260116T120000\n"
                                             "SUMMARY:Bir saat\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T10:00Z 60m Bir saat")}},
        {"a floating UNTIL keeps the occurrence it falls on",
         kBerlinZone + vevent(QStringLiteral("UID:until@apple\nDTSTAMP:20260101T000000Z\n"
                                             "DTSTART;TZID=Europe/Berlin:20260116T110000\n"
                                             "DTEND;TZID=Europe/Berlin:20260116T120000\n"
                                             "RRULE:FREQ=WEEKLY;UNTIL=20260130T110000\n"
                                             "SUMMARY:Haftalık\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {all[0], all[1], all[2]}},
    };
}

// A calendar-level X-WR-TIMEZONE, as calendar apps, web calendars and feed generators write
// it: the zone of the calendar's times written without one.
inline QList<Case> calendarZone() {
    // These are calendar properties, so every case puts them ahead of its VTIMEZONE and VEVENT
    // parts. The zone applies only to times that have neither a TZID nor a trailing Z.
    const QString newYork = QStringLiteral("X-WR-CALNAME:TV\nX-WR-TIMEZONE:America/New_York\n");
    // New York is five hours behind UTC in January, so 20:00 on the 15th is 01:00Z on the 16th.
    // The Monday series would fall on 5, 12, 19 and 26 January: the 12th is excluded, the 14th
    // added, and the 19th moved to 22:00, which is 03:00Z on the 20th. In the all-day case
    // 20200415T220000Z is midnight of 16 April in Berlin's summer time, so it names the second
    // date of the series. An unknown zone falls back to the viewer's clock: 20:00 is 01:00Z in New
    // York and 19:00Z in Berlin.
    return {
        {"a floating evening in New York is the next morning in Europe",
         newYork + vevent(QStringLiteral("UID:show@feed\nDTSTAMP:20260101T000000Z\n"
                                         "DTSTART:20260115T200000\nDTEND:20260115T210000\n"
                                         "SUMMARY:Dizi\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T01:00Z 60m Dizi")}},
        {"a floating series with its exclusions, extra dates and moved occurrences",
         newYork +
             vevent(QStringLiteral("UID:weekly@google\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260105T200000\nDTEND:20260105T210000\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=4\n"
                                   "EXDATE:20260112T200000\nRDATE:20260114T200000\n"
                                   "SUMMARY:Pazartesi\n")) +
             vevent(QStringLiteral("UID:weekly@google\nDTSTAMP:20260101T000000Z\n"
                                   "RECURRENCE-ID:20260119T200000\n"
                                   "DTSTART:20260119T220000\nDTEND:20260119T230000\n"
                                   "SUMMARY:Geç\n")),
         "2026-01-01T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-06T01:00Z 60m Pazartesi"),
          QStringLiteral("2026-01-15T01:00Z 60m Pazartesi"),
          QStringLiteral("2026-01-20T03:00Z 60m Geç"),
          QStringLiteral("2026-01-27T01:00Z 60m Pazartesi")}},
        {"times with a TZID or in UTC keep their own zone",
         newYork + kBerlinZone +
             vevent(QStringLiteral("UID:zoned@google\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART;TZID=Europe/Berlin:20260115T200000\n"
                                   "DTEND;TZID=Europe/Berlin:20260115T210000\n"
                                   "SUMMARY:Berlin\n")) +
             vevent(QStringLiteral("UID:utc@google\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260116T120000Z\nDTEND:20260116T130000Z\n"
                                   "SUMMARY:UTC\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-15T19:00Z 60m Berlin"),
          QStringLiteral("2026-01-16T12:00Z 60m UTC")}},
        {"a floating EXDATE of a zoned series is on the series' clock, not the calendar's",
         newYork + kBerlinZone +
             berlinWeekly(QStringLiteral("exdate@google"),
                          QStringLiteral("EXDATE:20260130T110000\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T10:00Z 60m Haftalık"),
          QStringLiteral("2026-01-23T10:00Z 60m Haftalık"),
          QStringLiteral("2026-02-06T10:00Z 60m Haftalık")}},
        {"an all-day series of floating dates moved by the calendar's midnight in UTC",
         QStringLiteral("X-WR-TIMEZONE:Europe/Berlin\n") +
             vevent(QStringLiteral("UID:duty@google\nDTSTAMP:20200401T080000Z\n"
                                   "DTSTART;VALUE=DATE:20200409\nDTEND;VALUE=DATE:20200410\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Nöbet\n")) +
             vevent(QStringLiteral("UID:duty@google\nDTSTAMP:20200401T080000Z\n"
                                   "RECURRENCE-ID:20200415T220000Z\nSEQUENCE:1\n"
                                   "DTSTART;VALUE=DATE:20200417\nDTEND;VALUE=DATE:20200418\n"
                                   "SUMMARY:Nöbet (cuma)\n")),
         "2020-04-01T00:00:00",
         "2020-05-10T00:00:00",
         // The instant is the 16th's midnight on the calendar's clock, wherever it is read: the
         // move takes the 16th's place for a viewer in New York too. Days are the viewer's.
         {QStringLiteral("2020-04-09T04:00Z 1440m Nöbet"),
          QStringLiteral("2020-04-17T04:00Z 1440m Nöbet (cuma)"),
          QStringLiteral("2020-04-23T04:00Z 1440m Nöbet"),
          QStringLiteral("2020-04-30T04:00Z 1440m Nöbet")},
         QStringList{QStringLiteral("2020-04-08T22:00Z 1440m Nöbet"),
                     QStringLiteral("2020-04-16T22:00Z 1440m Nöbet (cuma)"),
                     QStringLiteral("2020-04-22T22:00Z 1440m Nöbet"),
                     QStringLiteral("2020-04-29T22:00Z 1440m Nöbet")}},
        {"a zone the system does not know is left out, and said",
         QStringLiteral("X-WR-TIMEZONE:Mars/Olympus_Mons\n") +
             vevent(QStringLiteral("UID:mars@feed\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260115T200000\nDTEND:20260115T210000\n"
                                   "SUMMARY:Yerel\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T01:00Z 60m Yerel")},
         QStringList{QStringLiteral("2026-01-15T19:00Z 60m Yerel")},
         {QStringLiteral("Mars/Olympus_Mons")}},
    };
}

// Zones as a web mail's calendar writes them: Windows display names, quoted, with no VTIMEZONE.
inline QList<Case> windowsDisplayNames() {
    // Builds one event whose start and end name the same zone. The name stands in quotes because
    // it holds colons and commas, which would otherwise end or split the parameter value. For the
    // Istanbul event the start line reads DTSTART;TZID="(GMT+03:00) Istanbul":20260115T110000. No
    // VTIMEZONE is added, so the reader has only the name to go by.
    const auto single = [](const QString& uid, const QString& tzid, const char* start,
                           const char* end, const char* title) {
        // Titles are decoded as UTF-8 because letters such as ğ and ş take two bytes there; the
        // start and end hold plain digits and a T, for which Latin-1 is enough.
        return vevent(QStringLiteral("UID:") + uid +
                      QStringLiteral("\nDTSTAMP:20260101T000000Z\nDTSTART;TZID=\"") + tzid +
                      QStringLiteral("\":") + QString::fromLatin1(start) +
                      QStringLiteral("\nDTEND;TZID=\"") + tzid + QStringLiteral("\":") +
                      QString::fromLatin1(end) + QStringLiteral("\nSUMMARY:") +
                      QString::fromUtf8(title) + QLatin1Char('\n'));
    };
    const QString eastern = QStringLiteral("(UTC-05:00) Eastern Time (US & Canada)");
    // The offset in such a name is the zone's standard one and does not follow summer time. An
    // event at 11:00 on 15 July must come out at 09:00Z, while taking +01:00 literally would give
    // 10:00Z; on 15 January 10:00Z is right. The name therefore has to lead to a real zone with
    // its rules.
    const QString berlin = QStringLiteral("(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, "
                                          "Vienna");
    // Sydney makes the same point in January: 11:00 is 00:00Z under summer time, although the name
    // says +10:00. Kolkata's half hour gives 05:30Z, and Istanbul's 11:00 gives 08:00Z. Expected
    // lines follow describe()'s order by start, not the order in the content, so Sidney comes
    // before Hindistan. For the unknown name even the written offset is not used: +04:00 would put
    // 20:00 at 16:00Z, yet the viewers must see 01:00Z in New York and 19:00Z in Berlin, with the
    // name reported as a problem.
    return {
        {"an American zone, its ampersand written out or not",
         single(QStringLiteral("a@owa"), eastern, "20260115T200000", "20260115T210000", "Doğu") +
             single(QStringLiteral("b@owa"),
                    QStringLiteral("(UTC-05:00) Eastern Time (US and Canada)"), "20260116T200000",
                    "20260116T203000", "Doğu yarım"),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T01:00Z 60m Doğu"),
          QStringLiteral("2026-01-17T01:00Z 30m Doğu yarım")}},
        {"a European zone in summer and in winter",
         single(QStringLiteral("c@owa"), berlin, "20260715T110000", "20260715T120000", "Yaz") +
             single(QStringLiteral("d@owa"), berlin, "20260115T110000", "20260115T120000", "Kış"),
         "2026-01-01T00:00:00",
         "2026-08-01T00:00:00",
         {QStringLiteral("2026-01-15T10:00Z 60m Kış"),
          QStringLiteral("2026-07-15T09:00Z 60m Yaz")}},
        {"zones far from both viewers, and the older GMT form of a name",
         single(QStringLiteral("e@owa"),
                QStringLiteral("(UTC+05:30) Chennai, Kolkata, Mumbai, "
                               "New Delhi"),
                "20260115T110000", "20260115T120000", "Hindistan") +
             single(QStringLiteral("f@owa"),
                    QStringLiteral("(UTC+10:00) Canberra, Melbourne, "
                                   "Sydney"),
                    "20260115T110000", "20260115T120000", "Sidney") +
             single(QStringLiteral("g@owa"), QStringLiteral("(GMT+03:00) Istanbul"),
                    "20260115T110000", "20260115T120000", "İstanbul"),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-15T00:00Z 60m Sidney"),
          QStringLiteral("2026-01-15T05:30Z 60m Hindistan"),
          QStringLiteral("2026-01-15T08:00Z 60m İstanbul")}},
        {"an exclusion named in the series' display name deletes its occurrence",
         vevent(QStringLiteral("UID:weekly@owa\nDTSTAMP:20260101T000000Z\n"
                               "DTSTART;TZID=\"") +
                berlin + QStringLiteral("\":20260116T110000\nDTEND;TZID=\"") + berlin +
                QStringLiteral("\":20260116T120000\nRRULE:FREQ=WEEKLY;COUNT=4\n"
                               "EXDATE;TZID=\"") +
                berlin + QStringLiteral("\":20260130T110000\nSUMMARY:Haftalık\n")),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T10:00Z 60m Haftalık"),
          QStringLiteral("2026-01-23T10:00Z 60m Haftalık"),
          QStringLiteral("2026-02-06T10:00Z 60m Haftalık")}},
        {"a name no table holds is read on the viewer's clock, and said",
         single(QStringLiteral("h@owa"), QStringLiteral("(UTC+04:00) Olympus Mons"),
                "20260115T200000", "20260115T210000", "Bilinmeyen"),
         "2026-01-12T00:00:00",
         "2026-02-12T00:00:00",
         {QStringLiteral("2026-01-16T01:00Z 60m Bilinmeyen")},
         QStringList{QStringLiteral("2026-01-15T19:00Z 60m Bilinmeyen")},
         {QStringLiteral("(UTC+04:00) Olympus Mons")}},
    };
}

} // namespace orvel::testing::zoneforms
