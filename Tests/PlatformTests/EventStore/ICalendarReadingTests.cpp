/*
 * Checks how the event store turns iCalendar files in a folder into events, calendars and problem
 * lines. Most tests write files through the fixture, ask the store for a window of time or for its
 * calendar list, and compare the answer with instants worked out by hand in UTC. Tests whose
 * result depends on the local zone set that zone before they write or read anything. The store
 * reads the folder as it stands at the call, so files, permissions and links have to be in place
 * first. Damaged input is checked from two sides: what the list says of the calendar, and what the
 * read says among its problems.
 */
#include "CalendarFolderFixture.h"
#include "TestSupport/FilePermissions.h"

using namespace orvel;
using orvel::testing::CalendarFolderTest;
using orvel::testing::TimeZoneGuard;

namespace {

// A series without end, every Tuesday from 1 December 2026 at 10:00 in Istanbul, which is 07:00Z.
// The 8th is excluded, and the occurrence of the 15th is moved by a second event of the same UID
// to the 17th, 14:00 to 15:00 (11:00Z to 12:00Z). Several tests rely on these exact days, so a
// change here changes their expected identifiers and starts.
const QString weeklySeries = QStringLiteral("BEGIN:VEVENT\n"
                                            "UID:weekly@test\n"
                                            "DTSTART;TZID=Europe/Istanbul:20261201T100000\n"
                                            "DTEND;TZID=Europe/Istanbul:20261201T103000\n"
                                            "RRULE:FREQ=WEEKLY\n"
                                            "EXDATE;TZID=Europe/Istanbul:20261208T100000\n"
                                            "SUMMARY:Haftalık\n"
                                            "END:VEVENT\n"
                                            "BEGIN:VEVENT\n"
                                            "UID:weekly@test\n"
                                            "RECURRENCE-ID;TZID=Europe/Istanbul:20261215T100000\n"
                                            "DTSTART;TZID=Europe/Istanbul:20261217T140000\n"
                                            "DTEND;TZID=Europe/Istanbul:20261217T150000\n"
                                            "SUMMARY:Haftalık (taşındı)\n"
                                            "END:VEVENT\n");

// Wraps property lines in one event. The lines must end in a newline of their own, because the end
// marker is appended straight after them. Calling it twice with one UID, the second time with a
// RECURRENCE-ID line, gives a series and a change of one of its occurrences.
QString event(const QString& uid, const QString& lines) {
    return QStringLiteral("BEGIN:VEVENT\nUID:") + uid + QLatin1Char('\n') + lines +
           QStringLiteral("END:VEVENT\n");
}

} // namespace

// Of the four Tuesdays in the window, 1, 8, 15 and 22 December, the 8th drops out through its
// EXDATE and the 15th appears on the 17th, which leaves three events in order of start.
TEST_F(CalendarFolderTest, WeeklySeriesSkipsExcludedDateAndShowsMovedOccurrence) {
    write(QStringLiteral("work.ics"), calendar(weeklySeries));

    const auto result = query("2026-12-01T00:00:00", "2026-12-29T00:00:00");

    ASSERT_EQ(result.events.size(), 3);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    const auto& first = result.events[0];
    EXPECT_EQ(first.identifier, QStringLiteral("weekly@test/20261201T070000Z"));
    EXPECT_EQ(first.start, utc("2026-12-01T07:00:00"));
    EXPECT_EQ(first.end, utc("2026-12-01T07:30:00"));
    EXPECT_EQ(first.title, QStringLiteral("Haftalık"));
    EXPECT_EQ(first.calendarIdentifier, QStringLiteral("work.ics"));

    const auto& moved = result.events[1];
    // A moved occurrence keeps the identifier built from the time the rule gave it, 15 December
    // 07:00Z, although it now starts on the 17th. An identifier stored before the move therefore
    // still finds the same meeting.
    EXPECT_EQ(moved.identifier, QStringLiteral("weekly@test/20261215T070000Z"));
    EXPECT_EQ(moved.start, utc("2026-12-17T11:00:00"));
    EXPECT_EQ(moved.end, utc("2026-12-17T12:00:00"));
    EXPECT_EQ(moved.title, QStringLiteral("Haftalık (taşındı)"));

    EXPECT_EQ(result.events[2].identifier, QStringLiteral("weekly@test/20261222T070000Z"));
    EXPECT_FALSE(withID(result, QStringLiteral("weekly@test/20261208T070000Z")));
}

// The window is matched against the new time of a moved occurrence, not the time its RECURRENCE-ID
// names. Matching the old time would show the meeting on a day it left, or miss it in a window
// that covers only its new day.
TEST_F(CalendarFolderTest, MovedOccurrenceFollowsItsNewTimeIntoAndOutOfTheWindow) {
    write(QStringLiteral("work.ics"), calendar(weeklySeries));

    // The week of 15 December holds no occurrence any more: it moved to the 17th.
    const auto original = query("2026-12-15T00:00:00", "2026-12-16T00:00:00");
    EXPECT_TRUE(original.events.isEmpty());
    const auto moved = query("2026-12-17T00:00:00", "2026-12-18T00:00:00");
    ASSERT_EQ(moved.events.size(), 1);
    EXPECT_EQ(moved.events[0].title, QStringLiteral("Haftalık (taşındı)"));
}

// The series starts on 6 January 2020, so 4,074 occurrences lie before the window. They must
// neither be returned nor be taken for a runaway rule: only the seven mornings from 3 to 9 March
// 2031 come back, and no problem is reported.
TEST_F(CalendarFolderTest, SeriesWithoutEndIsExpandedOnlyInsideTheWindow) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("daily@test"),
                         QStringLiteral("DTSTART:20200106T090000Z\nDTEND:20200106T091500Z\n"
                                        "RRULE:FREQ=DAILY\nSUMMARY:Sabah\n"))));

    const auto result = query("2031-03-03T00:00:00", "2031-03-10T00:00:00");

    ASSERT_EQ(result.events.size(), 7);
    EXPECT_EQ(result.events.front().start, utc("2031-03-03T09:00:00"));
    EXPECT_EQ(result.events.back().start, utc("2031-03-09T09:00:00"));
    EXPECT_TRUE(result.problems.isEmpty());
}

// Two rules with huge counts that must end differently. The one that repeats each second would
// need some 850 million steps from 2000 to reach the window, so it is given up and reported. The
// daily one reaches 14 December 2026 with its 2,540th occurrence and is shown: the work needed to
// get to the window decides, not the size of COUNT.
TEST_F(CalendarFolderTest, RuleWithAbsurdCountIsCutOffAndReported) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("runaway@test"),
                         QStringLiteral("DTSTART:20000101T000000Z\n"
                                        "RRULE:FREQ=SECONDLY;COUNT=2000000000\nSUMMARY:Kaçak\n")) +
                   event(QStringLiteral("counted@test"),
                         QStringLiteral("DTSTART:20200101T090000Z\nDTEND:20200101T100000Z\n"
                                        "RRULE:FREQ=DAILY;COUNT=999999999\nSUMMARY:Günlük\n"))));

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(result.events.size(), 1);
    EXPECT_EQ(result.events[0].title, QStringLiteral("Günlük"));
    // One problem only, for the rule that was cut off. It has to carry both the event's title and
    // the file name, so that a user can find the event in a folder of many calendars.
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems[0].contains(QStringLiteral("Kaçak")));
    EXPECT_TRUE(result.problems[0].contains(QStringLiteral("work.ics")));
}

// New York leaves daylight saving time on 1 November 2026, between the two occurrences. 09:00 is
// 13:00Z on 27 October and 14:00Z on 3 November. Adding seven times 24 hours to the first instant
// would give 13:00Z again, one hour early on the local clock; the end must shift along with the
// start.
TEST_F(CalendarFolderTest, RepeatingEventKeepsItsLocalTimeAcrossDaylightSavingChange) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("ny@test"),
                         QStringLiteral("DTSTART;TZID=America/New_York:20261027T090000\n"
                                        "DTEND;TZID=America/New_York:20261027T100000\n"
                                        "RRULE:FREQ=WEEKLY;COUNT=2\n"))));

    const auto result = query("2026-10-26T00:00:00", "2026-11-10T00:00:00");

    ASSERT_EQ(result.events.size(), 2);
    EXPECT_EQ(result.events[0].start, utc("2026-10-27T13:00:00"));
    EXPECT_EQ(result.events[1].start, utc("2026-11-03T14:00:00"));
    EXPECT_EQ(result.events[1].end, utc("2026-11-03T15:00:00"));
}

// The rule gives 1, 2 and 3 December. A cancelled change of one occurrence removes just the 2nd,
// while a cancelled event without a rule, here on the 5th, vanishes altogether. The two RDATE
// lines add the 10th and the 11th.
TEST_F(CalendarFolderTest, ExtraDatesAndCancelledOccurrences) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("extra@test"),
                         QStringLiteral("DTSTART:20261201T090000Z\nDTEND:20261201T100000Z\n"
                                        "RRULE:FREQ=DAILY;COUNT=3\n"
                                        "RDATE:20261210T120000Z\n"
                                        "RDATE;VALUE=PERIOD:20261211T120000Z/20261211T150000Z\n")) +
                   event(QStringLiteral("extra@test"),
                         QStringLiteral("RECURRENCE-ID:20261202T090000Z\nSTATUS:CANCELLED\n"
                                        "DTSTART:20261202T090000Z\n")) +
                   event(QStringLiteral("gone@test"),
                         QStringLiteral("DTSTART:20261205T090000Z\nSTATUS:CANCELLED\n"))));

    const auto result = query("2026-12-01T00:00:00", "2026-12-31T00:00:00");

    QList<Date> starts;
    for (const auto& found : result.events) {
        starts.append(found.start);
    }
    EXPECT_EQ(starts, (QList<Date>{utc("2026-12-01T09:00:00"), utc("2026-12-03T09:00:00"),
                                   utc("2026-12-10T12:00:00"), utc("2026-12-11T12:00:00")}));
    // Guards the indexing below, since the comparison of the starts above does not stop the test
    // when it fails.
    ASSERT_EQ(result.events.size(), 4);
    // An extra date given as a plain time takes the length of the series, one hour here, so it
    // ends at 13:00Z. One given as a period brings its own end, so the event of the 11th lasts
    // three hours.
    EXPECT_EQ(result.events[2].end, utc("2026-12-10T13:00:00"));
    EXPECT_EQ(result.events[3].end, utc("2026-12-11T15:00:00"));
}

TEST_F(CalendarFolderTest, TimeZonesFromTheFileTheSystemAndWindowsNames) {
    struct Case {
        const char* start;
        const char* expected;
    };
    // The same wall time, 09:00 on 14 December, under different zone names. The zone defined in
    // the file is five hours ahead, which gives 04:00Z. Berlin in winter gives 08:00Z, as does the
    // Windows name for the same offset. The name with a path in front must be recognised by its
    // ending, Asia/Tokyo, nine hours ahead, which gives midnight UTC. The last has no zone name
    // and is already in UTC.
    const Case cases[] = {
        {"DTSTART;TZID=Ofis Saati:20261214T090000", "2026-12-14T04:00:00"},
        {"DTSTART;TZID=Europe/Berlin:20261214T090000", "2026-12-14T08:00:00"},
        {"DTSTART;TZID=W. Europe Standard Time:20261214T090000", "2026-12-14T08:00:00"},
        {"DTSTART;TZID=/freeassociation.sourceforge.net/Asia/Tokyo:20261214T090000",
         "2026-12-14T00:00:00"},
        {"DTSTART:20261214T090000Z", "2026-12-14T09:00:00"},
    };
    // This zone's name is no system zone, so its offset can come only from the definition in the
    // file. The definition is written in each round, also where the event names another zone, and
    // must not affect those events.
    const QString zone = QStringLiteral("BEGIN:VTIMEZONE\nTZID:Ofis Saati\nBEGIN:STANDARD\n"
                                        "DTSTART:19700101T000000\nTZOFFSETFROM:+0500\n"
                                        "TZOFFSETTO:+0500\nEND:STANDARD\nEND:VTIMEZONE\n");
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.start);
        // Each round overwrites the same file under the same UID while the store lives on, so the
        // read must pick up the new content and not answer with the event of the round before.
        write(QStringLiteral("zones.ics"),
              calendar(zone + event(QStringLiteral("z@test"),
                                    QString::fromLatin1(testCase.start) + QLatin1Char('\n'))));
        const auto result = query("2026-12-13T00:00:00", "2026-12-16T00:00:00");
        ASSERT_EQ(result.events.size(), 1);
        EXPECT_EQ(result.events[0].start, utc(testCase.expected));
        // An event with a start time but neither an end nor a duration has no length. It must
        // still be found in the window, although it ends at the very instant it starts.
        EXPECT_EQ(result.events[0].end, result.events[0].start);
        EXPECT_TRUE(result.problems.isEmpty());
    }
}

TEST_F(CalendarFolderTest, AllDayEventsSpanLocalDays) {
    // All-day events have no zone of their own and run from midnight to midnight in the viewer's
    // zone. Fixing that zone at three hours ahead of UTC makes the expected instants below hold on
    // any machine: local midnight of 14 December is 21:00Z on the 13th.
    const TimeZoneGuard zone("Europe/Istanbul");
    write(QStringLiteral("days.ics"),
          calendar(event(QStringLiteral("two-days@test"),
                         QStringLiteral("DTSTART;VALUE=DATE:20261214\nDTEND;VALUE=DATE:20261216\n"
                                        "SUMMARY:Konferans\n")) +
                   event(QStringLiteral("one-day@test"),
                         QStringLiteral("DTSTART;VALUE=DATE:20261220\nSUMMARY:Bayram\n")) +
                   event(QStringLiteral("yearly@test"),
                         QStringLiteral("DTSTART;VALUE=DATE:20201225\nRRULE:FREQ=YEARLY\n"
                                        "SUMMARY:Yıllık\n"))));

    const auto result = query("2026-12-01T00:00:00", "2026-12-31T00:00:00");

    ASSERT_EQ(result.events.size(), 3);
    EXPECT_TRUE(result.events[0].isAllDay);
    EXPECT_EQ(result.events[0].identifier, QStringLiteral("two-days@test"));
    EXPECT_EQ(result.events[0].start, utc("2026-12-13T21:00:00"));
    // DTEND of an all-day event is the first day after it. The 16th here means that the event
    // covers the 14th and the 15th and ends at local midnight as the 16th begins. Without a DTEND,
    // as in the next event, it lasts one day.
    EXPECT_EQ(result.events[0].end, utc("2026-12-15T21:00:00"));
    EXPECT_EQ(result.events[1].start, utc("2026-12-19T21:00:00"));
    EXPECT_EQ(result.events[1].end, utc("2026-12-20T21:00:00"));
    // An occurrence of an all-day series is identified by its bare date, with no time and no zone,
    // so the identifier is the same wherever the calendar is read. The event above, which does not
    // repeat, has its UID alone.
    EXPECT_EQ(result.events[2].identifier, QStringLiteral("yearly@test/20261225"));
    EXPECT_EQ(result.events[2].start, utc("2026-12-24T21:00:00"));
}

// A time with neither a zone name nor a trailing Z is read on the viewer's clock: 09:00 in
// Istanbul is 06:00Z. Unlike a bare date, it keeps its time of day and must not be taken for an
// all-day event.
TEST_F(CalendarFolderTest, FloatingTimesAreLocalTimes) {
    const TimeZoneGuard zone("Europe/Istanbul");
    write(QStringLiteral("floating.ics"),
          calendar(event(QStringLiteral("floating@test"),
                         QStringLiteral("DTSTART:20261214T090000\nDTEND:20261214T100000\n"))));

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(result.events.size(), 1);
    EXPECT_FALSE(result.events[0].isAllDay);
    EXPECT_EQ(result.events[0].start, utc("2026-12-14T06:00:00"));
    EXPECT_EQ(result.events[0].end, utc("2026-12-14T07:00:00"));
}

TEST_F(CalendarFolderTest, AttendeesWithTheirResponsesAndTheUsersOwnAddresses) {
    // The file of the user's own addresses holds one address per line. The comment line and the
    // blank line have to be skipped, the spaces around the address trimmed and its case ignored,
    // or the last attendee below would not be recognised as the user.
    write(QStringLiteral("addresses"), QStringLiteral("# iş adresim\n\n  Work@Example.org  \n"));
    write(QStringLiteral("team.ics"),
          calendar(event(
              QStringLiteral("invite@test"),
              QStringLiteral(
                  "DTSTART:20261214T090000Z\nDTEND:20261214T100000Z\nSUMMARY:Plan\n"
                  "ORGANIZER;CN=Ayşe Demir:mailto:ayse@example.com\n"
                  "ATTENDEE;CN=Ayşe Demir;PARTSTAT=ACCEPTED:mailto:ayse@example.com\n"
                  "ATTENDEE;CN=Ben;PARTSTAT=TENTATIVE:MAILTO:Me@Example.com\n"
                  "ATTENDEE;CN=\"Oda 4\";CUTYPE=ROOM;PARTSTAT=ACCEPTED:mailto:oda4@example.com\n"
                  "ATTENDEE;PARTSTAT=DECLINED;ROLE=OPT-PARTICIPANT:mailto:can@example.com\n"
                  "ATTENDEE:mailto:deniz@example.com\n"
                  "ATTENDEE;PARTSTAT=DELEGATED:mailto:work@example.org\n"))));

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(result.events.size(), 1);
    const auto& found = result.events[0];
    EXPECT_EQ(found.organizerName, QStringLiteral("Ayşe Demir"));
    using Status = EventStoreParticipantStatus;
    using Role = EventStoreParticipantRole;
    using Type = EventStoreParticipantType;
    // In the order of the file, since the comparison goes by position. The organizer's attendee
    // entry gets the chair role without a ROLE of its own; the others are required unless marked
    // optional. No PARTSTAT means pending, and no CN means no name rather than an empty one. The
    // scheme is brought to lower case while the address keeps its spelling, and quotes around a
    // name are dropped.
    const QList<EventStoreParticipant> expected{
        {QStringLiteral("mailto:ayse@example.com"), QStringLiteral("Ayşe Demir"), Status::accepted,
         Role::chair, Type::person, false},
        {QStringLiteral("mailto:Me@Example.com"), QStringLiteral("Ben"), Status::tentative,
         Role::required, Type::person, true},
        {QStringLiteral("mailto:oda4@example.com"), QStringLiteral("Oda 4"), Status::accepted,
         Role::required, Type::room, false},
        {QStringLiteral("mailto:can@example.com"), std::nullopt, Status::declined, Role::optional,
         Type::person, false},
        {QStringLiteral("mailto:deniz@example.com"), std::nullopt, Status::pending, Role::required,
         Type::person, false},
        {QStringLiteral("mailto:work@example.org"), std::nullopt, Status::delegated, Role::required,
         Type::person, true},
    };
    ASSERT_EQ(found.participants.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(found.participants[index], expected[index]);
    }
}

// The doubled backslashes are C++ escapes, so the file holds a backslash before the comma, the
// semicolon and the n. Reading turns these into a plain comma, a plain semicolon and a line break.
// The URL property becomes the event's link, and the meeting address inside the description stays
// in the notes.
TEST_F(CalendarFolderTest, TextFieldsAreUnescapedAndTheLinkIsKept) {
    write(
        QStringLiteral("work.ics"),
        calendar(event(QStringLiteral("texts@test"),
                       QStringLiteral("DTSTART:20261214T090000Z\n"
                                      "SUMMARY:Bütçe\\, plan\n"
                                      "LOCATION:Kat 3\\; oda 2\n"
                                      "DESCRIPTION:Gündem:\\nhttps://meet.google.com/abc-defg-hij\n"
                                      "URL:https://example.com/toplanti\n"))));

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(result.events.size(), 1);
    EXPECT_EQ(result.events[0].title, QStringLiteral("Bütçe, plan"));
    EXPECT_EQ(result.events[0].location, QStringLiteral("Kat 3; oda 2"));
    EXPECT_EQ(result.events[0].notes,
              QStringLiteral("Gündem:\nhttps://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(result.events[0].url, QUrl(QStringLiteral("https://example.com/toplanti")));
}

// Two events without a UID at the same instant differ only in their titles, yet each needs an
// identifier of its own. It has to follow from what the file holds: a random one or a counter kept
// in memory could change with each start of the program, and stored references would then point
// nowhere.
TEST_F(CalendarFolderTest, EventsWithoutUIDGetIdentifiersThatSurviveARestart) {
    write(QStringLiteral("work.ics"),
          calendar(
              QStringLiteral("BEGIN:VEVENT\nDTSTART:20261214T090000Z\nSUMMARY:A\nEND:VEVENT\n"
                             "BEGIN:VEVENT\nDTSTART:20261214T090000Z\nSUMMARY:B\nEND:VEVENT\n")));

    const auto first = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");
    // Stands for a restart: the new store shares nothing with the old one but the folder and the
    // scheduler.
    store = std::make_unique<ICalendarEventStore>(folder(), scheduler);
    const auto second = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(first.events.size(), 2);
    ASSERT_EQ(second.events.size(), 2);
    QSet<QString> firstIDs{*first.events[0].identifier, *first.events[1].identifier};
    QSet<QString> secondIDs{*second.events[0].identifier, *second.events[1].identifier};
    // Two distinct values show that the events do not collide. Comparing sets then checks that
    // they come back the same without demanding an order between two events that start together.
    EXPECT_EQ(firstIDs.size(), 2);
    EXPECT_EQ(firstIDs, secondIDs);
    EXPECT_TRUE(first.events[0].identifier->startsWith(QStringLiteral("orvel-")));
}

// One file may hold several VCALENDAR objects one after another, and all their events belong to
// the calendar named after the file. In a folder calendar the items are not calendars themselves:
// events of both files carry the folder's name.
TEST_F(CalendarFolderTest, FileWithSeveralCalendarsAndFolderOfItems) {
    write(QStringLiteral("merged.ics"),
          calendar(event(QStringLiteral("a@test"), QStringLiteral("DTSTART:20261214T090000Z\n"))) +
              calendar(
                  event(QStringLiteral("b@test"), QStringLiteral("DTSTART:20261214T100000Z\n"))));
    write(QStringLiteral("team/one.ics"),
          calendar(event(QStringLiteral("c@test"), QStringLiteral("DTSTART:20261214T110000Z\n"))));
    write(QStringLiteral("team/two.ics"),
          calendar(event(QStringLiteral("d@test"), QStringLiteral("DTSTART:20261214T120000Z\n"))));

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    ASSERT_EQ(result.events.size(), 4);
    EXPECT_EQ(result.events[0].calendarIdentifier, QStringLiteral("merged.ics"));
    EXPECT_EQ(result.events[1].calendarIdentifier, QStringLiteral("merged.ics"));
    EXPECT_EQ(result.events[2].calendarIdentifier, QStringLiteral("team"));
    EXPECT_EQ(result.events[3].calendarIdentifier, QStringLiteral("team"));

    // The third argument limits the read to the calendars with these identifiers, so the two
    // events of the merged file, which lie in the same window, drop out.
    const auto onlyTeam =
        query("2026-12-14T00:00:00", "2026-12-15T00:00:00", {QStringLiteral("team")});
    EXPECT_EQ(onlyTeam.events.size(), 2);
}

// An empty file and a folder with an item that holds no events still count as calendars. A folder
// without any calendar file, a plain text file and a hidden file do not, which leaves five of the
// eight entries.
TEST_F(CalendarFolderTest, CalendarsWithTitlesAndColours) {
    write(QStringLiteral("work.ics"),
          calendar({}, QStringLiteral("X-WR-CALNAME:İş\nX-APPLE-CALENDAR-COLOR:#FF2968\n")));
    write(QStringLiteral("plain.ics"), calendar({}, QStringLiteral("COLOR:tomato\n")));
    write(QStringLiteral("empty.ics"), QString());
    write(QStringLiteral("team/displayname"), QStringLiteral("Ekip\n"));
    write(QStringLiteral("team/color"), QStringLiteral("#00FF0080\n"));
    write(QStringLiteral("family/item.ics"), calendar({}));
    write(QStringLiteral("notes/readme.txt"), QStringLiteral("not a calendar"));
    write(QStringLiteral("todo.txt"), QStringLiteral("not a calendar"));
    write(QStringLiteral(".hidden.ics"), calendar({}));

    auto calendars = store->calendars();
    // Sorted by identifier before comparing, so that the test does not depend on the order in
    // which the store lists the folder.
    std::sort(calendars.begin(), calendars.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.identifier < rhs.identifier; });

    ASSERT_EQ(calendars.size(), 5);
    const bool writable = true;
    // Without a title of its own a calendar is named after its file without the suffix, or after
    // its folder. Colours become red, green, blue and alpha from 0 to 1: tomato is the CSS colour
    // 255, 99, 71, and alpha is 1 unless an eighth and final pair of hex digits gives it, as 80
    // does with 128/255.
    const QList<EventStoreCalendar> expected{
        {QStringLiteral("empty.ics"), QStringLiteral("empty"), std::nullopt, std::nullopt,
         writable},
        {QStringLiteral("family"), QStringLiteral("family"), std::nullopt, std::nullopt, writable},
        {QStringLiteral("plain.ics"), QStringLiteral("plain"), std::nullopt,
         QList<double>{1.0, 99 / 255.0, 71 / 255.0, 1.0}, writable},
        {QStringLiteral("team"), QStringLiteral("Ekip"), std::nullopt,
         QList<double>{0.0, 1.0, 0.0, 128 / 255.0}, writable},
        {QStringLiteral("work.ics"), QStringLiteral("İş"), std::nullopt,
         QList<double>{1.0, 41 / 255.0, 104 / 255.0, 1.0}, writable},
    };
    for (qsizetype index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].identifier.toStdString());
        EXPECT_EQ(calendars[index], expected[index]);
    }
}

// Five of the six files have something wrong, each in another way, and each must yield exactly one
// problem. The damage stays as small as it can: the event without a start is dropped while its
// neighbour in the same file is shown, and the one with the unknown zone is still shown.
TEST_F(CalendarFolderTest, BadFilesAreReportedAndTheRestStillLoads) {
    const TimeZoneGuard zone("UTC");
    write(QStringLiteral("good.ics"),
          calendar(event(QStringLiteral("good@test"),
                         QStringLiteral("DTSTART:20261214T090000Z\nSUMMARY:İyi\n"))));
    write(QStringLiteral("broken.ics"),
          QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x\nDTSTART:20261214T090000Z\n"));
    write(QStringLiteral("garbage.ics"), QStringLiteral("\x01\x02 this is not a calendar"));
    write(QStringLiteral("nostart.ics"),
          calendar(event(QStringLiteral("nostart@test"), QStringLiteral("SUMMARY:Başsız\n")) +
                   event(QStringLiteral("fine@test"),
                         QStringLiteral("DTSTART:20261214T100000Z\nSUMMARY:Başlı\n"))));
    write(QStringLiteral("mars.ics"),
          calendar(event(QStringLiteral("mars@test"),
                         QStringLiteral("DTSTART;TZID=Mars/Olympus:20261214T110000\n"
                                        "SUMMARY:Mars\n"))));
    {
        QFile huge(path(QStringLiteral("huge.ics")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(100LL * 1024 * 1024)); // sparse: costs no disk
    }

    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    QStringList titles;
    for (const auto& found : result.events) {
        titles.append(*found.title);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("İyi"), QStringLiteral("Başlı"),
                                   QStringLiteral("Mars")}));
    // A zone nobody knows: the time is read as local time, and the problem is reported.
    ASSERT_EQ(result.events.size(), 3);
    EXPECT_EQ(result.events[2].start, utc("2026-12-14T11:00:00"));

    const QString problems = result.problems.join(QLatin1Char('\n'));
    EXPECT_EQ(result.problems.size(), 5) << problems.toStdString();
    for (const char* expected :
         {"broken.ics", "garbage.ics", "Başsız", "Mars/Olympus", "huge.ics"}) {
        EXPECT_TRUE(problems.contains(QString::fromUtf8(expected))) << expected;
    }
}

// A calendar file that cannot be read, or only in part, is still listed, saying why, takes no new
// events, and keeps what could be read of it; the rest of the folder reads as before.
TEST_F(CalendarFolderTest, CalendarsThatCannotBeReadAreListedWithWhy) {
    const TimeZoneGuard zone("UTC");
    const QString meeting =
        QStringLiteral("BEGIN:VEVENT\nUID:ok@test\n"
                       "DTSTART:20261214T090000Z\nSUMMARY:Okunan\nEND:VEVENT\n");
    struct Case {
        const char* file;
        QString content;
        std::optional<QString> failure;
        // Events of the calendar in the window.
        int events;
    };
    const Case cases[] = {
        {"good.ics", calendar(meeting), std::nullopt, 1},
        {"new.ics", QString(), std::nullopt, 0},
        // Mode 000, below.
        {"secret.ics", calendar(meeting), QStringLiteral("Okunamıyor: dosyayı okuma izni yok"), 0},
        {"notes.ics", QStringLiteral("Alışveriş listesi\nsüt\nekmek\n"),
         QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"), 0},
        {"card.ics", QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ayşe\nEND:VCARD\n"),
         QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"), 0},
        {"value.ics",
         QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n") + meeting +
             QStringLiteral("BEGIN:VEVENT\nUID:bad@test\nDTSTART:yarın sabah\nSUMMARY:Bozuk\n"
                            "END:VEVENT\nEND:VCALENDAR\n"),
         QStringLiteral("Hasarlı: 11. satır okunamadı"), 1},
        // A folded line counts by its first line.
        {"folded.ics",
         QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:f@test\n"
                        "SUMMARY:Uzun\n  başlık\nDTSTART:2026121\n 4Tsabah\nEND:VEVENT\n"
                        "END:VCALENDAR\n"),
         QStringLiteral("Hasarlı: 7. satır okunamadı"), 0},
        {"line.ics",
         QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\n") + meeting +
             QStringLiteral("bu satırda özellik yok\nEND:VCALENDAR\n"),
         QStringLiteral("Hasarlı: 8. satır okunamadı"), 1},
        {"cut.ics",
         QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:c@test\n"
                        "DTSTART:20261214T100000Z\n"),
         QStringLiteral("Hasarlı: dosya yarıda kesilmiş"), 0},
    };
    for (const Case& item : cases) {
        write(QString::fromLatin1(item.file), item.content);
    }
    {
        QFile huge(path(QStringLiteral("huge.ics")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(100LL * 1024 * 1024)); // sparse: costs no disk
    }
    const QString secret = path(QStringLiteral("secret.ics"));
    // Removed only after the file is written, as the content could not be put there otherwise.
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::Permissions{}));
    // Has to stay alive through both the listing and the read below. A process that may override
    // file permissions would read the file in spite of its mode, and the expected failure would
    // not occur.
    const testsupport::WithoutPermissionOverride unprivileged;
    // Root keeps reading it when the capabilities cannot be dropped (a restricted container).
    const bool secretReadable = QFile(secret).open(QIODevice::ReadOnly);

    QHash<QString, EventStoreCalendar> listed;
    for (const EventStoreCalendar& calendar : store->calendars()) {
        listed.insert(calendar.identifier, calendar);
    }
    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    // One more than the table holds, because the huge file is made apart from it: its size is set
    // without writing any content.
    EXPECT_EQ(listed.size(), static_cast<qsizetype>(std::size(cases)) + 1);
    ASSERT_TRUE(listed.contains(QStringLiteral("huge.ics")));
    EXPECT_EQ(listed[QStringLiteral("huge.ics")].failure,
              QStringLiteral("Okunmadı: dosya çok büyük (100 MB)"));
    for (const Case& item : cases) {
        const QString file = QString::fromLatin1(item.file);
        SCOPED_TRACE(file.toStdString());
        if (file == QStringLiteral("secret.ics") && secretReadable) {
            continue;
        }
        ASSERT_TRUE(listed.contains(file));
        const EventStoreCalendar& calendar = listed[file];
        EXPECT_EQ(calendar.title, file.chopped(4));
        EXPECT_EQ(calendar.failure, item.failure);
        // A calendar with any failure takes no changes, even when part of it could be read and is
        // shown, as with value.ics and line.ics.
        EXPECT_EQ(calendar.allowsContentModifications, !item.failure);
        EXPECT_EQ(std::count_if(result.events.cbegin(), result.events.cend(),
                                [&](const EventStoreEvent& event) {
                                    return event.calendarIdentifier == file;
                                }),
                  item.events);
    }
    if (secretReadable) {
        // Comes last, so that all the other files have been checked by now. The skip makes the gap
        // visible in the test report, and failures recorded before it still count.
        GTEST_SKIP() << "this process reads files of mode 000 (root that cannot drop its "
                        "capabilities), so the unreadable file was not checked";
    }
}

// A calendar that is a folder of items (the layout synchronisers write) names each item that
// cannot be read under the calendar, and one whose every item fails is a calendar that cannot be
// read; a link whose target is gone is a calendar that cannot be read, saying why.
TEST_F(CalendarFolderTest, FolderCalendarsAndLinksThatCannotBeReadAreListedWithWhy) {
    const TimeZoneGuard zone("UTC");
    // The placeholder for the UID goes through the wrapping unchanged and is filled in for each
    // item below, so the items do not share a UID.
    const QString meeting =
        calendar(QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTART:20261214T090000Z\n"
                                "SUMMARY:Okunan\nEND:VEVENT\n"));
    const QString notes = QStringLiteral("Alışveriş listesi\n");
    const QString cut = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:c\n");
    const QString notCalendar = QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok");
    const QString gone = QStringLiteral("Okunamıyor: bağlantının gösterdiği %1 yok");
    // Outside the calendars folder, so that the link targets can be removed as a whole without
    // touching any calendar.
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    struct Case {
        QString calendar;
        // Files to write, by their path in the calendars folder.
        QList<std::pair<QString, QString>> files;
        // Links to make, by their path in the calendars folder, to targets that are then gone.
        QStringList danglingLinks;
        std::optional<QString> failure;
        int events;
    };
    // Failures of a folder calendar are joined one per line, each led by the item's name within
    // the folder, in order of name: lost.ics before notes.ics. One readable item is enough for
    // events to be shown, but the failure stays. The last case is a link without the .ics suffix,
    // which must be listed all the same, as it may have pointed to a folder calendar.
    const Case cases[] = {
        {QStringLiteral("team"),
         {{QStringLiteral("team/one.ics"), meeting.arg(QStringLiteral("one"))},
          {QStringLiteral("team/two.ics"), meeting.arg(QStringLiteral("two"))}},
         {},
         std::nullopt,
         2},
        {QStringLiteral("broken"),
         {{QStringLiteral("broken/a.ics"), notes},
          {QStringLiteral("broken/b.ics"), cut},
          {QStringLiteral("broken/displayname"), QStringLiteral("Bozuk")}},
         {},
         QStringLiteral("a.ics: ") + notCalendar +
             QStringLiteral("\nb.ics: Hasarlı: dosya "
                            "yarıda kesilmiş"),
         0},
        {QStringLiteral("mixed"),
         {{QStringLiteral("mixed/good.ics"), meeting.arg(QStringLiteral("good"))},
          {QStringLiteral("mixed/notes.ics"), notes}},
         {QStringLiteral("mixed/lost.ics")},
         QStringLiteral("lost.ics: ") + gone.arg(elsewhere + QStringLiteral("/mixed/lost.ics")) +
             QStringLiteral("\nnotes.ics: ") + notCalendar,
         1},
        {QStringLiteral("gone.ics"),
         {},
         {QStringLiteral("gone.ics")},
         gone.arg(elsewhere + QStringLiteral("/gone.ics")),
         0},
        {QStringLiteral("synced"),
         {},
         {QStringLiteral("synced")},
         gone.arg(elsewhere + QStringLiteral("/synced")),
         0},
    };
    for (const Case& item : cases) {
        // Files come before links, because writing them creates the calendar's folder that a link
        // such as mixed/lost.ics is placed in.
        for (const auto& [file, content] : item.files) {
            write(file, content);
        }
        for (const QString& link : item.danglingLinks) {
            const QString target = elsewhere + QLatin1Char('/') + link;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            ASSERT_TRUE(QFile::link(target, path(link)));
        }
    }
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());

    QHash<QString, EventStoreCalendar> listed;
    for (const EventStoreCalendar& found : store->calendars()) {
        listed.insert(found.identifier, found);
    }
    const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

    EXPECT_EQ(listed.size(), static_cast<qsizetype>(std::size(cases)));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.calendar.toStdString());
        ASSERT_TRUE(listed.contains(item.calendar));
        const EventStoreCalendar& found = listed[item.calendar];
        EXPECT_EQ(found.failure, item.failure);
        EXPECT_EQ(std::count_if(result.events.cbegin(), result.events.cend(),
                                [&](const EventStoreEvent& event) {
                                    return event.calendarIdentifier == item.calendar;
                                }),
                  item.events);
    }
    // The title comes from the displayname file, which is readable even though no item of this
    // calendar is.
    EXPECT_EQ(listed[QStringLiteral("broken")].title, QStringLiteral("Bozuk"));
    // The read names them too.
    const QString problems = result.problems.join(QLatin1Char('\n'));
    // Here the items are named by their path from the calendars folder, since a read covers many
    // calendars. The failure text above can leave out the folder, as it already belongs to one
    // calendar.
    for (const char* named :
         {"broken/a.ics", "broken/b.ics", "mixed/lost.ics", "gone.ics", "synced"}) {
        EXPECT_TRUE(problems.contains(QString::fromLatin1(named))) << named;
    }
}

// Covers the three ways to read: the calendar list, a window and a single event. One file holds a
// property the reader does not know, which would be the first thing lost if a file were parsed and
// written back.
TEST_F(CalendarFolderTest, ReadingNeverChangesAFile) {
    write(QStringLiteral("work.ics"), calendar(weeklySeries));
    write(QStringLiteral("odd.ics"),
          calendar(event(QStringLiteral("odd@test"),
                         QStringLiteral("DTSTART:20261214T090000Z\nFOO;BAR=1:unknown line\n"))));
    write(
        QStringLiteral("team/item.ics"),
        calendar(event(QStringLiteral("item@test"), QStringLiteral("DTSTART:20261214T090000Z\n"))));
    const QStringList files{QStringLiteral("work.ics"), QStringLiteral("odd.ics"),
                            QStringLiteral("team/item.ics")};
    QList<QByteArray> before;
    QList<QDateTime> modified;
    for (const auto& file : files) {
        before.append(contents(file));
        modified.append(QFileInfo(path(file)).lastModified());
    }

    (void)store->calendars();
    (void)query("2026-12-01T00:00:00", "2026-12-31T00:00:00");
    (void)store->event(QStringLiteral("weekly@test/20261222T070000Z"));

    for (qsizetype index = 0; index < files.size(); ++index) {
        // Both checks are needed: a file rewritten with the same bytes would pass the first and
        // show only in its modification time.
        EXPECT_EQ(contents(files[index]), before[index]);
        EXPECT_EQ(QFileInfo(path(files[index])).lastModified(), modified[index]);
    }
}

TEST_F(CalendarFolderTest, FindsSingleEventsOccurrencesAndOverridesByIdentifier) {
    write(QStringLiteral("work.ics"),
          calendar(weeklySeries +
                   event(QStringLiteral("single@test"),
                         QStringLiteral("DTSTART:20270105T090000Z\nDTEND:20270105T100000Z\n"))));

    struct Case {
        const char* identifier;
        std::optional<const char*> start;
    };
    // A lookup has no window, so 2 March 2027, thirteen weeks after the first occurrence, must be
    // found from the rule alone. The moved occurrence is asked for by its old time and answers
    // with the new start. A series needs the time of an occurrence after its UID, and an event
    // that does not repeat must not have one; the wrong form finds nothing.
    const Case cases[] = {
        {"single@test", "2027-01-05T09:00:00"},
        {"weekly@test/20270302T070000Z", "2027-03-02T07:00:00"},
        {"weekly@test/20261215T070000Z", "2026-12-17T11:00:00"},
        {"weekly@test/20261208T070000Z", std::nullopt}, // excluded
        {"weekly@test/20261209T070000Z", std::nullopt}, // not a day of the rule
        {"weekly@test", std::nullopt},
        {"single@test/20270105T090000Z", std::nullopt},
        {"nobody@test", std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.identifier);
        const auto found = store->event(QString::fromLatin1(testCase.identifier));
        ASSERT_EQ(found.has_value(), testCase.start.has_value());
        if (found) {
            EXPECT_EQ(found->start, utc(*testCase.start));
            EXPECT_EQ(found->identifier, QString::fromLatin1(testCase.identifier));
        }
    }
}

// Does without the fixture because the folder must not exist yet. The temporary home has to be set
// up before the default folder is asked for, as that path lies under the user's data directory.
// Building the store creates nothing: access counts as not determined until it is requested, and
// the request makes the folder.
TEST(ICalendarEventStoreAccess, FolderIsCreatedOnRequestAndPrivate) {
    testsupport::TemporaryHome home;
    ManualScheduler scheduler;
    ICalendarEventStore store(ICalendarEventStore::defaultFolder(), scheduler);
    EXPECT_EQ(store.folder(), home.dataHome() + QStringLiteral("/Orvel/Calendars"));
    EXPECT_EQ(store.authorizationStatus(), EventStoreAuthorization::notDetermined);
    EXPECT_TRUE(store.calendars().isEmpty());

    const auto granted = store.requestFullAccess();

    ASSERT_TRUE(granted.has_value());
    EXPECT_TRUE(*granted);
    EXPECT_EQ(store.authorizationStatus(), EventStoreAuthorization::fullAccess);
    // Qt also reports what the current user may do as flags of its own. Masking down to owner,
    // group and other leaves the nine mode bits, which must be those of 0700: other users cannot
    // even list the calendars.
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(store.folder()) & everyone,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CalendarFolderTest, MeetingLinksInConferencePropertiesReachTheLinkOrTheNotes) {
    // Holds percent signs followed by digits, which QString::arg would take for placeholders. That
    // is why this link is joined into the texts below with plus signs.
    const QString teams = QStringLiteral(
        "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=a&b=1");
    struct Case {
        const char* name;
        QString lines;
        std::optional<QString> url;
        std::optional<QString> notes;
    };
    // A conference link fills the event's link when that is free. When the event has a URL of its
    // own, the conference link goes on a new line at the end of the notes, unless they already
    // contain it. Telephone conferences and mail anchors are no meeting links and are left out. In
    // HTML the ampersand in an address is written as an entity, so it must be decoded or the link
    // would not open the meeting.
    const Case cases[] = {
        {"a video conference becomes the link; a telephone one is left out",
         QStringLiteral("CONFERENCE;VALUE=URI;FEATURE=PHONE:tel:+90-555-000\n"
                        "CONFERENCE;VALUE=URI;FEATURE=VIDEO;LABEL=Katıl:https://zoom.us/j/123\n"),
         QStringLiteral("https://zoom.us/j/123"), std::nullopt},
        {"the event's own link stays; the Teams link follows the notes",
         QStringLiteral("URL:https://example.com/etkinlik\nDESCRIPTION:Gündem\n"
                        "X-MICROSOFT-SKYPETEAMSMEETINGURL:") +
             teams + QLatin1Char('\n'),
         QStringLiteral("https://example.com/etkinlik"), QStringLiteral("Gündem\n") + teams},
        {"a Meet link the notes already hold is not repeated",
         QStringLiteral("URL:https://example.com/etkinlik\n"
                        "DESCRIPTION:Katıl: https://meet.google.com/abc-defg-hij\n"
                        "X-GOOGLE-CONFERENCE:https://meet.google.com/abc-defg-hij\n"),
         QStringLiteral("https://example.com/etkinlik"),
         QStringLiteral("Katıl: https://meet.google.com/abc-defg-hij")},
        {"the anchors of the HTML description, entities decoded",
         QStringLiteral("URL:https://example.com/etkinlik\nDESCRIPTION:Toplantıya katıl\n"
                        "X-ALT-DESC;FMTTYPE=text/html:<html><body><a href=\"") +
             QString(teams).replace(QStringLiteral("&"), QStringLiteral("&amp;")) +
             QStringLiteral("\">Toplantıya katıl</a> <a href='mailto:x@example.com'>x</a>"
                            "</body></html>\n"),
         QStringLiteral("https://example.com/etkinlik"),
         QStringLiteral("Toplantıya katıl\n") + teams},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write(QStringLiteral("links.ics"),
              calendar(event(QStringLiteral("link@test"),
                             QStringLiteral("DTSTART:20261214T090000Z\n") + testCase.lines)));

        const auto result = query("2026-12-14T00:00:00", "2026-12-15T00:00:00");

        ASSERT_EQ(result.events.size(), 1);
        EXPECT_EQ(result.events[0].url,
                  testCase.url ? std::optional<QUrl>(QUrl(*testCase.url)) : std::nullopt);
        EXPECT_EQ(result.events[0].notes, testCase.notes);
    }
}
