// Decoding Microsoft Graph pages into calendars and meetings.

#include "CalendarProviders/GraphCalendarWire.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The same helper as in the Google tests; the unnamed namespace lets both be linked into one
// program without a clash.
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// Used by the decoder for all-day events only. Timed events without a zone are read as UTC, so a
// mix-up of the two rules shows as a three-hour error.
const QTimeZone allDayZone(QByteArrayLiteral("Europe/Istanbul"));
// Besides filling a meeting's calendarID, this is the prefix of the ids made up for events that
// have none.
const QString calendarID = "AAMkAGI2TG93AAA=";

// A failed decode is reported here with the body's text and then looks like an empty page to the
// caller, so tests that index into the result check its size first.
QList<MeetingEvent> events(const QByteArray& body) {
    auto page = decodeGraphCalendarView(body, calendarID, allDayZone);
    EXPECT_TRUE(page.has_value()) << body.toStdString();
    return page ? page->events : QList<MeetingEvent>();
}

// One event from the JSON text of its entry; none when the entry is left out.
std::optional<MeetingEvent> event(const QByteArray& entry) {
    // The size check guards the step below, which looks only at the first meeting and would hide a
    // second one.
    const auto page = events(R"({"value":[)" + entry + "]}");
    EXPECT_LE(page.size(), 1);
    return page.isEmpty() ? std::nullopt : std::optional(page.first());
}

// The zone is a separate field and the time has seven fractional digits, the form Graph sends, so
// tests built on this also rely on that form being readable. There is no comma at the end;
// whatever joins other fields in front has to add one.
const QByteArray timed = R"("start":{"dateTime":"2026-03-09T10:00:00.0000000","timeZone":"UTC"},)"
                         R"("end":{"dateTime":"2026-03-09T11:00:00.0000000","timeZone":"UTC"})";

// MARK: calendar list

TEST(GraphCalendarList, MapsEntriesWithAnIdInOrder) {
    // The entry without an id is skipped and the rest of the page survives, whereas Google's list
    // fails as a whole in that case. The next link is compared as plain text, with its $ and &
    // left alone.
    const auto page = decodeGraphCalendars(R"({
        "@odata.context": "https://graph.microsoft.com/v1.0/$metadata#users('me')/calendars",
        "@odata.nextLink": "https://graph.microsoft.com/v1.0/me/calendars?$top=100&$skip=100",
        "value": [
            {"id": "a", "name": "Calendar", "color": "auto", "hexColor": "#0b8043",
             "isDefaultCalendar": true, "canEdit": true, "changeKey": "x",
             "owner": {"name": "Ada", "address": "ada@example.com"}},
            {"name": "no id"},
            {"id": "b", "hexColor": "", "canEdit": false, "owner": {"name": "Room"}},
            {"id": "c", "name": "", "hexColor": "0B8043F0", "owner": null},
            {"id": "d", "name": "Birthdays", "hexColor": null}
        ]})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nextLink, "https://graph.microsoft.com/v1.0/me/calendars?$top=100&$skip=100")
        << "handed back unchanged";
    // The third value is the owner's address, or "Microsoft" when the owner is missing, null or
    // has only a name. A missing name falls back to the id (b), but an empty one stays empty (c).
    // Eight digits without a # are no colour, just like an empty or null value. The last flag
    // follows canEdit and is false when that is missing.
    const QList<CalendarInfo> expected{
        {"a", "Calendar", "ada@example.com", QList<double>{11 / 255.0, 128 / 255.0, 67 / 255.0, 1},
         true},
        {"b", "b", "Microsoft", std::nullopt, false},
        {"c", "", "Microsoft", std::nullopt, false},
        {"d", "Birthdays", "Microsoft", std::nullopt, false},
    };
    EXPECT_EQ(page->calendars, expected);
}

TEST(GraphCalendarList, EmptyPages) {
    // A missing list, a null list and an empty list all mean a page without calendars, and a null
    // link means the same as none, so a caller has one case to handle.
    for (const QByteArray& body : {QByteArray("{}"), QByteArray(R"({"value":null})"),
                                   QByteArray(R"({"value":[],"@odata.nextLink":null})")}) {
        const auto page = decodeGraphCalendars(body);
        ASSERT_TRUE(page) << body.toStdString();
        EXPECT_TRUE(page->calendars.isEmpty());
        EXPECT_EQ(page->nextLink, std::nullopt);
    }
}

// A wrong type is treated more strictly than a missing value: an id of 7 fails the page, while an
// entry without an id is just skipped. A list cut off before its closing brace gives no partial
// result either.
TEST(GraphCalendarList, BodiesThatFailTheWholePage) {
    const QByteArray bodies[] = {"", "<html>", "[]", R"({"value":[{"id":7}]})",
                                 // A flag nobody reads still has to have its type.
                                 R"({"value":[{"id":"a","isDefaultCalendar":"true"}]})",
                                 R"({"value":[{"id":"a","owner":"ada@example.com"}]})",
                                 R"({"value":{"id":"a"}})", R"({"value":[null]})",
                                 R"({"@odata.nextLink":5})", R"({"value":[{"id":"a"}])"};
    for (const QByteArray& body : bodies) {
        EXPECT_EQ(decodeGraphCalendars(body), std::unexpected(CalendarProviderError::provider(
                                                  "Microsoft: takvim listesi çözümlenemedi")))
            << body.toStdString();
    }
}

// MARK: events

TEST(GraphEvents, ARecordedStyleMeetingMapsEveryField) {
    // Several fields compete for one result on purpose: body against bodyPreview, and joinUrl
    // against onlineMeetingUrl and webLink. The expected meeting below shows which one wins.
    // Others, such as importance and the series fields, are there to show that they do not disturb
    // the mapping.
    const auto mapped = event(R"({
        "@odata.etag": "W/\"abc\"", "id": "AAMkAGI2THVSAAA=", "subject": "  Weekly sync\n",
        "bodyPreview": "preview", "body": {"contentType": "html", "content": "<p>Agenda</p>"},
        "start": {"dateTime": "2026-03-10T09:00:00.0000000", "timeZone": "UTC"},
        "end": {"dateTime": "2026-03-10T09:30:00.0000000", "timeZone": "UTC"},
        "isAllDay": false, "isCancelled": false, "importance": "normal",
        "location": {"displayName": "Room 4", "locationType": "default",
                     "uniqueIdType": "private", "locationUri": "https://example.com/room4"},
        "locations": [{"displayName": "Room 4"}],
        "webLink": "https://outlook.office365.com/owa/?itemid=AAMk",
        "isOnlineMeeting": true, "onlineMeetingProvider": "teamsForBusiness",
        "onlineMeeting": {"joinUrl": "https://teams.microsoft.com/l/meetup-join/19%3ameeting",
                          "conferenceId": "123", "tollNumber": "+1 555", "quickDial": null},
        "onlineMeetingUrl": "https://example.com/old",
        "organizer": {"emailAddress": {"name": "Lead", "address": "lead@example.com"}},
        "attendees": [
            {"type": "required", "status": {"response": "organizer", "time": "0001-01-01T00:00:00Z"},
             "emailAddress": {"name": "Lead", "address": "lead@example.com"}},
            {"type": "optional", "status": {"response": "none"},
             "emailAddress": {"address": "bob@example.com"}},
            {"type": "resource", "status": {"response": "accepted"},
             "emailAddress": {"name": "Room 4", "address": "room4@example.com"}},
            {"type": "Resource", "status": {"response": "tentativelyAccepted"},
             "emailAddress": {"name": " Projector ", "address": ""}}],
        "responseStatus": {"response": "tentativelyAccepted", "time": "2026-03-01T10:00:00Z"},
        "seriesMasterId": "AAMkSeries", "type": "occurrence"})");
    ASSERT_TRUE(mapped);
    // Only the exact type "resource" removes an entry, so Room 4 goes and "Resource" stays. The
    // projector has an empty address, and its trimmed name then serves as id as well. Bob's name
    // comes from the part of his address before the @, and "none" from an attendee reads as
    // pending.
    const QList<MeetingAttendee> attendees{
        {"lead@example.com", "Lead", ParticipantStatus::accepted, true, false},
        {"bob@example.com", "bob", ParticipantStatus::pending, false, false},
        {"Projector", "Projector", ParticipantStatus::tentative, false, false},
    };
    // The user's own status comes from the event's responseStatus, not from the attendees:
    // tentativelyAccepted gives tentative here although nobody in the list is marked as the user.
    const MeetingEvent expected("AAMkAGI2THVSAAA=", "Weekly sync", utc(2026, 3, 10, 9),
                                utc(2026, 3, 10, 9, 30), false, calendarID, "Room 4",
                                "<p>Agenda</p>",
                                QUrl("https://teams.microsoft.com/l/meetup-join/19%3ameeting"),
                                ParticipantStatus::tentative, "Lead", attendees);
    EXPECT_EQ(*mapped, expected);
    // Four entries less the room; the count is taken after resources are removed.
    EXPECT_EQ(mapped->storedAttendeeCount, 3);
}

TEST(GraphEvents, EntriesThatGiveNoMeeting) {
    // The cancelled entry has good times, so the flag alone removes it. The others lack a start or
    // end, lack the dateTime inside it, or hold text that cannot be read. None of these fails the
    // page, or event() would report it.
    const QByteArray entries[] = {
        R"({"id":"x","isCancelled":true,)" + timed + "}",
        R"({"id":"x","end":{"dateTime":"2026-03-09T11:00:00"}})",
        R"({"id":"x","start":{"timeZone":"UTC"},"end":{"dateTime":"2026-03-09T11:00:00"}})",
        R"({"id":"x","start":{"dateTime":"2026-03-09T10:00:00"}})",
        R"({"id":"x","start":{"dateTime":"2026-03-09T10:00:00"},"end":{}})",
        R"({"id":"x","start":{"dateTime":"09.03.2026 10:00"},"end":{"dateTime":"2026-03-09"}})",
        R"({"id":"x","start":{"dateTime":"2026-03-09"},"end":{"dateTime":"tomorrow"}})",
    };
    for (const QByteArray& entry : entries) {
        EXPECT_EQ(event(entry), std::nullopt) << entry.toStdString();
    }
    // A null flag means not cancelled; it is neither a type error nor a reason to drop the event.
    for (const QByteArray& flag : {QByteArray("false"), QByteArray("null")}) {
        EXPECT_TRUE(event(R"({"isCancelled":)" + flag + "," + timed + "}")) << flag.toStdString();
    }
}

TEST(GraphEvents, TimedEventsInTheZoneGraphNames) {
    // Only the start varies. The end is fixed and has no zone, which is enough to keep the event
    // from being left out.
    struct Case {
        QByteArray start; // the start object's JSON
        Date expected;
    };
    // March 10th: New York is at -4, Istanbul at +3, Berlin at +1.
    const Case cases[] = {
        {R"({"dateTime":"2026-03-10T09:00:00.0000000"})", utc(2026, 3, 10, 9)},
        {R"({"dateTime":"2026-03-10T09:00:00.0000000","timeZone":""})", utc(2026, 3, 10, 9)},
        {R"({"dateTime":"2026-03-10T09:00:00.0000000","timeZone":"utc"})", utc(2026, 3, 10, 9)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"America/New_York"})",
         utc(2026, 3, 10, 13)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"Eastern Standard Time"})",
         utc(2026, 3, 10, 13)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"W. Europe Standard Time"})",
         utc(2026, 3, 10, 8)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"Turkey Standard Time"})",
         utc(2026, 3, 10, 6)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"PDT"})", utc(2026, 3, 10, 16)},
        {R"({"dateTime":"2026-03-10T09:00:00","timeZone":"Customized Time Zone"})",
         utc(2026, 3, 10, 9)},
        // A written offset wins over the zone's name.
        {R"({"dateTime":"2026-03-10T09:00:00+02:00","timeZone":"Pacific Standard Time"})",
         utc(2026, 3, 10, 7)},
    };
    // 09:00 in New York at -4 is 13:00 UTC. "Eastern Standard Time" must give the same 13:00 and
    // not 14:00, because the Windows name stands for the whole zone, daylight time included. "PDT"
    // is seven hours behind and gives 16:00. A missing, empty or unknown name leaves 09:00 as UTC,
    // and a written +02:00 gives 07:00 whatever the name says.
    for (const auto& [start, expected] : cases) {
        const auto mapped =
            event(R"({"start":)" + start + R"(,"end":{"dateTime":"2026-03-10T23:00:00"}})");
        ASSERT_TRUE(mapped) << start.toStdString();
        EXPECT_EQ(mapped->start, expected) << start.toStdString();
        EXPECT_FALSE(mapped->isAllDay);
    }
}

TEST(GraphTimeZone, NamesAndTheirFallback) {
    // UTC is matched in any case and is also the answer for no name. IANA names keep the id they
    // were given, so US/Eastern is not swapped for another name of the same zone. Windows names
    // and abbreviations such as PST turn into a full regional zone with its daylight rules.
    EXPECT_EQ(graphTimeZone(std::nullopt), QTimeZone::utc());
    EXPECT_EQ(graphTimeZone(QString("UtC")), QTimeZone::utc());
    EXPECT_EQ(graphTimeZone(QString("Europe/Istanbul")).id(), "Europe/Istanbul");
    EXPECT_EQ(graphTimeZone(QString("Pacific Standard Time")).id(), "America/Los_Angeles");
    EXPECT_EQ(graphTimeZone(QString("US/Eastern")).id(), "US/Eastern");
    EXPECT_EQ(graphTimeZone(QString("PST")).id(), "America/Los_Angeles");
    // Unknown names are checked by their offset instead of by equality, so the test asks only that
    // they behave like UTC.
    for (const char* name : {"tzone://Microsoft/Custom", "Customized Time Zone", "Foo"}) {
        EXPECT_EQ(graphTimeZone(QString(name)).offsetFromUtc(QDateTime::currentDateTimeUtc()), 0)
            << name;
    }
}

TEST(GraphEvents, AllDayEventsAreDatesInTheAllDayZone) {
    // The start is chosen to expose a conversion: 15:30 at -8 is 02:30 on March 13th in Istanbul.
    // The date must instead be taken from the text as written, March 12th, and placed at midnight
    // in the all-day zone.
    const auto mapped = event(R"({"id":"off","isAllDay":true,
        "start":{"dateTime":"2026-03-12T15:30:00-08:00","timeZone":"Pacific Standard Time"},
        "end":{"dateTime":"2026-03-13T00:00:00.0000000","timeZone":"UTC"}})");
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->isAllDay);
    // Midnight in Istanbul (+3) whatever time, offset or zone the text carried.
    EXPECT_EQ(mapped->start, utc(2026, 3, 11, 21));
    EXPECT_EQ(mapped->end, utc(2026, 3, 12, 21));
}

TEST(GraphEvents, TitlesNotesLocationsAndOrganizers) {
    // Adds the comma between the fields and the times itself, so the snippets below have none at
    // the end. The calls read the result without checking it, which holds only while the fields
    // leave the event in place.
    const auto plain = [](const QByteArray& fields) {
        return event("{" + fields + "," + timed + "}");
    };
    // A blank subject is trimmed before the check for emptiness, so it gets the same placeholder
    // as a null one.
    EXPECT_EQ(plain(R"("subject":" \t ")")->title, "(Başlıksız)");
    EXPECT_EQ(plain(R"("subject":null)")->title, "(Başlıksız)");

    // The preview stands in only when the body has no content field. Content that is there but
    // empty still wins, and an empty preview gives empty notes; notes are absent only when both
    // are missing.
    EXPECT_EQ(plain(R"("bodyPreview":"p","body":{"contentType":"text"})")->notes, "p");
    EXPECT_EQ(plain(R"("bodyPreview":"p","body":{"content":""})")->notes, "");
    EXPECT_EQ(plain(R"("bodyPreview":"")")->notes, "");
    EXPECT_EQ(plain(R"("id":"x")")->notes, std::nullopt);

    // An empty place name counts as no location, unlike empty notes, which are kept. The
    // location's URI is not used in place of a name.
    EXPECT_EQ(plain(R"("location":{"displayName":""})")->location, std::nullopt);
    EXPECT_EQ(plain(R"("location":{"locationUri":"https://example.com"})")->location, std::nullopt);

    EXPECT_EQ(plain(R"("organizer":{"emailAddress":{"name":"","address":"a@b.c"}})")->organizerName,
              "")
        << "an empty name is still the name";
    // The address is used only when the name is missing, and an organizer without an emailAddress
    // gives no name at all.
    EXPECT_EQ(plain(R"("organizer":{"emailAddress":{"address":"a@b.c"}})")->organizerName, "a@b.c");
    EXPECT_EQ(plain(R"("organizer":{})")->organizerName, std::nullopt);
}

TEST(GraphEvents, MeetingLinks) {
    struct Case {
        QByteArray fields;
        std::optional<QUrl> url;
    };
    // joinUrl comes first and onlineMeetingUrl is read only when joinUrl is missing, not when it
    // is empty. The page of the item itself and a location's URI are not taken as meeting links,
    // even if the latter looks like one.
    const Case cases[] = {
        {R"("onlineMeeting":{"joinUrl":"https://teams.example/j"},"onlineMeetingUrl":"https://o")",
         QUrl("https://teams.example/j")},
        // A join link that is there but empty is not replaced by the older field.
        {R"("onlineMeeting":{"joinUrl":""},"onlineMeetingUrl":"https://o")", std::nullopt},
        {R"("onlineMeeting":{"conferenceId":"1"},"onlineMeetingUrl":"https://o")",
         QUrl("https://o")},
        {R"("webLink":"https://outlook.example/item")", std::nullopt},
        {R"("location":{"displayName":"x","locationUri":"https://teams.example/j"})", std::nullopt},
    };
    for (const auto& [fields, url] : cases) {
        const auto mapped = event("{" + fields + "," + timed + "}");
        ASSERT_TRUE(mapped) << fields.toStdString();
        EXPECT_EQ(mapped->url, url) << fields.toStdString();
    }
}

TEST(GraphEvents, ResponsesOfTheUserAndOfAttendees) {
    // Two expected values, because one response text can mean different things for the user and
    // for an attendee.
    struct Case {
        std::optional<QString> response;
        ParticipantStatus self;
        ParticipantStatus attendee;
    };
    // "none" is the row where the two differ: unknown for the user, pending for an attendee. The
    // texts are matched exactly, so "Accepted" is unknown for both.
    const Case cases[] = {
        {"accepted", ParticipantStatus::accepted, ParticipantStatus::accepted},
        {"organizer", ParticipantStatus::accepted, ParticipantStatus::accepted},
        {"declined", ParticipantStatus::declined, ParticipantStatus::declined},
        {"tentativelyAccepted", ParticipantStatus::tentative, ParticipantStatus::tentative},
        {"notResponded", ParticipantStatus::pending, ParticipantStatus::pending},
        {"none", ParticipantStatus::unknown, ParticipantStatus::pending},
        {"Accepted", ParticipantStatus::unknown, ParticipantStatus::unknown},
        {std::nullopt, ParticipantStatus::unknown, ParticipantStatus::unknown},
    };
    for (const auto& [response, self, attendee] : cases) {
        // A missing response is written as an empty object, which tests a status that exists but
        // lacks its text. The same JSON then goes into the event and its attendee, so any
        // difference comes from the mapping.
        const QByteArray status =
            response ? R"({"response":")" + response->toUtf8() + R"("})" : QByteArray("{}");
        const auto mapped =
            event(R"({"responseStatus":)" + status + R"(,"attendees":[{"status":)" + status +
                  R"(,"emailAddress":{"address":"a@b.c"}}],)" + timed + "}");
        ASSERT_TRUE(mapped);
        EXPECT_EQ(mapped->selfStatus, self) << status.toStdString();
        ASSERT_EQ(mapped->attendees.size(), 1);
        EXPECT_EQ(mapped->attendees.first().status, attendee) << status.toStdString();
        // The organizer mark comes from the attendee's own response. These events have no
        // organizer field, so there is nothing else to derive it from, and a missing response
        // compares as false.
        EXPECT_EQ(mapped->attendees.first().isOrganizer, response == "organizer");
    }
}

TEST(GraphEvents, AttendeeIdsAndNames) {
    struct Case {
        QByteArray emailAddress;
        QString id;
        QString name;
    };
    // The id is the address if it is not empty, otherwise the trimmed name; the name is the
    // trimmed name if anything is left, otherwise a part of the address. "@x@" gives "x", the
    // first part that is not empty, and "@@" has none, so it stays whole. When both texts are
    // present but blank, the id is empty and not random.
    const Case cases[] = {
        {R"({"name":" Ada Lovelace ","address":"ada@example.com"})", "ada@example.com",
         "Ada Lovelace"},
        {R"({"address":"bob@example.com"})", "bob@example.com", "bob"},
        {R"({"name":"   ","address":""})", "", ""},
        {R"({"name":" Room ","address":""})", "Room", "Room"},
        {R"({"address":"@@"})", "@@", "@@"},
        {R"({"name":"","address":"@x@"})", "@x@", "x"},
    };
    for (const auto& [emailAddress, id, name] : cases) {
        // Decodes a single attendee and maps it directly, so a failure here points at the attendee
        // rules and not at the page around them.
        const auto decoded = decodeJsonDocument<GraphAttendee>(
            R"({"type":"required","emailAddress":)" + emailAddress + "}");
        ASSERT_TRUE(decoded) << emailAddress.toStdString();
        const MeetingAttendee mapped = meetingAttendee(*decoded);
        EXPECT_EQ(mapped.id, id) << emailAddress.toStdString();
        EXPECT_EQ(mapped.name, name) << emailAddress.toStdString();
        // Google marks the user's own attendee entry with self. These entries have no such mark,
        // so nobody is flagged as the user.
        EXPECT_FALSE(mapped.isCurrentUser);
    }

    // Neither address nor name: a fresh random id each time.
    const GraphAttendee anonymous;
    // A default attendee has its fields missing, not empty, and that is what leads to a random id.
    // The same object is mapped twice, so the difference between the ids can only come from the
    // call.
    const MeetingAttendee first = meetingAttendee(anonymous);
    const MeetingAttendee second = meetingAttendee(anonymous);
    EXPECT_EQ(first.id.size(), 36);
    // fromString gives a null UUID for text it cannot parse, so this checks the form of the id as
    // well as its length.
    EXPECT_FALSE(QUuid::fromString(first.id).isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.name, "");
}

TEST(GraphEvents, IdsOfEventsWithoutOneCountEveryEntry) {
    // The cancelled entry and the one with unreadable times give no meeting but still take up
    // positions 1 and 2.
    const auto mapped = events(R"({"value":[
        {"subject":"first",)" + timed +
                               R"(},
        {"id":"gone","isCancelled":true,)" +
                               timed + R"(},
        {"id":"broken","start":{"dateTime":"x"},"end":{"dateTime":"y"}},
        {"subject":"fourth",)" +
                               timed + R"(},
        {"id":"",)" + timed + R"(}]})");
    // The entry titled "fourth" is the second meeting kept, yet its id ends in #3, its zero-based
    // position among the entries. A made-up id therefore does not depend on which of its
    // neighbours were dropped.
    ASSERT_EQ(mapped.size(), 3);
    EXPECT_EQ(mapped.at(0).id, calendarID + "#0");
    EXPECT_EQ(mapped.at(1).id, calendarID + "#3");
    EXPECT_EQ(mapped.at(2).id, "") << "an empty id is still the event's id";
    EXPECT_EQ(mapped.at(0).calendarID, calendarID);
}

TEST(GraphEvents, NextLinksAndBodiesThatFailTheWholePage) {
    // The two literals join into one URL. Its %3D must come back still escaped, since decoding it
    // would change the token that the next request has to send.
    const auto page =
        decodeGraphCalendarView(R"({"@odata.nextLink":"https://graph.microsoft.com/v1.0/me/x?)"
                                R"($skiptoken=a%3D%3D","value":[]})",
                                calendarID, allDayZone);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nextLink, "https://graph.microsoft.com/v1.0/me/x?$skiptoken=a%3D%3D");

    // Fields that play no part in the meeting, such as webLink, seriesMasterId and a status time,
    // still need the right type. A start given as the number 20260309 fails the page, while
    // unreadable text in the same place costs only its own entry.
    const QByteArray bodies[] = {
        "<html>",
        "[]",
        R"({"value":[{"id":1}]})",
        R"({"value":[{"webLink":5,)" + timed + "}]}",
        R"({"value":[{"isAllDay":"true",)" + timed + "}]}",
        R"({"value":[{"attendees":{"type":"required"},)" + timed + "}]}",
        R"({"value":[{"attendees":[{"status":{"time":1}}],)" + timed + "}]}",
        R"({"value":[{"seriesMasterId":[],)" + timed + "}]}",
        R"({"value":[{"start":{"dateTime":20260309},"end":{"dateTime":"2026-03-09"}}]})",
    };
    for (const QByteArray& body : bodies) {
        // Compares the whole result, so a page returned in place of the error fails the test too.
        // The text differs from that of the calendar list, which tells the two requests apart.
        EXPECT_EQ(decodeGraphCalendarView(body, calendarID, allDayZone),
                  std::unexpected(
                      CalendarProviderError::provider("Microsoft: etkinlikler çözümlenemedi")))
            << body.toStdString();
    }
}

} // namespace
