/*
 * Checks what the store's write calls do to calendar files on disk. A test puts an .ics file, a
 * link or a calendar folder in place, calls saveNewEvent, moveEvent, setParticipation or
 * defaultCalendarForNewEvents, then looks at the result from two sides: the events the store reads
 * back, and the files themselves. The second side matters because a write must keep properties the
 * store has no use for, keep times in their written zone, and leave the bytes alone when it
 * refuses. The shared text of three events and the new-event builder below supply the input, so
 * changing their dates or attendees shifts expectations in several tests.
 */
#include "CalendarFolderFixture.h"

using namespace orvel;
using orvel::testing::CalendarFolderTest;
using orvel::testing::TimeZoneGuard;

namespace {

// One event of each shape a write must handle: an endless weekly series, a single timed event and
// an all-day date without an end. Istanbul is three hours ahead of UTC in December, so the series'
// 10:00 start is 07:00Z, the time that appears in occurrence identifiers such as
// series@test/20261208T070000Z. The custom field is there to be preserved, and the single event
// lists only Can, so a reply to it has no attendee to change.
const QString series =
    QStringLiteral("BEGIN:VEVENT\n"
                   "UID:series@test\n"
                   "DTSTART;TZID=Europe/Istanbul:20261201T100000\n"
                   "DTEND;TZID=Europe/Istanbul:20261201T103000\n"
                   "RRULE:FREQ=WEEKLY\n"
                   "SUMMARY:Haftalık\n"
                   "X-CUSTOM-FIELD:korunmalı\n"
                   "ATTENDEE;CN=Ben;PARTSTAT=NEEDS-ACTION:mailto:me@example.com\n"
                   "ATTENDEE;CN=Can;PARTSTAT=ACCEPTED:mailto:can@example.com\n"
                   "END:VEVENT\n"
                   "BEGIN:VEVENT\n"
                   "UID:single@test\n"
                   "DTSTART;TZID=Europe/Istanbul:20261203T150000\n"
                   "DTEND;TZID=Europe/Istanbul:20261203T160000\n"
                   "SUMMARY:Tek\n"
                   "ATTENDEE;PARTSTAT=ACCEPTED:mailto:can@example.com\n"
                   "END:VEVENT\n"
                   "BEGIN:VEVENT\n"
                   "UID:holiday@test\n"
                   "DTSTART;VALUE=DATE:20261205\n"
                   "SUMMARY:Tatil\n"
                   "END:VEVENT\n");

// Fills every field the tests look at, so a caller can reset the optional ones it wants absent.
// The two times are 1,800 seconds apart, a meeting of 30 minutes, and fall on 12 December, clear
// of the windows in which the series is counted.
EventStoreNewEvent newEvent(const QString& calendar) {
    return EventStoreNewEvent{QStringLiteral("Hızlı toplantı"),
                              Date::fromUnix(1'797'000'000), // 2026-12-12T13:20:00Z
                              Date::fromUnix(1'797'001'800),
                              calendar,
                              QStringLiteral("Notlar"),
                              QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))};
}

} // namespace

TEST_F(CalendarFolderTest, NewEventGoesIntoTheCalendarFileAndKeepsTheRest) {
    write(QStringLiteral("work.ics"), calendar(series));

    const auto saved = store->saveNewEvent(newEvent(QStringLiteral("work.ics")));

    // The result has two layers, an error or a success, and within the success an optional
    // identifier. Both must be checked before the double dereference below.
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(saved->has_value());
    const auto created = store->event(**saved);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, QStringLiteral("Hızlı toplantı"));
    EXPECT_EQ(created->start, Date::fromUnix(1'797'000'000));
    EXPECT_EQ(created->end, Date::fromUnix(1'797'001'800));
    EXPECT_EQ(created->notes, QStringLiteral("Notlar"));
    EXPECT_EQ(created->url, QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")));
    EXPECT_EQ(created->calendarIdentifier, QStringLiteral("work.ics"));
    // On 1 December only the first weekly occurrence, at 07:00Z, falls in the window. The count of
    // one shows that the save neither lost nor duplicated the series already in the file.
    EXPECT_EQ(query("2026-12-01T00:00:00", "2026-12-02T00:00:00").events.size(), 1);
    EXPECT_TRUE(contents(QStringLiteral("work.ics")).contains("X-CUSTOM-FIELD:korunmalı"));
}

TEST_F(CalendarFolderTest, NewEventWithoutNotesOrLinkHasNeither) {
    write(QStringLiteral("work.ics"), QString());
    auto plain = newEvent(QStringLiteral("work.ics"));
    plain.notes.reset();
    plain.url.reset();

    const auto saved = store->saveNewEvent(plain);

    ASSERT_TRUE(saved.has_value() && saved->has_value());
    const auto created = store->event(**saved);
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->notes);
    EXPECT_FALSE(created->url);
}

// A calendar can also be a folder, known by its folder name and holding one file per event. The
// new event's file takes the returned identifier as its name, and it has to be a complete
// VCALENDAR since no other file wraps it.
TEST_F(CalendarFolderTest, NewEventInAFolderCalendarIsAnItemOfItsOwn) {
    write(QStringLiteral("team/displayname"), QStringLiteral("Ekip"));

    const auto saved = store->saveNewEvent(newEvent(QStringLiteral("team")));

    ASSERT_TRUE(saved.has_value() && saved->has_value());
    const QString item = QStringLiteral("team/") + **saved + QStringLiteral(".ics");
    EXPECT_TRUE(QFileInfo::exists(path(item)));
    EXPECT_TRUE(contents(item).startsWith("BEGIN:VCALENDAR"));
    const auto created = store->event(**saved);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->calendarIdentifier, QStringLiteral("team"));
}

TEST_F(CalendarFolderTest, FileWithLinesLibicalCannotReadIsNeverRewritten) {
    // libical drops the unknown "FOO" line; writing the file back would lose it.
    write(QStringLiteral("odd.ics"),
          calendar(QStringLiteral("BEGIN:VEVENT\nUID:odd@test\nDTSTART:20261214T090000Z\n"
                                  "FOO;BAR=1:kept by the user\nEND:VEVENT\n")));
    const QByteArray before = contents(QStringLiteral("odd.ics"));

    const auto saved = store->saveNewEvent(newEvent(QStringLiteral("odd.ics")));
    // The moved event does exist in the file, so the expected kind is failed, not notFound: the
    // refusal is about the file as a whole and covers changes to existing events as well as
    // additions.
    const auto moved = store->moveEvent(QStringLiteral("odd@test"), 600);

    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, EventStoreWriteError::Kind::failed);
    EXPECT_TRUE(saved.error().message.contains(QStringLiteral("odd.ics")));
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error().kind, EventStoreWriteError::Kind::failed);
    EXPECT_EQ(contents(QStringLiteral("odd.ics")), before);
}

// The shift is in seconds, so -900 is 15 minutes earlier. The start of 15:00 in Istanbul is 12:00Z
// and becomes 11:45Z, which has to be written as 14:45 with the same TZID, not as a UTC time.
TEST_F(CalendarFolderTest, MovingASingleEventKeepsItsTimeZone) {
    write(QStringLiteral("work.ics"), calendar(series));

    ASSERT_TRUE(store->moveEvent(QStringLiteral("single@test"), -900).has_value());

    const auto moved = store->event(QStringLiteral("single@test"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->start, utc("2026-12-03T11:45:00"));
    EXPECT_EQ(moved->end, utc("2026-12-03T12:45:00"));
    const QByteArray file = contents(QStringLiteral("work.ics"));
    EXPECT_TRUE(file.contains("DTSTART;TZID=Europe/Istanbul:20261203T144500"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("DTEND;TZID=Europe/Istanbul:20261203T154500"));
}

TEST_F(CalendarFolderTest, MovingOneOccurrenceLeavesTheRestOfTheSeries) {
    write(QStringLiteral("work.ics"), calendar(series));
    // An occurrence is named by the series' UID and its original start in UTC: 10:00 in Istanbul
    // on 8 December is 07:00Z.
    const QString occurrence = QStringLiteral("series@test/20261208T070000Z");

    ASSERT_TRUE(store->moveEvent(occurrence, 3600).has_value());
    // The second move uses the same identifier, as it names the original slot and not the current
    // start. Shifts add up from where the occurrence now stands: 07:00Z, then 08:00Z, then 09:00Z.
    ASSERT_TRUE(store->moveEvent(occurrence, 3600).has_value());

    const auto result = query("2026-12-01T00:00:00", "2026-12-16T00:00:00");
    QList<Date> starts;
    for (const auto& found : result.events) {
        // The window also holds the single event and the holiday, which are left out by the
        // prefix.
        if (found.identifier->startsWith(QStringLiteral("series@test/"))) {
            starts.append(found.start);
        }
    }
    EXPECT_EQ(starts, (QList<Date>{utc("2026-12-01T07:00:00"), utc("2026-12-08T09:00:00"),
                                   utc("2026-12-15T07:00:00")}));
    const auto moved = withID(result, occurrence);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->end, utc("2026-12-08T09:30:00"));
    EXPECT_EQ(moved->title, QStringLiteral("Haftalık"));
    const QByteArray file = contents(QStringLiteral("work.ics"));
    // Exactly one override means the second move changed the one made by the first. Two entries
    // for one RECURRENCE-ID would be rival versions of the same occurrence.
    EXPECT_EQ(file.count("RECURRENCE-ID;TZID=Europe/Istanbul:20261208T100000"), 1)
        << file.toStdString();
    // Once in the series and once in the override, which must carry over the fields of the event
    // it stands in for.
    EXPECT_EQ(file.count("X-CUSTOM-FIELD:korunmalı"), 2);
}

TEST_F(CalendarFolderTest, AllDayEventsMoveByWholeDaysOnly) {
    // An all-day date starts at midnight on the viewer's clock, so the zone is fixed to keep the
    // expected UTC start independent of the machine: midnight of 6 December in Istanbul is 21:00Z
    // on the 5th.
    const TimeZoneGuard zone("Europe/Istanbul");
    write(QStringLiteral("work.ics"), calendar(series));

    ASSERT_TRUE(store->moveEvent(QStringLiteral("holiday@test"), 86400).has_value());
    const QByteArray afterDay = contents(QStringLiteral("work.ics"));
    // A quarter of an hour cannot be expressed in a DATE value. The call must fail without
    // rounding, and the file must stay as the whole-day move left it.
    const auto refused = store->moveEvent(QStringLiteral("holiday@test"), 900);

    const auto moved = store->event(QStringLiteral("holiday@test"));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->isAllDay);
    EXPECT_EQ(moved->start, utc("2026-12-05T21:00:00"));
    EXPECT_TRUE(afterDay.contains("DTSTART;VALUE=DATE:20261206"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, EventStoreWriteError::Kind::failed);
    EXPECT_EQ(contents(QStringLiteral("work.ics")), afterDay);
}

TEST_F(CalendarFolderTest, MovingByNothingLeavesTheFileAlone) {
    write(QStringLiteral("work.ics"), calendar(series));
    const QByteArray before = contents(QStringLiteral("work.ics"));
    // Comparing bytes alone would miss a rewrite with identical content, so the modification time
    // is compared too. The occurrence has no override yet, and a shift of zero must not create
    // one.
    const auto modified = QFileInfo(path(QStringLiteral("work.ics"))).lastModified();

    ASSERT_TRUE(store->moveEvent(QStringLiteral("series@test/20261215T070000Z"), 0).has_value());

    EXPECT_EQ(contents(QStringLiteral("work.ics")), before);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("work.ics"))).lastModified(), modified);
}

TEST_F(CalendarFolderTest, ReplySetsTheUsersResponseOnTheSeries) {
    write(QStringLiteral("work.ics"), calendar(series));
    // Moving one occurrence first gives the series an override with its own attendee lines. The
    // reply, sent through a different occurrence, has to reach both the series and that override.
    ASSERT_TRUE(store->moveEvent(QStringLiteral("series@test/20261208T070000Z"), 3600).has_value());

    const auto answered = store->setParticipation(QStringLiteral("series@test/20261215T070000Z"),
                                                  EventStoreParticipantStatus::accepted);
    const auto stranger = store->setParticipation(QStringLiteral("single@test"),
                                                  EventStoreParticipantStatus::declined);
    const auto missing = store->setParticipation(QStringLiteral("nobody@test"),
                                                 EventStoreParticipantStatus::declined);

    ASSERT_TRUE(answered.has_value());
    for (const auto& found : query("2026-12-01T00:00:00", "2026-12-16T00:00:00").events) {
        if (!found.identifier->startsWith(QStringLiteral("series@test/"))) {
            continue;
        }
        SCOPED_TRACE(found.identifier->toStdString());
        ASSERT_EQ(found.participants.size(), 2);
        // The participants follow the order of the ATTENDEE lines: first the user, who starts at
        // NEEDS-ACTION, then Can, whose ACCEPTED must remain as it was.
        EXPECT_TRUE(found.participants[0].isCurrentUser);
        EXPECT_EQ(found.participants[0].status, EventStoreParticipantStatus::accepted);
        EXPECT_EQ(found.participants[1].status, EventStoreParticipantStatus::accepted);
    }
    ASSERT_FALSE(stranger.has_value());
    // An event that exists but does not list the user is told apart from an identifier that
    // matches nothing.
    EXPECT_EQ(stranger.error().kind, EventStoreWriteError::Kind::notAnAttendee);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, EventStoreWriteError::Kind::notFound);
}

TEST_F(CalendarFolderTest, LinkedCalendarFileStaysALink) {
    const QString elsewhere = home.path() + QStringLiteral("/synced/work.ics");
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    {
        // The inner scope closes the file, and so flushes it, before the store reads it through
        // the link.
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(calendar(series).toUtf8());
    }
    ASSERT_TRUE(QFile::link(elsewhere, path(QStringLiteral("work.ics"))));

    const auto saved = store->saveNewEvent(newEvent(QStringLiteral("work.ics")));

    ASSERT_TRUE(saved.has_value() && saved->has_value());
    // Replacing the path with a new file would break the link and leave the synced target stale,
    // so the save has to land in the target. Its text is checked for the new UID below.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("work.ics"))).isSymLink());
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_TRUE(target.readAll().contains(("UID:" + **saved).toUtf8()));
}

TEST_F(CalendarFolderTest, DefaultCalendarIsMadeOnlyWhenNoCalendarTakesNewEvents) {
    const auto made = store->defaultCalendarForNewEvents();
    // Asking twice shows that the first call's calendar is found again and no second one is made.
    const auto again = store->defaultCalendarForNewEvents();

    ASSERT_TRUE(made);
    EXPECT_EQ(made->identifier, QStringLiteral("Orvel.ics"));
    EXPECT_EQ(made->title, QStringLiteral("Orvel"));
    EXPECT_TRUE(made->allowsContentModifications);
    EXPECT_EQ(again, made);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("Orvel.ics")});
    const auto saved = store->saveNewEvent(newEvent(made->identifier));
    ASSERT_TRUE(saved.has_value() && saved->has_value());
    EXPECT_EQ(store->event(**saved)->calendarIdentifier, QStringLiteral("Orvel.ics"));
}

TEST_F(CalendarFolderTest, AnExistingCalendarIsTheDefaultAndNothingIsMade) {
    write(QStringLiteral("team/displayname"), QStringLiteral("Ekip"));

    const auto chosen = store->defaultCalendarForNewEvents();

    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->identifier, QStringLiteral("team"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Orvel.ics"))));
}

// Times written without a zone are written back on the clock they are read on: the calendar's
// X-WR-TIMEZONE, or beside a zoned start the start's, whatever the viewer's zone.
TEST_F(CalendarFolderTest, MovingKeepsTimesWithoutAZoneOnTheirClock) {
    // Both starts are zoned and both ends floating, so the end must be read on Berlin's clock even
    // for a viewer in New York. Read there, 12:00 would be 17:00Z instead of 11:00Z and the event
    // would last six hours too long.
    const QString berlin = QStringLiteral("BEGIN:VEVENT\nUID:berlin@test\n"
                                          "DTSTART;TZID=Europe/Berlin:20260116T110000\n"
                                          "DTEND:20260116T120000\n"
                                          "RRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Haftalık\n"
                                          "END:VEVENT\n"
                                          "BEGIN:VEVENT\nUID:once@test\n"
                                          "DTSTART;TZID=Europe/Berlin:20260117T110000\n"
                                          "DTEND:20260117T120000\nSUMMARY:Tek\nEND:VEVENT\n");
    const QString newYork = QStringLiteral("BEGIN:VEVENT\nUID:show@test\n"
                                           "DTSTART:20260115T200000\nDTEND:20260115T210000\n"
                                           "SUMMARY:Dizi\nEND:VEVENT\n"
                                           "BEGIN:VEVENT\nUID:weekly@test\n"
                                           "DTSTART:20260105T200000\nDTEND:20260105T210000\n"
                                           "RRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Pazartesi\n"
                                           "END:VEVENT\n");
    const QString newYorkHeader = QStringLiteral("X-WR-TIMEZONE:America/New_York\n");
    // The shift is in seconds, start and end are the moved times in UTC, and written is text the
    // file must then contain.
    struct Case {
        const char* name;
        const char* viewer;
        QString file;
        const char* identifier;
        double shift;
        const char* start;
        const char* end;
        const char* written;
    };
    // In the last case 20:00 on 5 January in New York is 01:00Z on the 6th, hence the identifier's
    // date. After an hour's move the start is 02:00Z, while RECURRENCE-ID keeps the original slot
    // on the calendar's own clock, 20260105T200000.
    const Case cases[] = {
        {"an occurrence of a zoned series with a floating end", "America/New_York",
         calendar(berlin), "berlin@test/20260123T100000Z", 3600, "2026-01-23T11:00:00",
         "2026-01-23T12:00:00", "DTEND:20260123T130000"},
        {"a zoned event with a floating end", "America/New_York", calendar(berlin), "once@test",
         -900, "2026-01-17T09:45:00", "2026-01-17T10:45:00", "DTEND:20260117T114500"},
        {"a floating event of a calendar with a zone", "Europe/Berlin",
         calendar(newYork, newYorkHeader), "show@test", 3600, "2026-01-16T02:00:00",
         "2026-01-16T03:00:00", "DTSTART:20260115T210000"},
        {"an occurrence of a floating series of a calendar with a zone", "Europe/Berlin",
         calendar(newYork, newYorkHeader), "weekly@test/20260106T010000Z", 3600,
         "2026-01-06T02:00:00", "2026-01-06T03:00:00", "RECURRENCE-ID:20260105T200000"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const TimeZoneGuard zone(item.viewer);
        // Each case overwrites the same file, so no move carries over from the case before.
        write(QStringLiteral("work.ics"), item.file);
        ASSERT_TRUE(store->moveEvent(QString::fromLatin1(item.identifier), item.shift));
        const auto moved = store->event(QString::fromLatin1(item.identifier));
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->start, utc(item.start));
        EXPECT_EQ(moved->end, utc(item.end));
        EXPECT_TRUE(contents(QStringLiteral("work.ics")).contains(item.written))
            << contents(QStringLiteral("work.ics")).toStdString();
    }
}
