// The system source and the calendar store over real iCalendar files in a temporary home.

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "CalendarTestSupport.h"
#include "Platform/EventStore/ICalendarEventStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <ctime>
#include <thread>

using namespace orvel;
using orvel::testing::awaitResult;
using orvel::testing::utc;

namespace {

// The body must be whole lines, each ending in a bare \n, because END:VCALENDAR is appended
// directly after it. Line ends become CRLF only when the text is written to a file.
QString vcalendar(const QString& body) {
    return QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//EN\n") + body +
           QStringLiteral("END:VCALENDAR\n");
}

// Four ways of giving a time meet here: a zone defined in the file (Ofis, fixed at +03:00), a
// changed occurrence of a series, an all-day date without an end, and a floating time with no
// zone. The weekly series starts on Monday 7 December at 10:00, which is 07:00 UTC; the 14th is
// excluded and the 21st is moved to Tuesday the 22nd at 16:00. The blanks around the first summary
// are deliberate input for the title check.
const QString team = QStringLiteral(
    "X-WR-CALNAME:Ekip\n"
    "BEGIN:VTIMEZONE\nTZID:Ofis\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
    "TZOFFSETFROM:+0300\nTZOFFSETTO:+0300\nEND:STANDARD\nEND:VTIMEZONE\n"
    "BEGIN:VEVENT\nUID:sync@team\nDTSTART;TZID=Ofis:20261207T100000\n"
    "DTEND;TZID=Ofis:20261207T101500\nRRULE:FREQ=WEEKLY;BYDAY=MO\n"
    "EXDATE;TZID=Ofis:20261214T100000\nSUMMARY:  Haftalık eşgüdüm \n"
    "ORGANIZER;CN=Ayşe Demir:mailto:ayse@example.com\n"
    "ATTENDEE;CN=Ayşe Demir;PARTSTAT=ACCEPTED:mailto:ayse@example.com\n"
    "ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.com\n"
    "ATTENDEE;CN=Salon;CUTYPE=ROOM;PARTSTAT=ACCEPTED:mailto:salon@example.com\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\nUID:sync@team\nRECURRENCE-ID;TZID=Ofis:20261221T100000\n"
    "DTSTART;TZID=Ofis:20261222T160000\nDTEND;TZID=Ofis:20261222T163000\n"
    "SUMMARY:Haftalık eşgüdüm (salı)\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:offsite@team\nDTSTART;VALUE=DATE:20261216\nSUMMARY:Dış toplantı\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\nUID:lunch@team\nDTSTART:20261216T120000\nDTEND:20261216T130000\n"
    "SUMMARY:Öğle\nEND:VEVENT\n");

// Time zone of the process for the test's lifetime.
class LocalZone {
public:
    // Setting TZ alone is not enough: tzset() makes the C library take up the new value. The
    // destructor side needs the same pair of steps in the same order, which the member order below
    // provides.
    explicit LocalZone(const char* zone)
        : m_guard("TZ", QByteArray(zone)) {
        ::tzset();
    }

private:
    struct Retzset {
        ~Retzset() { ::tzset(); }
    };
    Retzset m_retzset; // destroyed after m_guard has put TZ back
    testsupport::EnvironmentGuard m_guard;
};

// Members are built before the constructor body runs, so the temporary home, the zone and the
// EMAIL variable are in place before the store is given its folder path, and the folder with
// team.ics is created after that. Destruction runs the other way, so the provider goes before the
// scheduler and the home it works with.
class SystemSourceOnFiles : public ::testing::Test {
protected:
    SystemSourceOnFiles() {
        QDir().mkpath(ICalendarEventStore::defaultFolder());
        write(QStringLiteral("team.ics"), vcalendar(team));
    }

    // Takes text with bare \n and writes CRLF, the line end iCalendar prescribes; text that
    // already had CRLF would end up with a doubled \r. An existing file of that name is replaced.
    // ASSERT_TRUE needs a function returning void and leaves just this function, so a failed open
    // is reported while the caller carries on.
    void write(const QString& name, const QString& body) {
        QFile file(QDir(ICalendarEventStore::defaultFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString(body).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    }

    // The empty set of calendar IDs means no restriction, so events from all files in the folder
    // come back. The answer arrives through the scheduler, which awaitResult is given for that
    // reason.
    std::expected<CalendarEvents, CalendarProviderError> events(Date from, Date to) {
        return awaitResult<std::expected<CalendarEvents, CalendarProviderError>>(
            scheduler, [&](auto done) { provider->events(from, to, {}, done); });
    }

    testsupport::TemporaryHome home;
    // Istanbul is at UTC+3 in December 2026, and this zone decides what the all-day date and the
    // floating lunch time mean. In another zone the expected UTC times of those two events would
    // differ.
    LocalZone zone{"Europe/Istanbul"};
    testsupport::EnvironmentGuard email{"EMAIL", QByteArray("Ben <me@example.com>")};
    ManualScheduler scheduler;
    std::shared_ptr<EventKitCalendarProvider> provider = std::make_shared<EventKitCalendarProvider>(
        std::make_shared<ICalendarEventStore>(ICalendarEventStore::defaultFolder(), scheduler),
        scheduler);
};

} // namespace

TEST_F(SystemSourceOnFiles, MeetingsOfAMonthAsTheSharedModelsRecords) {
    const auto result = events(utc("2026-12-01T00:00:00"), utc("2027-01-01T00:00:00"));

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->partialFailure);
    // Times are kept as UTC text and go through utc() at the comparison, so the table does not
    // depend on the process's zone.
    struct Expected {
        const char* id;
        const char* start;
        const char* end;
        bool isAllDay;
    };
    // Rows are in order of start. An occurrence's id is the UID plus its original start in UTC, so
    // the meeting moved to the 22nd (16:00 at +03:00, thus 13:00 UTC) keeps 20261221T070000Z. The
    // all-day event of the 16th runs from local midnight, 21:00 UTC on the 15th, for one day as it
    // has no end. Floating lunch at 12:00 becomes 09:00 UTC. The excluded 14th has no row.
    const Expected expected[] = {
        {"sync@team/20261207T070000Z", "2026-12-07T07:00:00", "2026-12-07T07:15:00", false},
        {"offsite@team", "2026-12-15T21:00:00", "2026-12-16T21:00:00", true},
        {"lunch@team", "2026-12-16T09:00:00", "2026-12-16T10:00:00", false},
        {"sync@team/20261221T070000Z", "2026-12-22T13:00:00", "2026-12-22T13:30:00", false},
        {"sync@team/20261228T070000Z", "2026-12-28T07:00:00", "2026-12-28T07:15:00", false},
    };
    // This has to be an ASSERT: the loop and the checks after it index into the list. std::ssize
    // gives a signed count to match Qt's signed size().
    ASSERT_EQ(result->events.size(), std::ssize(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const MeetingEvent& meeting = result->events[static_cast<qsizetype>(index)];
        SCOPED_TRACE(expected[index].id);
        EXPECT_EQ(meeting.id, QString::fromLatin1(expected[index].id));
        EXPECT_EQ(meeting.start, utc(expected[index].start));
        EXPECT_EQ(meeting.end, utc(expected[index].end));
        EXPECT_EQ(meeting.isAllDay, expected[index].isAllDay);
        // A calendar is identified by its file name, while its title comes from X-WR-CALNAME when
        // the file has one.
        EXPECT_EQ(meeting.calendarID, QStringLiteral("team.ics"));
    }

    // The first row is an unchanged occurrence, so it shows the series' own data, with the blanks
    // around the summary trimmed.
    const MeetingEvent& first = result->events[0];
    EXPECT_EQ(first.title, QStringLiteral("Haftalık eşgüdüm"));
    EXPECT_EQ(first.organizerName, QStringLiteral("Ayşe Demir"));
    EXPECT_EQ(first.selfStatus, ParticipantStatus::tentative);
    // Salon is missing because its CUTYPE is ROOM: rooms are not listed as attendees. The two
    // flags are organizer and current user; Ayşe is the organizer since her address matches the
    // ORGANIZER line, and the user is found through EMAIL.
    EXPECT_EQ(
        first.attendees,
        (QList<MeetingAttendee>{{QStringLiteral("ayse@example.com"), QStringLiteral("Ayşe Demir"),
                                 ParticipantStatus::accepted, true, false},
                                {QStringLiteral("me@example.com"), QStringLiteral("me"),
                                 ParticipantStatus::tentative, false, true}}));
    // Index 3 is the moved occurrence, which takes its title from its own VEVENT and not from the
    // series.
    EXPECT_EQ(result->events[3].title, QStringLiteral("Haftalık eşgüdüm (salı)"));
}

TEST_F(SystemSourceOnFiles, StoreShowsWhatLoadedAndSaysWhichFileFailed) {
    // The text stops before END:VEVENT and END:VCALENDAR, so this file fails as a whole while
    // team.ics beside it still reads.
    write(QStringLiteral("broken.ics"), QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\n"));
    Date clock = utc("2026-12-16T08:00:00");
    CalendarStore store(
        provider, [&] { return clock; }, scheduler, 2, 604'800, 7'200);

    bool finished = false;
    store.refresh([&] { finished = true; });
    // The read finishes on another thread and its answer waits in the scheduler, so the predicate
    // has to run posted work itself. Waiting on the flag alone would time out.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return finished;
    }));

    const CalendarSnapshot& snapshot = store.snapshot();
    // Seen from 16 December 08:00 UTC, the moved meeting on the 22nd at 13:00 is near enough to be
    // held, and the one on the 28th is not. The meeting of the 7th is already past.
    EXPECT_EQ(snapshot.events.size(), 3); // offsite, lunch and the moved weekly meeting
    // A read in which one file failed still counts as a successful refresh: the time is recorded
    // and the data is fresh, with the error standing beside it.
    EXPECT_EQ(snapshot.lastSuccessfulRefresh, clock);
    ASSERT_TRUE(snapshot.lastError);
    EXPECT_TRUE(snapshot.lastError->message.contains(QStringLiteral("broken.ics")));
    EXPECT_EQ(snapshot.freshness(clock), DataFreshness::fresh);
    QStringList titles;
    for (const auto& calendar : snapshot.calendars) {
        titles.append(calendar.title);
    }
    // The unreadable file is listed too, titled by its file name without the extension as no
    // calendar name could be read from it.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("broken"), QStringLiteral("Ekip")}));
}

// A calendar that cannot be read leads the store's summary, whatever the order of the files, and
// the lines about calendars that were read all the same (two copies of one event, a change of one
// occurrence left out) follow it; each calendar lists its own lines. A read with nothing failed
// leads with such a line, and says so.
TEST_F(SystemSourceOnFiles, StoreSaysFailedCalendarsBeforeProblemsOfThoseThatRead) {
    // Both events share UID and DTSTAMP and have no SEQUENCE, so nothing but their order in the
    // file can decide. The later one, at 13:00, is shown and the one at 10:00 is reported as
    // skipped.
    const QString twoVersions = vcalendar(QStringLiteral(
        "BEGIN:VEVENT\nUID:twice@test\nDTSTAMP:20261201T080000Z\nDTSTART:20261216T100000Z\n"
        "SUMMARY:İlk yazılan\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:twice@test\nDTSTAMP:20261201T080000Z\nDTSTART:20261216T130000Z\n"
        "SUMMARY:Son yazılan\nEND:VEVENT\n"));
    const QString twoVersionsLine =
        QStringLiteral("ayni-uid.ics: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, "
                       "“İlk yazılan” (20261216T100000Z) atlandı");
    // The RECURRENCE-ID has nine digits, so it is neither a date (eight digits) nor a date with a
    // time. The change cannot be tied to an occurrence and is left out, while the series and its
    // calendar still read.
    const QString brokenMove = vcalendar(QStringLiteral(
        "BEGIN:VEVENT\nUID:plan@test\nDTSTART:20261214T090000Z\nDTEND:20261214T100000Z\n"
        "RRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Plan\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:plan@test\nRECURRENCE-ID:202612211\nDTSTART:20261222T090000Z\n"
        "DTEND:20261222T100000Z\nSUMMARY:Plan (bozuk)\nEND:VEVENT\n"));
    const QString brokenMoveLine =
        QStringLiteral("degisik.ics: “Plan (bozuk)” etkinliğinin değiştirilmiş bir tekrarının "
                       "RECURRENCE-ID değeri “202612211” okunamadı; yalnızca o atlandı");
    // A series whose rule names every second of the year, from a start inside its year: its
    // file is too costly to read, a calendar that fails, and the line naming the series is its
    // failure.
    QStringList sixty;
    for (int value = 0; value < 60; ++value) {
        sixty.append(QString::number(value));
    }
    // One arg() fills both lists, because it replaces every occurrence of %1. With 24 hours, 60
    // minutes and 60 seconds the rule yields 86,400 times for a single day.
    const QString everySecond = vcalendar(
        QStringLiteral("BEGIN:VEVENT\nUID:dense@test\nDTSTART:20261103T071233Z\n"
                       "RRULE:FREQ=YEARLY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,"
                       "19,20,21,22,23;BYMINUTE=%1;BYSECOND=%1\nSUMMARY:Her saniye\nEND:VEVENT\n")
            .arg(sixty.join(QLatin1Char(','))));
    // A null failing name means that no bad file is written in that round, and the content is then
    // unused.
    struct Case {
        const char* name;
        const char* failing;
        QString content;
        QString summary;
        bool leadsWithProblem;
    };
    // The number in brackets counts the lines after the leading one. With a failing file there are
    // three lines, so two remain; without it the two problem lines give one and one more. Both
    // failing names sort after ayni-uid.ics and degisik.ics, so taking files in name order would
    // not put their failure first.
    const Case cases[] = {
        {"a file that cannot be read among them", "zbozuk.ics",
         QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\n"),
         QStringLiteral("zbozuk.ics: iCalendar takvimi olarak okunamadı (ve 2 sorun daha)"), false},
        {"a file too costly to read among them", "pahali.ics", everySecond,
         QStringLiteral("pahali.ics: “Her saniye” yinelemesinin okunması çok uzun sürüyor; "
                        "yinelenmedi (ve 2 sorun daha)"),
         false},
        {"nothing failed",
         nullptr,
         {},
         twoVersionsLine + QStringLiteral(" (ve 1 sorun daha)"),
         true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        write(QStringLiteral("ayni-uid.ics"), twoVersions);
        write(QStringLiteral("degisik.ics"), brokenMove);
        // Both names are removed in each round, so the bad file of the round before cannot add its
        // failure to this one. Removing a file that is not there just returns false. The fixture's
        // team.ics stays and adds no line to the summary.
        for (const char* name : {"zbozuk.ics", "pahali.ics"}) {
            QFile::remove(QDir(ICalendarEventStore::defaultFolder()).filePath(name));
        }
        if (item.failing != nullptr) {
            write(QString::fromLatin1(item.failing), item.content);
        }
        const Date clock = utc("2026-12-16T08:00:00");
        // A new store for each round starts without the last round's snapshot, so the error
        // checked below comes from this read. The provider is shared, and has to notice that the
        // files have changed.
        CalendarStore store(
            provider, [&] { return clock; }, scheduler, 2, 604'800, 7'200);
        bool finished = false;
        store.refresh([&] { finished = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return finished;
        }));

        const CalendarSnapshot& snapshot = store.snapshot();
        ASSERT_TRUE(snapshot.lastError);
        EXPECT_EQ(snapshot.lastError->message, item.summary);
        // The function is given the calendars as well as the message, since the text alone does
        // not tell a failure from a problem of a calendar that was read.
        EXPECT_EQ(leadsWithReadableProblem(snapshot.lastError->message, snapshot.calendars),
                  item.leadsWithProblem);
        QHash<QString, CalendarInfo> calendars;
        for (const CalendarInfo& calendar : snapshot.calendars) {
            calendars.insert(calendar.id, calendar);
        }
        EXPECT_EQ(calendars[QStringLiteral("ayni-uid.ics")].failure, std::nullopt);
        EXPECT_EQ(calendars[QStringLiteral("ayni-uid.ics")].problems, QStringList{twoVersionsLine});
        EXPECT_EQ(calendars[QStringLiteral("degisik.ics")].failure, std::nullopt);
        EXPECT_EQ(calendars[QStringLiteral("degisik.ics")].problems, QStringList{brokenMoveLine});
        if (item.failing != nullptr) {
            const QString failing = QString::fromLatin1(item.failing);
            // operator[] on a QHash inserts a default entry for a missing key, so presence is
            // checked before the entry is looked up.
            ASSERT_TRUE(calendars.contains(failing));
            EXPECT_NE(calendars[failing].failure, std::nullopt);
        }
    }
}

TEST_F(SystemSourceOnFiles, QuickMeetingIsWrittenAndReadBackAfterTheChangeSignal) {
    Date clock = utc("2026-12-16T08:00:00");
    CalendarStore store(
        provider, [&] { return clock; }, scheduler, 2, 604'800, 7'200);
    // This test relies on start() and not on a refresh() of its own, so that the read that finds
    // the new meeting is the one set off by the write.
    store.start(180);
    const auto writer = store.writingProvider();
    ASSERT_NE(writer, nullptr);

    // The three empty options are calendar, notes and link; without a calendar the source chooses
    // where the event goes. The meeting lies an hour after the store's clock, which stays fixed
    // even when the scheduler advances.
    const auto created =
        awaitResult<std::expected<QString, CalendarWriteError>>(scheduler, [&](auto done) {
            writer->createEvent(QStringLiteral("Hızlı toplantı"), utc("2026-12-16T09:00:00"),
                                utc("2026-12-16T09:15:00"), std::nullopt, std::nullopt,
                                std::nullopt, done);
        });
    ASSERT_TRUE(created.has_value()) << created.error().message.toStdString();
    // The write signals a change; the store reads again after its throttle.
    scheduler.advance(2);
    // Advancing the scheduler by the store's throttle of 2 lets the read begin, but it ends on
    // another thread in real time. So the snapshot is polled, with posted work run on each pass,
    // until the id returned by the write appears.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        for (const auto& event : store.snapshot().events) {
            if (event.id == *created) {
                return true;
            }
        }
        return false;
    }));
}

// Without the fixture there is no team.ics, so the write finds an empty folder and has to create
// the calendar itself.
TEST(SystemSourceOnAFreshInstall, QuickMeetingGoesIntoANewCalendarNamedOrvel) {
    testsupport::TemporaryHome home;
    ManualScheduler scheduler;
    QDir().mkpath(ICalendarEventStore::defaultFolder()); // access granted, nothing synced yet
    EventKitCalendarProvider provider(
        std::make_shared<ICalendarEventStore>(ICalendarEventStore::defaultFolder(), scheduler),
        scheduler);

    const auto created =
        awaitResult<std::expected<QString, CalendarWriteError>>(scheduler, [&](auto done) {
            provider.createEvent(QStringLiteral("Hızlı toplantı"), utc("2026-12-16T09:00:00"),
                                 utc("2026-12-16T09:15:00"), std::nullopt, std::nullopt,
                                 std::nullopt, done);
        });
    // Each await finishes before the next call begins, so the list and the read both see the state
    // after the write.
    const auto calendars = awaitResult<QList<CalendarInfo>>(
        scheduler, [&](auto done) { provider.writableCalendars(done); });
    const auto read = awaitResult<std::expected<CalendarEvents, CalendarProviderError>>(
        scheduler, [&](auto done) {
            provider.events(utc("2026-12-16T00:00:00"), utc("2026-12-17T00:00:00"), {}, done);
        });

    ASSERT_TRUE(created.has_value()) << created.error().message.toStdString();
    // Exactly one calendar shows that the write made it and that nothing else was added along the
    // way.
    ASSERT_EQ(calendars.size(), 1);
    EXPECT_EQ(calendars[0].title, QStringLiteral("Orvel"));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->events.size(), 1);
    // The id handed back by the write must be the one a later read gives, or a caller could not
    // find the meeting it has just created.
    EXPECT_EQ(read->events[0].id, *created);
    EXPECT_EQ(read->events[0].calendarID, calendars[0].id);
}

TEST_F(SystemSourceOnFiles, MeetingLinkFromAConferencePropertyIsHandedOnWithTheMeeting) {
    const QString teams =
        QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0");
    // The address is joined with + because it holds escapes such as %3a and %40, which arg() would
    // take for place markers in a format string.
    write(QStringLiteral("outlook.ics"),
          vcalendar(QStringLiteral("BEGIN:VEVENT\nUID:teams@outlook\nDTSTART:20261216T130000Z\n"
                                   "DTEND:20261216T133000Z\nSUMMARY:Bütçe\n"
                                   "DESCRIPTION:Toplantıya katılmak için tıklayın\n"
                                   "X-MICROSOFT-SKYPETEAMSMEETINGURL:") +
                    teams + QStringLiteral("\nEND:VEVENT\n")));

    const auto result = events(utc("2026-12-16T12:00:00"), utc("2026-12-16T14:00:00"));

    ASSERT_TRUE(result.has_value());
    // The meeting is looked up by id since the window, 12:00 to 14:00 UTC, also overlaps the
    // fixture's all-day event of the 16th. Its position in the list is therefore not fixed by this
    // file alone.
    const auto meeting =
        std::find_if(result->events.begin(), result->events.end(),
                     [](const MeetingEvent& event) { return event.id == u"teams@outlook"; });
    ASSERT_NE(meeting, result->events.end());
    // The description holds no address, so the link can come only from the X-MICROSOFT property,
    // and the notes stay as they were written.
    EXPECT_EQ(meeting->url, QUrl(teams));
    EXPECT_EQ(meeting->notes, QStringLiteral("Toplantıya katılmak için tıklayın"));
}

// The process's end waits for the pool's jobs: a read under way when the source goes away (as it
// does when the application quits) ends at once instead of running to its end.
TEST(SystemSourceGoingAway, EndsTheReadUnderWayAtOnce) {
    testsupport::TemporaryHome home;
    ManualScheduler scheduler;
    const QDir folder(ICalendarEventStore::defaultFolder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // Plain weekly series from 1900, each counted from its start (a COUNT), so that each steps
    // through the six thousand weeks before the window: each file costs a read all a file may
    // spend.
    QString series;
    // The UID is the loop index, so the 400 series in a file are distinct. 100,000 weeks reach far
    // beyond 2026, so no series ends before the window and none can be dropped early.
    for (int index = 0; index < 400; ++index) {
        series += QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTART:19000101T090000Z\nDURATION:PT1H\n"
                                 "RRULE:FREQ=WEEKLY;COUNT=100000\nEND:VEVENT\n")
                      .arg(index);
    }
    // Twelve files of 400 series make 4,800 series to step through, which keeps the read busy well
    // past the pause below.
    for (const char* name : {"a.ics", "b.ics", "c.ics", "d.ics", "e.ics", "f.ics", "g.ics", "h.ics",
                             "i.ics", "j.ics", "k.ics", "l.ics"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vcalendar(series).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    }
    auto store = std::make_shared<ICalendarEventStore>(folder.path(), scheduler);
    // A weak pointer watches the store's lifetime without prolonging it.
    const std::weak_ptr<ICalendarEventStore> held = store;
    // The store is moved in, so the test keeps no reference. With a copy left here it would never
    // expire, and the loop below would run to its limit.
    auto provider = std::make_unique<EventKitCalendarProvider>(std::move(store), scheduler);
    provider->events(utc("2026-12-14T00:00:00"), utc("2026-12-21T00:00:00"), {}, [](auto) {});
    // The read is under way (on the source's worker) for seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The timer starts before the reset, so time spent in the provider's destructor counts towards
    // the limit.
    QElapsedTimer ending;
    ending.start();
    provider.reset();
    // The job lets go of the store when its read ends.
    while (!held.expired() && ending.elapsed() < 10'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The loop also ends after ten seconds, so the expiry is checked by itself: it tells a store
    // that was let go from a wait that ran out.
    EXPECT_TRUE(held.expired());
#ifdef __SANITIZE_ADDRESS__
    // The parse of the files, which does not look at the stop, is many times slower under the
    // address sanitizer; the read's own end still comes long before its two seconds.
    EXPECT_LT(ending.elapsed(), 3000);
#else
    EXPECT_LT(ending.elapsed(), 1000);
#endif
}
