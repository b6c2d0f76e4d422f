#pragma once

// Series with moved occurrences (overrides) and events written twice, shaped as other programs
// export them, with what a reader must see in them from two zones. Read by the calendars
// folder's tests and, where the desktop calendar service can hold them, by the service's.

#include "ExportedCalendarFixtures.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace orvel::testing::overrides {

using exported::vevent;

struct Case {
    const char* name;
    // The VEVENTs of one VCALENDAR.
    QString components;
    // The window read, in UTC.
    const char* from;
    const char* to;
    // Every occurrence in the window, in order, as exported::describe() writes it, read in
    // Berlin; and read in New York where that differs (a series of floating dates is on the
    // viewer's calendar).
    QStringList expected;
    std::optional<QStringList> expectedInNewYork = std::nullopt;
    // The problems the read reports, "%1" standing for the calendar's label.
    QStringList problems = {};
    // What the read may report instead where the file's processor time runs out before the
    // rule's step limit (a machine under load, or the address sanitizer): the cut is then the
    // file's, said once all the same.
    std::optional<QStringList> problemsWhenCutForTime = std::nullopt;

    [[nodiscard]] const QStringList& expectedIn(const char* zone) const {
        return expectedInNewYork && QByteArrayView(zone) == "America/New_York" ? *expectedInNewYork
                                                                               : expected;
    }
};

// The zones every case is read in: the series' own and one far from it.
inline constexpr const char* kViewerZones[] = {"Europe/Berlin", "America/New_York"};

// Moved occurrences whose RECURRENCE-ID names no occurrence of the series as written: shown at
// their own start unless the occurrence was deleted or a newer series no longer has it.
inline QList<Case> movedOccurrences() {
    // A weekly all-day duty on Thursdays, as a web calendar exports it: its Thursday the 16th
    // moved to Friday, the moved day named by the UTC instant of Berlin's midnight.
    const auto allDay = [](const QString& uid, const QString& start, const QString& extra,
                           const QString& moveStatus = QStringLiteral("CONFIRMED")) {
        return vevent(QStringLiteral("DTSTART;") + start +
                      QStringLiteral(":20200409\nDTEND;VALUE=DATE:20200410\n"
                                     "RRULE:FREQ=WEEKLY;COUNT=4\n"
                                     "DTSTAMP:20200401T080000Z\nUID:") +
                      uid + QStringLiteral("\nSEQUENCE:0\n") + extra +
                      QStringLiteral("STATUS:CONFIRMED\nSUMMARY:Nöbet\nTRANSP:TRANSPARENT\n")) +
               vevent(QStringLiteral("DTSTART;VALUE=DATE:20200417\nDTEND;VALUE=DATE:20200418\n"
                                     "DTSTAMP:20200401T080000Z\nUID:") +
                      uid +
                      QStringLiteral("\nRECURRENCE-ID:20200415T220000Z\nSEQUENCE:1\nSTATUS:") +
                      moveStatus + QStringLiteral("\nSUMMARY:Nöbet (cuma)\nTRANSP:TRANSPARENT\n"));
    };
    const QStringList allDayMoved = {
        QStringLiteral("2020-04-09 Nöbet"), QStringLiteral("2020-04-17 Nöbet (cuma)"),
        QStringLiteral("2020-04-23 Nöbet"), QStringLiteral("2020-04-30 Nöbet")};

    // A weekly Berlin meeting on Thursdays at 10:00 that was split on 26 March: the old series
    // ends there and a new one (a UID of its own) goes on at 09:00; the move of 9 April to a
    // Wednesday afternoon stayed with the old series.
    const auto split = [](int seriesSequence, int moveSequence) {
        return vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20200305T100000\n"
                                     "DTEND;TZID=Europe/Berlin:20200305T110000\n"
                                     "RRULE:FREQ=WEEKLY;UNTIL=20200325T225959Z\n"
                                     "DTSTAMP:20200320T080000Z\nUID:split@google.com\n"
                                     "SEQUENCE:") +
                      QString::number(seriesSequence) + QStringLiteral("\nSUMMARY:Plan\n")) +
               vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20200326T090000\n"
                                     "DTEND;TZID=Europe/Berlin:20200326T100000\n"
                                     "RRULE:FREQ=WEEKLY;COUNT=3\n"
                                     "DTSTAMP:20200320T080000Z\n"
                                     "UID:split_R20200326T090000@google.com\nSEQUENCE:0\n"
                                     "SUMMARY:Plan (yeni saat)\n")) +
               vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20200408T150000\n"
                                     "DTEND;TZID=Europe/Berlin:20200408T160000\n"
                                     "DTSTAMP:20200320T080000Z\nUID:split@google.com\n"
                                     "RECURRENCE-ID;TZID=Europe/Berlin:20200409T100000\n"
                                     "SEQUENCE:") +
                      QString::number(moveSequence) +
                      QStringLiteral("\nSUMMARY:Plan (çarşamba)\n"));
    };
    const QStringList splitSeries = {QStringLiteral("2020-03-05T09:00Z Plan"),
                                     QStringLiteral("2020-03-12T09:00Z Plan"),
                                     QStringLiteral("2020-03-19T09:00Z Plan"),
                                     QStringLiteral("2020-03-26T08:00Z Plan (yeni saat)"),
                                     QStringLiteral("2020-04-02T07:00Z Plan (yeni saat)")};
    QStringList splitWithMove = splitSeries;
    splitWithMove.append(QStringLiteral("2020-04-08T13:00Z Plan (çarşamba)"));
    splitWithMove.append(QStringLiteral("2020-04-09T07:00Z Plan (yeni saat)"));
    QStringList splitWithoutMove = splitSeries;
    splitWithoutMove.append(QStringLiteral("2020-04-09T07:00Z Plan (yeni saat)"));

    // A weekly meeting one occurrence of which was deleted after it had been moved.
    const QString deletedMove =
        vevent(QStringLiteral("UID:deleted-move@apple\nDTSTAMP:20200401T080000Z\nSEQUENCE:1\n"
                              "DTSTART;TZID=Europe/Berlin:20200402T100000\n"
                              "DTEND;TZID=Europe/Berlin:20200402T110000\n"
                              "RRULE:FREQ=WEEKLY;COUNT=3\n"
                              "EXDATE;TZID=Europe/Berlin:20200409T100000\n"
                              "SUMMARY:Plan\n")) +
        vevent(QStringLiteral("UID:deleted-move@apple\nDTSTAMP:20200401T080000Z\nSEQUENCE:1\n"
                              "RECURRENCE-ID;TZID=Europe/Berlin:20200409T100000\n"
                              "DTSTART;TZID=Europe/Berlin:20200410T100000\n"
                              "DTEND;TZID=Europe/Berlin:20200410T110000\n"
                              "SUMMARY:Plan (cuma)\n"));

    return {
        {"all-day series of floating dates, the move named by Berlin's midnight in UTC",
         allDay(QStringLiteral("allday@google.com"), QStringLiteral("VALUE=DATE"), {}),
         "2020-04-01T00:00:00", "2020-05-10T00:00:00", allDayMoved,
         // New York's calendar has no Thursday at that instant: the move shows on its own day
         // and the Thursday stays.
         QStringList{QStringLiteral("2020-04-09 Nöbet"), QStringLiteral("2020-04-16 Nöbet"),
                     QStringLiteral("2020-04-17 Nöbet (cuma)"), QStringLiteral("2020-04-23 Nöbet"),
                     QStringLiteral("2020-04-30 Nöbet")}},
        {"all-day series in Berlin's zone, the move named by its midnight in UTC",
         allDay(QStringLiteral("allday-zoned@test"),
                QStringLiteral("TZID=Europe/Berlin;VALUE=DATE"), {}),
         "2020-04-01T00:00:00", "2020-05-10T00:00:00", allDayMoved},
        {"all-day series in Berlin's zone, the moved day deleted",
         allDay(QStringLiteral("allday-deleted@test"),
                QStringLiteral("TZID=Europe/Berlin;VALUE=DATE"),
                QStringLiteral("EXDATE;VALUE=DATE:20200416\n")),
         "2020-04-01T00:00:00",
         "2020-05-10T00:00:00",
         {QStringLiteral("2020-04-09 Nöbet"), QStringLiteral("2020-04-23 Nöbet"),
          QStringLiteral("2020-04-30 Nöbet")}},
        {"all-day series in Berlin's zone, the occurrence named by its midnight in UTC cancelled",
         allDay(QStringLiteral("allday-cancelled@test"),
                QStringLiteral("TZID=Europe/Berlin;VALUE=DATE"), {}, QStringLiteral("CANCELLED")),
         "2020-04-01T00:00:00",
         "2020-05-10T00:00:00",
         {QStringLiteral("2020-04-09 Nöbet"), QStringLiteral("2020-04-23 Nöbet"),
          QStringLiteral("2020-04-30 Nöbet")}},
        {"split series: a move past the old series' end, of its same version, is shown",
         split(1, 1), "2020-03-01T00:00:00", "2020-04-30T00:00:00", splitWithMove},
        {"split series: a move the newer version of the series no longer has is hidden",
         split(2, 1), "2020-03-01T00:00:00", "2020-04-30T00:00:00", splitWithoutMove},
        {"a move of a deleted occurrence is hidden",
         deletedMove,
         "2020-04-01T00:00:00",
         "2020-04-30T00:00:00",
         {QStringLiteral("2020-04-02T08:00Z Plan"), QStringLiteral("2020-04-16T08:00Z Plan")}},
    };
}

// Moves whose RECURRENCE-ID does not read: the move alone is left out, and named.
inline QList<Case> unreadableMoves() {
    const auto series = [](const QString& uid, const QString& recurrenceID) {
        return vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20210303T100000\n"
                                     "DTEND;TZID=Europe/Berlin:20210303T110000\n"
                                     "RRULE:FREQ=WEEKLY;COUNT=4\nDTSTAMP:20210301T080000Z\n"
                                     "UID:") +
                      uid + QStringLiteral("\nSEQUENCE:0\nSUMMARY:Plan\n")) +
               vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20210318T100000\n"
                                     "DTEND;TZID=Europe/Berlin:20210318T110000\n"
                                     "DTSTAMP:20210301T080000Z\nUID:") +
                      uid +
                      QStringLiteral("\nRECURRENCE-ID;TZID=Europe/Berlin:20210317T100000\n"
                                     "SEQUENCE:0\nSUMMARY:Plan (perşembe)\n")) +
               vevent(QStringLiteral("DTSTART;TZID=Europe/Berlin:20210311T100000\n"
                                     "DTEND;TZID=Europe/Berlin:20210311T110000\n"
                                     "DTSTAMP:20210301T080000Z\nUID:") +
                      uid + QLatin1Char('\n') + recurrenceID +
                      QStringLiteral("\nSEQUENCE:0\nSUMMARY:Plan (bozuk)\n"));
    };
    const QStringList shown = {QStringLiteral("2021-03-03T09:00Z Plan"),
                               QStringLiteral("2021-03-10T09:00Z Plan"),
                               QStringLiteral("2021-03-18T09:00Z Plan (perşembe)"),
                               QStringLiteral("2021-03-24T09:00Z Plan")};
    const auto problem = [](const char* value) {
        return QStringLiteral("%1: “Plan (bozuk)” etkinliğinin değiştirilmiş bir tekrarının "
                              "RECURRENCE-ID değeri “") +
               QString::fromLatin1(value) + QStringLiteral("” okunamadı; yalnızca o atlandı");
    };
    return {
        {"a date of nine digits",
         series(QStringLiteral("nine@google.com"),
                QStringLiteral("RECURRENCE-ID;VALUE=DATE:202131012")),
         "2021-03-01T00:00:00",
         "2021-04-01T00:00:00",
         shown,
         std::nullopt,
         {problem("202131012")}},
        {"a time of five digits",
         series(QStringLiteral("five@test"),
                QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20210310T10000")),
         "2021-03-01T00:00:00",
         "2021-04-01T00:00:00",
         shown,
         std::nullopt,
         {problem("20210310T10000")}},
    };
}

// Two events written with one UID, no RECURRENCE-ID and nothing that tells them apart: the
// last written is shown, and each one left out is named.
inline QList<Case> sameVersions() {
    const auto meeting = [](const char* start, const char* title) {
        return vevent(QStringLiteral("UID:event_1234@meetup.com\nSEQUENCE:2\n"
                                     "DTSTAMP:20200501T000000Z\nDTSTART:") +
                      QString::fromLatin1(start) + QStringLiteral("\nSUMMARY:") +
                      QString::fromUtf8(title) + QLatin1Char('\n'));
    };
    const auto problem = [](const char* title, const char* start) {
        return QStringLiteral("%1: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, “") +
               QString::fromUtf8(title) + QStringLiteral("” (") + QString::fromLatin1(start) +
               QStringLiteral(") atlandı");
    };
    return {
        {"two meetings under one UID",
         meeting("20200601T100000Z", "İlk yazılan") + meeting("20200601T130000Z", "Son yazılan"),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T13:00Z Son yazılan")},
         std::nullopt,
         {problem("İlk yazılan", "20200601T100000Z")}},
        {"three copies: each one left out is named",
         meeting("20200601T080000Z", "Bir") + meeting("20200601T090000Z", "İki") +
             meeting("20200601T100000Z", "Üç"),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Üç")},
         std::nullopt,
         {problem("Bir", "20200601T080000Z"), problem("İki", "20200601T090000Z")}},
        // A copy written twice over loses nothing: nothing to name.
        {"one meeting written twice",
         meeting("20200601T100000Z", "Aynı") + meeting("20200601T100000Z", "Aynı"),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Aynı")}},
        // Told apart by their stamps: nothing to name.
        {"a later DTSTAMP",
         vevent(QStringLiteral("UID:stamped@test\nDTSTAMP:20200510T000000Z\n"
                               "DTSTART:20200601T120000Z\nSUMMARY:Sonraki\n")) +
             vevent(QStringLiteral("UID:stamped@test\nDTSTAMP:20200501T000000Z\n"
                                   "DTSTART:20200601T100000Z\nSUMMARY:Önceki\n")),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T12:00Z Sonraki")}},
    };
}

// A daily series from 2010 with each of its occurrences in 2020 moved to the afternoon. `rule`
// is written as is: a rule with COUNT is iterated from its start.
inline Case dailySeriesMovedEveryDay(const char* name, const char* rule) {
    const QTimeZone berlin("Europe/Berlin");
    QString components = vevent(QStringLiteral("UID:daily@test\nDTSTAMP:20100101T000000Z\n"
                                               "DTSTART;TZID=Europe/Berlin:20100104T090000\n"
                                               "DTEND;TZID=Europe/Berlin:20100104T093000\n"
                                               "RRULE:") +
                                QString::fromLatin1(rule) + QStringLiteral("\nSUMMARY:Günlük\n"));
    QStringList expected;
    for (QDate day(2020, 1, 1); day.year() == 2020; day = day.addDays(1)) {
        const QString date = day.toString(QStringLiteral("yyyyMMdd"));
        components += vevent(QStringLiteral("UID:daily@test\nDTSTAMP:20100101T000000Z\n"
                                            "RECURRENCE-ID;TZID=Europe/Berlin:") +
                             date + QStringLiteral("T090000\nDTSTART;TZID=Europe/Berlin:") + date +
                             QStringLiteral("T140000\nDTEND;TZID=Europe/Berlin:") + date +
                             QStringLiteral("T143000\nSUMMARY:Günlük (öğleden sonra)\n"));
        expected.append(QDateTime(day, QTime(14, 0), berlin)
                            .toUTC()
                            .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm'Z'")) +
                        QStringLiteral(" Günlük (öğleden sonra)"));
    }
    // 366 moves of a series counted from 2010: on a slow machine (the address sanitizer) the
    // file may meet its time bound once every move is shown, which is said as the file's cut.
    return {name,
            components,
            "2020-01-01T00:00:00",
            "2021-01-01T00:00:00",
            expected,
            std::nullopt,
            {},
            QStringList{QStringLiteral("%1: okuması çok uzun sürüyor; bir kısmı okunmadı")}};
}

// A series whose rule is cut off (it counts its minutes from 2010), with moves in 2020: the cut
// is said once, though both the look at the moves and the window's expansion meet it, and the
// moves, which it cannot judge, are shown. (One rule: a second would take the file past its
// time bound, and a file cut off by time is said apart, as too costly to read; on a loaded
// machine the one rule's 50,000 steps may take it there too.)
inline Case cutOffSeriesWithMoves() {
    QString components = vevent(QStringLiteral("UID:minutes@test\nDTSTAMP:20100101T000000Z\n"
                                               "DTSTART:20100104T090000Z\n"
                                               "RRULE:FREQ=MINUTELY;COUNT=9000000\n"
                                               "SUMMARY:Dakikalık\n"));
    QStringList expected;
    for (int day = 1; day <= 3; ++day) {
        components += vevent(QStringLiteral("UID:minutes@test\nDTSTAMP:20100101T000000Z\n"
                                            "RECURRENCE-ID:2020060%1T090000Z\n"
                                            "DTSTART:2020060%1T140000Z\nSUMMARY:Taşınan\n")
                                 .arg(day));
        expected.append(QStringLiteral("2020-06-0%1T14:00Z Taşınan").arg(day));
    }
    return {"a cut-off series with three moves",
            components,
            "2020-06-01T00:00:00",
            "2020-06-04T00:00:00",
            expected,
            std::nullopt,
            {QStringLiteral("%1: “Dakikalık” yinelemesi çok fazla tekrar üretiyor; sonrası "
                            "alınmadı")},
            QStringList{QStringLiteral("%1: okuması çok uzun sürüyor; bir kısmı okunmadı")}};
}

} // namespace orvel::testing::overrides
