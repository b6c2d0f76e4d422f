// Calendar files as other programs write them: an event exported with its earlier versions,
// overrides named in another form than their series, zones whose VTIMEZONE covers a few years,
// and the quirks of particular exporters. Each meeting must show once, at its true time.

#include "CalendarFolderFixture.h"
#include "CalendarZoneFixtures.h"
#include "ExportedCalendarFixtures.h"
#include "ExporterShapeFixtures.h"

using namespace orvel;
using orvel::testing::CalendarFolderTest;
using orvel::testing::TimeZoneGuard;
namespace exported = orvel::testing::exported;
namespace zoneforms = orvel::testing::zoneforms;
namespace shapes = orvel::testing::shapes;

namespace {

using exported::vevent;

// Reads every case as the only file of the folder. The process's zone is New York's, so that
// neither UTC nor the files' own zones pass for local time by chance.
class ExportedFilesTest : public CalendarFolderTest {
protected:
    // Reads each case through the same path: write, query, compare, then ask that nothing was
    // complained about. The checks are EXPECTs, so one failing case does not keep the rest from
    // being read.
    void expectRead(const QList<exported::Case>& cases) {
        for (const exported::Case& item : cases) {
            // All cases fail on the same lines below; without the case's name in the trace a
            // failure would not tell which of them it was.
            SCOPED_TRACE(item.name);
            // The name stays the same so that each case replaces the one before it. Several cases
            // share the window from 25 May to 1 July, so under separate names the events of
            // earlier ones would turn up in later results.
            write(QStringLiteral("exported.ics"), calendar(item.components));
            const auto result = query(item.from, item.to);
            // Timed events are described in UTC and all-day ones by their bare date, so the
            // expected lines do not depend on the zone the test runs in.
            EXPECT_EQ(exported::lines(exported::describe(result.events)),
                      exported::lines(item.expected));
            // The right events are not enough: the read must also be silent. This matters most
            // where nothing is expected, as for a series whose UNTIL lies before its start, which
            // must vanish without being reported as damage.
            EXPECT_TRUE(result.problems.isEmpty())
                << result.problems.join(QLatin1Char('\n')).toStdString();
        }
    }

    // GoogleTest builds a new fixture for each test, so the guard stands before the test's body
    // runs and goes with the fixture. New York is four hours behind UTC in June: a 10:00Z meeting
    // wrongly taken for local time would come out as 14:00Z.
    TimeZoneGuard zone{"America/New_York"};
};

} // namespace

// Versions share a UID. The higher SEQUENCE wins even against a later DTSTAMP: 2 stamped 1 May
// beats 1 stamped 2 May. DTSTAMP decides when SEQUENCE does not. The winner is written first in
// both single-event cases, so simply keeping the last one read would fail. A series and its
// overrides are not versions of each other: an override with SEQUENCE 2 leaves its unnumbered
// series standing.
TEST_F(ExportedFilesTest, AnEventWrittenInSeveralVersionsShowsOnlyItsLatest) {
    // Gives the Mondays 1, 8, 15 and 22 June. An excluded date still uses up its place in COUNT:
    // with EXDATE on the 8th three meetings remain and none is added on the 29th, which the window
    // up to 1 July would show.
    const QString weekly = QStringLiteral("DTSTART:20200601T100000Z\n"
                                          "DTEND:20200601T110000Z\n"
                                          "RRULE:FREQ=WEEKLY;COUNT=4\n");
    // What keeps an override is whether the winning series still has the occurrence it names, not
    // its own SEQUENCE. In the shortened series UNTIL=20200609T000000Z leaves 1 and 8 June. The
    // older override of the 8th therefore still moves it to 14:00Z, while that of the 22nd names
    // nothing and is dropped instead of showing as a meeting of its own.
    const QList<exported::Case> cases = {
        {"single event, higher SEQUENCE written first",
         vevent(QStringLiteral("UID:single@tb\nSEQUENCE:2\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART:20200601T110000Z\nSUMMARY:Yeni saat\n")) +
             vevent(QStringLiteral("UID:single@tb\nSEQUENCE:1\nDTSTAMP:20200502T000000Z\n"
                                   "DTSTART:20200601T100000Z\nSUMMARY:Eski saat\n")),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T11:00Z Yeni saat")}},
        {"single event, equal SEQUENCE, later DTSTAMP written first",
         vevent(QStringLiteral("UID:stamp@tb\nDTSTAMP:20200510T000000Z\n"
                               "DTSTART:20200601T120000Z\nSUMMARY:Sonraki\n")) +
             vevent(QStringLiteral("UID:stamp@tb\nDTSTAMP:20200501T000000Z\n"
                                   "DTSTART:20200601T100000Z\nSUMMARY:Önceki\n")),
         "2020-06-01T00:00:00",
         "2020-06-02T00:00:00",
         {QStringLiteral("2020-06-01T12:00Z Sonraki")}},
        {"series: the newer version's EXDATE holds",
         vevent(QStringLiteral("UID:series@tb\nSEQUENCE:1\nDTSTAMP:20200501T000000Z\n") + weekly +
                QStringLiteral("SUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:series@tb\nSEQUENCE:2\nDTSTAMP:20200502T000000Z\n") +
                    weekly + QStringLiteral("EXDATE:20200608T100000Z\nSUMMARY:Haftalık\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Haftalık"),
          QStringLiteral("2020-06-15T10:00Z Haftalık"),
          QStringLiteral("2020-06-22T10:00Z Haftalık")}},
        {"an override written twice: the higher SEQUENCE",
         vevent(QStringLiteral("UID:twice@tb\nDTSTAMP:20200501T000000Z\n") + weekly +
                QStringLiteral("SUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:twice@tb\nSEQUENCE:2\nDTSTAMP:20200501T000000Z\n"
                                   "RECURRENCE-ID:20200608T100000Z\n"
                                   "DTSTART:20200609T100000Z\nSUMMARY:Salıya\n")) +
             vevent(QStringLiteral("UID:twice@tb\nSEQUENCE:1\nDTSTAMP:20200502T000000Z\n"
                                   "RECURRENCE-ID:20200608T100000Z\n"
                                   "DTSTART:20200610T100000Z\nSUMMARY:Çarşambaya\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Haftalık"), QStringLiteral("2020-06-09T10:00Z Salıya"),
          QStringLiteral("2020-06-15T10:00Z Haftalık"),
          QStringLiteral("2020-06-22T10:00Z Haftalık")}},
        {"an override of an occurrence the series excludes is a deleted change",
         vevent(QStringLiteral("UID:deleted@tb\nSEQUENCE:2\nDTSTAMP:20200501T000000Z\n") + weekly +
                QStringLiteral("EXDATE:20200615T100000Z\nSUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:deleted@tb\nSEQUENCE:1\nDTSTAMP:20200501T000000Z\n"
                                   "RECURRENCE-ID:20200615T100000Z\n"
                                   "DTSTART:20200616T100000Z\nSUMMARY:Silinmiş değişiklik\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Haftalık"),
          QStringLiteral("2020-06-08T10:00Z Haftalık"),
          QStringLiteral("2020-06-22T10:00Z Haftalık")}},
        {"an override beyond the newer version's end is a deleted change; one within it stays",
         vevent(QStringLiteral("UID:shortened@tb\nSEQUENCE:1\nDTSTAMP:20200501T000000Z\n") +
                weekly + QStringLiteral("SUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:shortened@tb\nSEQUENCE:2\nDTSTAMP:20200502T000000Z\n"
                                   "DTSTART:20200601T100000Z\nDTEND:20200601T110000Z\n"
                                   "RRULE:FREQ=WEEKLY;UNTIL=20200609T000000Z\n"
                                   "SUMMARY:Haftalık\n")) +
             vevent(QStringLiteral("UID:shortened@tb\nSEQUENCE:1\nDTSTAMP:20200501T000000Z\n"
                                   "RECURRENCE-ID:20200608T100000Z\n"
                                   "DTSTART:20200608T140000Z\nSUMMARY:Öğleden sonra\n")) +
             vevent(QStringLiteral("UID:shortened@tb\nSEQUENCE:1\nDTSTAMP:20200501T000000Z\n"
                                   "RECURRENCE-ID:20200622T100000Z\n"
                                   "DTSTART:20200622T140000Z\nSUMMARY:Artık yok\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Haftalık"),
          QStringLiteral("2020-06-08T14:00Z Öğleden sonra")}},
    };
    expectRead(cases);
}

// An override that fails to find its occurrence can leave the meeting showing twice, at its old
// time and at its new one. Comparing the whole list catches the leftover as well as a missing
// change.
TEST_F(ExportedFilesTest, OverridesNamedInAnotherFormReplaceTheirOccurrence) {
    expectRead(exported::recurrenceIDForms());
}

// The expected lines give times to the minute, so an occurrence that misses a change to or from
// summer time, and so lands an hour off, fails here.
TEST_F(ExportedFilesTest, ZonesTheSystemKnowsFollowTheSystemsRules) {
    expectRead(exported::zones());
}

// UNTIL is inclusive and binds the first occurrence too: a daily all-day series from 1 June gives
// nothing with UNTIL=20200531 and one day with UNTIL=20200601. With COUNT=-1 set aside,
// UNTIL=20200615T235959Z admits 1, 8 and 15 June. The cancelled event of 3 June lies inside its
// window, so its absence comes from its STATUS.
TEST_F(ExportedFilesTest, RulesAsSomeExportersWriteThem) {
    const QList<exported::Case> cases = {
        {"a deleted series: UNTIL before the start",
         vevent(QStringLiteral("UID:deleted@wiki\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART:20200601T100000Z\nDTEND:20200601T110000Z\n"
                               "RRULE:FREQ=WEEKLY;UNTIL=20200531T000000Z\nSUMMARY:Silindi\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {}},
        {"a deleted all-day series: UNTIL the day before",
         vevent(QStringLiteral("UID:deleted-day@wiki\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART;VALUE=DATE:20200601\n"
                               "RRULE:FREQ=DAILY;UNTIL=20200531\nSUMMARY:Silindi\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {}},
        {"COUNT=-1 is no count: UNTIL bounds the rule",
         vevent(QStringLiteral("UID:count@wiki\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART:20200601T100000Z\nDTEND:20200601T110000Z\n"
                               "RRULE:FREQ=WEEKLY;COUNT=-1;UNTIL=20200615T235959Z\n"
                               "SUMMARY:Sayısız\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01T10:00Z Sayısız"), QStringLiteral("2020-06-08T10:00Z Sayısız"),
          QStringLiteral("2020-06-15T10:00Z Sayısız")}},
        // What is right already and stays so.
        {"UNTIL on the start's own day keeps the start",
         vevent(QStringLiteral("UID:oneday@wiki\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART;VALUE=DATE:20200601\n"
                               "RRULE:FREQ=DAILY;UNTIL=20200601\nSUMMARY:Bir gün\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-01 Bir gün")}},
        {"an all-day event without an end lasts its day; a cancelled one is not shown",
         vevent(QStringLiteral("UID:day@wiki\nDTSTAMP:20200501T000000Z\n"
                               "DTSTART;VALUE=DATE:20200602\nSUMMARY:Gün\n")) +
             vevent(QStringLiteral("UID:cancelled@wiki\nDTSTAMP:20200501T000000Z\n"
                                   "STATUS:CANCELLED\n"
                                   "DTSTART:20200603T100000Z\nSUMMARY:İptal\n")),
         "2020-05-25T00:00:00",
         "2020-07-01T00:00:00",
         {QStringLiteral("2020-06-02 Gün")}},
    };
    expectRead(cases);
}

// Exports write an empty DESCRIPTION or LOCATION for every event without one. An empty value
// is a value: the file is healthy and may be written to.
TEST_F(ExportedFilesTest, EmptyValuesAreValuesNotDamage) {
    // The empty values stand at both levels: DESCRIPTION and LOCATION in the event, X-WR-CALDESC
    // among the calendar's own properties.
    write(QStringLiteral("google.ics"),
          calendar(vevent(QStringLiteral("UID:empty@google\nDTSTAMP:20200501T000000Z\n"
                                         "DTSTART:20200601T100000Z\nDTEND:20200601T110000Z\n"
                                         "DESCRIPTION:\nLOCATION:\nSUMMARY:Boş notlu\n"
                                         "CLASS:PUBLIC\nTRANSP:OPAQUE\n")),
                   QStringLiteral("X-WR-CALDESC:\nX-WR-CALNAME:İş\n")));
    // The counterpart that keeps the test honest: accepting empty values must not switch off the
    // detection of lines that cannot be read. The line number in the failure expected below counts
    // from the top of the file, so it shifts if calendar() writes more or fewer lines ahead of the
    // event.
    write(QStringLiteral("damaged.ics"),
          calendar(vevent(QStringLiteral("UID:bad@test\nDTSTAMP:20200501T000000Z\n"
                                         "DTSTART:yarın sabah\nSUMMARY:Bozuk\n"))));

    // Keyed by identifier, which is the file's name here, so the checks do not rest on the order
    // in which the store lists its calendars.
    QHash<QString, EventStoreCalendar> listed;
    for (const EventStoreCalendar& listedCalendar : store->calendars()) {
        listed.insert(listedCalendar.identifier, listedCalendar);
    }
    // Must stop the test: operator[] on a QHash inserts a default entry for a missing key, and the
    // check for no failure would then pass on a calendar that was never listed.
    ASSERT_TRUE(listed.contains(QStringLiteral("google.ics")));
    EXPECT_EQ(listed[QStringLiteral("google.ics")].failure, std::nullopt);
    EXPECT_TRUE(listed[QStringLiteral("google.ics")].allowsContentModifications);
    // A line that truly does not read still marks its file.
    EXPECT_EQ(listed[QStringLiteral("damaged.ics")].failure,
              QStringLiteral("Hasarlı: 7. satır okunamadı"));

    const auto result = query("2020-06-01T00:00:00", "2020-06-02T00:00:00");
    // An ASSERT because events[0] is read next and an empty list has none. The single line also
    // shows that the event in damaged.ics, which has no readable start, adds no meeting.
    ASSERT_EQ(exported::lines(exported::describe(result.events)), "2020-06-01T10:00Z Boş notlu");
    // Though the properties are present in the file, their empty values reach the event as no
    // location and no notes.
    EXPECT_FALSE(result.events[0].location);
    EXPECT_FALSE(result.events[0].notes);

    // Moving the event writes the file back whole, with no marker of an error in it.
    ASSERT_TRUE(store->moveEvent(QStringLiteral("empty@google"), 3600));
    // The shift is in seconds: 3600 takes the start from 10:00Z to 11:00Z.
    EXPECT_EQ(exported::lines(
                  exported::describe(query("2020-06-01T00:00:00", "2020-06-02T00:00:00").events)),
              "2020-06-01T11:00Z Boş notlu");
    // libical puts an X-LIC-ERROR property in place of a value it cannot parse, an empty one
    // included, and would write it out with the rest. The events would look right all the same, so
    // the file's bytes are searched.
    EXPECT_FALSE(contents(QStringLiteral("google.ics")).contains("X-LIC-ERROR"));
}

namespace {

// Every case as the only file of the folder, read by a viewer in each zone.
class ZoneFormsTest : public CalendarFolderTest {
protected:
    // Runs every case once per viewer zone. Unlike ExportedFilesTest, a case may name problems it
    // expects, and may give a separate list for a viewer in Berlin.
    void expectRead(const QList<zoneforms::Case>& cases) {
        for (const char* viewer : zoneforms::kViewerZones) {
            // Lives for one pass of the outer loop, so one viewer's zone is given up before the
            // next is set. It has to stand before the query, since reading floating times can
            // depend on the process's zone.
            const TimeZoneGuard zone(viewer);
            for (const zoneforms::Case& item : cases) {
                SCOPED_TRACE(std::string(item.name) + ", read in " + viewer);
                write(QStringLiteral("exported.ics"), calendar(item.content));
                const auto result = query(item.from, item.to);
                // Without a list for Berlin, the general one holds there too. The QByteArray makes
                // this a comparison of text; two plain C strings would be compared by address.
                // Both branches are members of the case, so the reference stays valid for the
                // whole pass.
                const QStringList& expected =
                    item.expectedInBerlin && QByteArray(viewer) == "Europe/Berlin"
                        ? *item.expectedInBerlin
                        : item.expected;
                // These descriptions carry the length in minutes beside the start, so a wrong end
                // fails as well as a wrong beginning.
                EXPECT_EQ(exported::lines(zoneforms::describe(result.events)),
                          exported::lines(expected));
                // Compared as text instead of as a flag, so that a failure prints the problems
                // that do not agree.
                EXPECT_EQ(zoneforms::unmatchedProblems(result.problems, item.problems), "");
            }
        }
    }
};

} // namespace

// A floating time has neither a Z nor a TZID. Beside a start at 10:00 in Berlin, a floating 10:00
// in June means 08:00Z, whoever reads the file.
TEST_F(ZoneFormsTest, FloatingTimesBesideAZonedStartAreOnTheSeriesClock) {
    expectRead(zoneforms::floatingBesideZonedStart());
}

// Taken on the viewer's clock instead, the same floating time would be a different instant in each
// viewer zone and could not meet one expected list in all of them.
TEST_F(ZoneFormsTest, TheCalendarsZoneIsTheZoneOfItsFloatingTimes) {
    expectRead(zoneforms::calendarZone());
}

TEST_F(ZoneFormsTest, WindowsDisplayNamesAreTheirZones) {
    expectRead(zoneforms::windowsDisplayNames());
}

// Parameters stand between a property's name and its colon, so looking for the name with the colon
// right after it would miss the zone.
TEST_F(ZoneFormsTest, TheCalendarsZoneIsReadWhateverItsParameters) {
    expectRead(shapes::calendarZoneWithParameters());
}

// A component with a RECURRENCE-ID normally needs a series to change. When it carries the rule
// itself and its UID has no series, dropping it would lose every meeting. The appended cases add a
// second version, so that choosing the latest has to work for this shape too.
TEST_F(ZoneFormsTest, AChangeWithARuleAndNoSeriesIsTheSeries) {
    QList<zoneforms::Case> cases = shapes::seriesWrittenAsChanges();
    cases.append(shapes::seriesWrittenAsChangesInTwoVersions());
    expectRead(cases);
}

// For a floating series at 10:00, an exclusion at 10:00Z strikes out the 10:00 occurrence.
// Converted to a New York viewer's clock it would become 06:00 in June and exclude nothing.
TEST_F(ZoneFormsTest, AnExclusionInUTCOfAFloatingSeriesIsItsTimeOfDay) {
    expectRead(shapes::utcExclusionsOfFloatingSeries());
}

// The change must neither follow the viewer's zone nor be taken for UTC: moved to a floating
// 14:00, a June meeting of a Berlin series takes place at 12:00Z.
TEST_F(ZoneFormsTest, FloatingChangesOfAZonedSeriesAreOnTheSeriesClock) {
    expectRead(shapes::floatingChangesOfZonedSeries());
}
