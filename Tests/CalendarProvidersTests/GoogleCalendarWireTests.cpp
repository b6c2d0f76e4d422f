// Decoding Google Calendar pages into calendars and meetings.

#include "CalendarProviders/GoogleCalendarWire.h"
#include "MeetingLinks/LinkDetection.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Builds an expected instant from UTC parts, with the time defaulting to midnight. Expected values
// are written in UTC so that a test shows the shift a zone causes: 10:00 at three hours east is
// written as utc(2026, 3, 9, 7).
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// A fixed offset without daylight saving, so expected times shift by the same three hours in March
// and in July. Local midnight on March 10th is 21:00 UTC on the 9th.
const QTimeZone fallbackZone(3 * 3600);
// Handed to the decoder, which copies it into a meeting's calendarID and also uses it as the
// prefix of the id made up for an event that has none.
const QString calendarID = "team@group.calendar.google.com";

// Decodes a whole page and returns its meetings. A failed decode is recorded with EXPECT because
// ASSERT cannot be used in a function that returns a value; the empty list then lets the caller
// carry on to its own checks.
QList<MeetingEvent> events(const QByteArray& body) {
    auto page = decodeGoogleEvents(body, calendarID, fallbackZone);
    EXPECT_TRUE(page.has_value()) << body.toStdString();
    return page ? page->items : QList<MeetingEvent>();
}

// One event from the JSON text of its item; none when the item is left out.
std::optional<MeetingEvent> event(const QByteArray& item) {
    // An empty result can mean that the item was left out or that the page failed to decode.
    // events() records a test failure in the second case, so a test that expects nullopt passes
    // only when the item itself was left out.
    const auto page = events(R"({"items":[)" + item + "]}");
    EXPECT_LE(page.size(), 1);
    return page.isEmpty() ? std::nullopt : std::optional(page.first());
}

// Fields without the surrounding braces and without a trailing comma, so it goes last in an item
// and the fields put before it must end with a comma. Both times carry Z, which keeps zone choice
// out of tests that are about other fields.
const QByteArray timed =
    R"("start":{"dateTime":"2026-03-09T10:00:00Z"},"end":{"dateTime":"2026-03-09T11:00:00Z"})";

// MARK: calendar list

TEST(GoogleCalendarList, MapsVisibleEntriesInOrder) {
    // Entries c and d are dropped for being hidden and deleted, while an explicit "hidden": false
    // keeps e. "selected": false does not drop b, and the unknown "extra" field is ignored.
    const auto page = decodeGoogleCalendarList(R"({
        "nextPageToken": "p2",
        "items": [
            {"id": "a", "summary": "Work", "backgroundColor": "#0b8043", "accessRole": "owner",
             "primary": true, "timeZone": "Europe/Istanbul", "extra": [1, 2]},
            {"id": "b", "summary": "Team", "summaryOverride": "", "accessRole": "reader",
             "selected": false},
            {"id": "c", "hidden": true},
            {"id": "d", "deleted": true},
            {"id": "e", "accessRole": "writer", "backgroundColor": "#FFF", "hidden": false},
            {"id": "f", "accessRole": "writerWithoutPrivateAccess", "summary": null},
            {"id": "g", "accessRole": "Owner"}
        ]})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nextPageToken, "p2");
    // The colour #0b8043 splits into 0x0b = 11, 0x80 = 128 and 0x43 = 67, each divided by 255,
    // with 1 as the fourth value; the short form #FFF gives no colour. An empty summaryOverride
    // still replaces "Team", whereas a missing or null summary falls back to the id. The last flag
    // is true for owner, writer and writerWithoutPrivateAccess, and "Owner" shows that the role is
    // matched by exact case.
    const QList<CalendarInfo> expected{
        {"a", "Work", "Google", QList<double>{11 / 255.0, 128 / 255.0, 67 / 255.0, 1}, true},
        {"b", "", "Google", std::nullopt, false},
        {"e", "e", "Google", std::nullopt, true},
        {"f", "f", "Google", std::nullopt, true},
        {"g", "g", "Google", std::nullopt, false},
    };
    EXPECT_EQ(page->items, expected);
}

// One bad entry fails the page instead of being skipped, so a caller never gets a partial list. A
// missing id counts as bad here, and so does a flag written as text.
TEST(GoogleCalendarList, BodiesThatFailTheWholePage) {
    const QByteArray bodies[] = {
        "<html>",
        "[]",
        R"({"items":[{"summary":"no id"}]})",
        R"({"items":[{"id":7}]})",
        R"({"items":[{"id":"a","hidden":"true"}]})",
        R"({"items":{"id":"a"}})",
        R"({"items":[null]})",
        R"({"nextPageToken":5})",
    };
    for (const QByteArray& body : bodies) {
        // Syntax errors and wrongly typed fields end in the same error value, so callers cannot
        // tell them apart by its text.
        EXPECT_EQ(decodeGoogleCalendarList(body), std::unexpected(CalendarProviderError::provider(
                                                      "Google: takvim listesi çözümlenemedi")))
            << body.toStdString();
    }
    // A null token means the same as no token, and a body without items is an empty page, not an
    // error. Compare the token 5 above, which has the wrong type and fails.
    const auto empty = decodeGoogleCalendarList(R"({"nextPageToken":null})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.isEmpty());
    EXPECT_EQ(empty->nextPageToken, std::nullopt);
}

// MARK: events page

TEST(GoogleEventsPage, LeftOutItemsStillCountForFallbackIDs) {
    // The cancelled e2 is the only item left out; tentative events and events without a status
    // stay. The last item has no id and needs one made up.
    const auto page = decodeGoogleEvents(R"({"nextPageToken":"n","items":[
        {"id":"e0",)" + timed + R"(},
        {"id":"e1","status":"confirmed",)" + timed +
                                             R"(},
        {"id":"e2","status":"cancelled",)" + timed +
                                             R"(},
        {"id":"e3","status":"tentative",)" + timed +
                                             R"(},
        {)" + timed + R"(}
    ]})",
                                         calendarID, fallbackZone);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nextPageToken, "n");
    QStringList ids;
    for (const auto& item : page->items) {
        ids.append(item.id);
    }
    // The number in a made-up id is the zero-based position in the page's items, not among the
    // meetings kept. The last item is the fourth one kept but sits at position 4, hence "#4";
    // counting only kept items would give "#3".
    EXPECT_EQ(ids, QStringList({"e0", "e1", "e3", calendarID + "#4"}));
}

// Types are checked for the page before items are left out: these items have no usable start and
// end, yet they fail the page instead of vanishing. That holds for nested fields too, such as an
// entry point's pin or the type inside a conference solution's key.
TEST(GoogleEventsPage, BodiesThatFailTheWholePage) {
    const QByteArray bodies[] = {
        "",
        "{",
        R"({"items":[{"summary":3}]})",
        R"({"items":[{"start":{"dateTime":1}}]})",
        R"({"items":[{"attendees":{"email":"a"}}]})",
        R"({"items":[{"attendees":[{"self":"yes"}]}]})",
        R"({"items":[{"conferenceData":{"entryPoints":[{"pin":1234}]}}]})",
        R"({"items":[{"conferenceData":{"conferenceSolution":{"key":{"type":true}}}}]})",
        R"({"timeZone":false})",
    };
    for (const QByteArray& body : bodies) {
        EXPECT_EQ(
            decodeGoogleEvents(body, calendarID, fallbackZone),
            std::unexpected(CalendarProviderError::provider("Google: etkinlikler çözümlenemedi")))
            << body.toStdString();
    }
}

TEST(GoogleEventsPage, ZonesOfZonelessTimes) {
    // Holds a whole page body instead of one item, because the page's own timeZone sits outside
    // the items and event() has no place for it.
    struct Case {
        const char* body;
        Date start;
        Date end;
        bool isAllDay;
    };
    // Midnight on July 1st is 04:00 UTC in New York (-4) and 15:00 UTC the day before in Tokyo
    // (+9). In the Tokyo and London case, 09:00 becomes 00:00 and 09:30 becomes 08:30, as London
    // is at +1 in July. All day follows the start alone: a date only in the end leaves the flag
    // false, and a date in the start sets it even when the end has just a date-time.
    const Case cases[] = {
        // No page zone: the fallback (three hours east).
        {R"({"items":[{"start":{"dateTime":"2026-03-09T10:00:00"},"end":{"date":"2026-03-10"}}]})",
         utc(2026, 3, 9, 7), utc(2026, 3, 9, 21), false},
        // The page's zone.
        {R"({"timeZone":"America/New_York","items":[{"start":{"date":"2026-07-01"},
             "end":{"date":"2026-07-02"}}]})",
         utc(2026, 7, 1, 4), utc(2026, 7, 2, 4), true},
        // An unknown page zone falls back.
        {R"({"timeZone":"Nowhere/Else","items":[{"start":{"date":"2026-07-01"},
             "end":{"date":"2026-07-02"}}]})",
         utc(2026, 6, 30, 21), utc(2026, 7, 1, 21), true},
        // The start's zone places the end too, unless the end names its own.
        {R"({"items":[{"start":{"date":"2026-07-01","timeZone":"Asia/Tokyo"},
             "end":{"date":"2026-07-02"}}]})",
         utc(2026, 6, 30, 15), utc(2026, 7, 1, 15), true},
        {R"({"items":[{"start":{"dateTime":"2026-07-01T09:00:00","timeZone":"Asia/Tokyo"},
             "end":{"dateTime":"2026-07-01T09:30:00","timeZone":"Europe/London"}}]})",
         utc(2026, 7, 1, 0), utc(2026, 7, 1, 8, 30), false},
        // A written offset wins over the start's zone.
        {R"({"items":[{"start":{"dateTime":"2026-07-01T09:00:00+02:00","timeZone":"Asia/Tokyo"},
             "end":{"dateTime":"2026-07-01T10:00:00Z"}}]})",
         utc(2026, 7, 1, 7), utc(2026, 7, 1, 10), false},
        // Both forms: the date-time places it, the date marks it all day.
        {R"({"items":[{"start":{"date":"2026-07-01","dateTime":"2026-07-01T09:00:00Z"},
             "end":{"dateTime":"2026-07-01T10:00:00Z"}}]})",
         utc(2026, 7, 1, 9), utc(2026, 7, 1, 10), true},
        // The end is not compared with the start.
        {R"({"items":[{"start":{"dateTime":"2026-07-01T10:00:00Z"},
             "end":{"dateTime":"2026-07-01T09:00:00Z"}}]})",
         utc(2026, 7, 1, 10), utc(2026, 7, 1, 9), false},
    };
    for (const auto& [body, start, end, isAllDay] : cases) {
        const auto mapped = events(body);
        // Has to stop the test, since first() below needs a list that is not empty.
        ASSERT_EQ(mapped.size(), 1) << body;
        EXPECT_EQ(mapped.first().start, start) << body;
        EXPECT_EQ(mapped.first().end, end) << body;
        EXPECT_EQ(mapped.first().isAllDay, isAllDay) << body;
    }
}

// Text that cannot be read as a time costs only its own event, unlike a start of the wrong JSON
// type, which fails the page. An unreadable dateTime is not rescued by a good date beside it
// ("soon" with 2026-07-01), and a trailing space is enough to make a date unreadable. The
// cancelled item has good dates, so its status alone removes it.
TEST(GoogleEventsPage, EventsWithoutAReadableStartOrEndAreLeftOut) {
    const char* items[] = {
        R"({"end":{"dateTime":"2026-07-01T10:00:00Z"}})",
        R"({"start":{"dateTime":"2026-07-01T10:00:00Z"}})",
        R"({"start":{},"end":{"dateTime":"2026-07-01T10:00:00Z"}})",
        R"({"start":{"dateTime":"soon","date":"2026-07-01"},"end":{"date":"2026-07-02"}})",
        R"({"start":{"date":"2026-07-01"},"end":{"date":"2026-07-02 "}})",
        R"({"status":"cancelled","start":{"date":"2026-07-01"},"end":{"date":"2026-07-02"}})",
    };
    for (const char* item : items) {
        EXPECT_EQ(event(item), std::nullopt) << item;
    }
    EXPECT_TRUE(event(R"({"status":"Cancelled",)" + timed + "}")) << "only the exact text";
}

TEST(GoogleEventsPage, TextsAndIDs) {
    // Only the title is trimmed; location and notes keep their spaces and markup as sent. An empty
    // id is a value of its own, so the made-up id is reserved for items where the field is
    // missing.
    const auto full = event(R"({"id":"","summary":"  Planning\n","location":" Room 4 ",
        "description":"<b>Agenda</b>",)" +
                            timed + "}");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, "") << "an empty id is kept";
    EXPECT_EQ(full->title, "Planning");
    EXPECT_EQ(full->location, " Room 4 ");
    EXPECT_EQ(full->notes, "<b>Agenda</b>");
    EXPECT_EQ(full->calendarID, calendarID);
    EXPECT_EQ(full->url, std::nullopt);

    // Blank, null and missing summaries all end in the placeholder title. Trimming must come
    // before the emptiness check, or " \n\t " would give an empty title. The snippets bring their
    // own comma, so the empty one still leaves valid JSON.
    for (const QByteArray summary : {R"("summary":" \n\t ",)", R"("summary":null,)", ""}) {
        const auto untitled = event("{" + summary + timed + "}");
        ASSERT_TRUE(untitled);
        EXPECT_EQ(untitled->title, "(Başlıksız)") << summary.toStdString();
    }
}

TEST(GoogleEventsPage, JoinLinkPrefersVideoEntryPointsThenTheHangoutLink) {
    // The fields end with a comma because the loop puts the start and end straight after them.
    struct Case {
        const char* fields;
        std::optional<QUrl> url;
    };
    // A video entry wins over the hangout link even when a phone entry comes before it, and a
    // phone entry alone does not stop the fallback. In the third case the search passes over an
    // invalid address, an entry without one and the type "Video" in the wrong case, then takes the
    // fourth entry. A hangout link that is no valid URL gives no link at all.
    const Case cases[] = {
        {R"("hangoutLink":"https://meet.google.com/aaa-bbbb-ccc","conferenceData":{"entryPoints":[
            {"entryPointType":"phone","uri":"tel:+1-555-0100","pin":"123"},
            {"entryPointType":"video","uri":"https://meet.google.com/xyz-abcd-efg"}]},)",
         QUrl("https://meet.google.com/xyz-abcd-efg")},
        {R"("hangoutLink":"https://meet.google.com/aaa-bbbb-ccc","conferenceData":{"entryPoints":[
            {"entryPointType":"phone","uri":"tel:+1-555-0100"}]},)",
         QUrl("https://meet.google.com/aaa-bbbb-ccc")},
        {R"("conferenceData":{"entryPoints":[{"entryPointType":"video","uri":"http://bad url"},
            {"entryPointType":"video"},{"entryPointType":"Video","uri":"https://a.example/1"},
            {"entryPointType":"video","uri":"https://zoom.us/j/123"}]},)",
         QUrl("https://zoom.us/j/123")},
        {R"("conferenceData":{},"hangoutLink":"not a link at all",)", std::nullopt},
        {R"("conferenceData":{"conferenceId":"x","notes":"n","signature":"s"},)", std::nullopt},
    };
    for (const auto& [fields, url] : cases) {
        const auto mapped = event("{" + QByteArray(fields) + timed + "}");
        ASSERT_TRUE(mapped) << fields;
        EXPECT_EQ(mapped->url, url) << fields;
    }
}

TEST(GoogleEventsPage, TheMappedConferenceLinkIsTheDetectedMeetingLink) {
    // Joins the decoder to link detection. The description offers a second, valid meeting link, so
    // the test fails if detection ranks text in the notes above the URL the decoder picked.
    const auto mapped = event(R"({"description":"Backup: https://zoom.us/j/999",
        "conferenceData":{"entryPoints":[
            {"entryPointType":"video","uri":"https://meet.google.com/xyz-abcd-efg"}]},)" +
                              timed + "}");
    ASSERT_TRUE(mapped);
    const auto links = detectLinks(*mapped);
    ASSERT_FALSE(links.isEmpty());
    EXPECT_EQ(links.first().url, QUrl("https://meet.google.com/xyz-abcd-efg"));
    EXPECT_EQ(links.first().source, LinkSource::eventURL);
}

TEST(GoogleEventsPage, OwnStatusOrganizerAndAttendees) {
    // The own status and the organizer's name are checked together because a self mark on the
    // organizer can decide the status.
    struct Case {
        const char* fields;
        ParticipantStatus selfStatus;
        std::optional<QString> organizerName;
    };
    // The first attendee marked self decides, so tentative wins over the later accepted, and the
    // declined entry with "self": false is passed over. Without such an attendee, an organizer
    // marked self counts as accepted. In the first case a self attendee exists but has no
    // response, and the organizer's mark does not override the resulting unknown. The organizer's
    // name is displayName, even when empty, and the email when that is missing.
    const Case cases[] = {
        {R"("organizer":{"email":"boss@example.com","self":true},"attendees":[
            {"email":"me@example.com","self":true},{"email":"x@example.com"}],)",
         ParticipantStatus::unknown, "boss@example.com"},
        {R"("organizer":{"displayName":"Boss","email":"boss@example.com","self":true},)",
         ParticipantStatus::accepted, "Boss"},
        {R"("organizer":{"displayName":"","self":false},"attendees":[{"email":"x@example.com"}],)",
         ParticipantStatus::unknown, ""},
        {R"("attendees":[{"self":false,"responseStatus":"declined"},
            {"self":true,"responseStatus":"tentative"},{"self":true,"responseStatus":"accepted"}],)",
         ParticipantStatus::tentative, std::nullopt},
        {R"("attendees":[{"self":true,"responseStatus":"needsAction"}],)",
         ParticipantStatus::pending, std::nullopt},
        {R"("attendees":[{"self":true,"responseStatus":"Accepted"}],)", ParticipantStatus::unknown,
         std::nullopt},
    };
    for (const auto& [fields, selfStatus, organizerName] : cases) {
        const auto mapped = event("{" + QByteArray(fields) + timed + "}");
        ASSERT_TRUE(mapped) << fields;
        EXPECT_EQ(mapped->selfStatus, selfStatus) << fields;
        EXPECT_EQ(mapped->organizerName, organizerName) << fields;
    }
}

TEST(GoogleEventsPage, AttendeesWithoutRoomsOrEquipment) {
    // The six entries cover a full attendee, a room, and addresses and names that are odd, blank
    // or missing.
    const QByteArray body = R"({"items":[{"attendees":[
        {"email":"ada@example.com","displayName":"  Ada Lovelace ","organizer":true,
         "responseStatus":"accepted","optional":true},
        {"email":"room-4@resource.example.com","resource":true,"responseStatus":"accepted"},
        {"email":"@@bob@example.com","responseStatus":"declined"},
        {"email":"","displayName":"  ","self":true},
        {"email":"@@"},
        {}
    ],)" + timed + "}]}";
    const auto first = events(body);
    ASSERT_EQ(first.size(), 1);
    const MeetingEvent& mapped = first.first();
    // Six entries less the room leave five, so positions after it shift by one: bob is third in
    // the JSON but at index 1 here. Entries without a usable name or address still count.
    ASSERT_EQ(mapped.attendees.size(), 5);
    EXPECT_EQ(mapped.storedAttendeeCount, 5) << "the room does not count";
    EXPECT_EQ(mapped.attendees[0], (MeetingAttendee{"ada@example.com", "Ada Lovelace",
                                                    ParticipantStatus::accepted, true, false}));
    // Without a display name, the name is the first part of the address between @ signs that is
    // not empty, here "bob". The id keeps the address unchanged.
    EXPECT_EQ(mapped.attendees[1], (MeetingAttendee{"@@bob@example.com", "bob",
                                                    ParticipantStatus::declined, false, false}));
    // An empty email hands the id over to the display name, which is taken untrimmed, while the
    // name itself is trimmed to nothing.
    EXPECT_EQ(mapped.attendees[2],
              (MeetingAttendee{"  ", "", ParticipantStatus::unknown, false, true}));
    // An address made only of @ signs has no part to use, so the whole address becomes the name.
    EXPECT_EQ(mapped.attendees[3],
              (MeetingAttendee{"@@", "@@", ParticipantStatus::unknown, false, false}));

    // With neither email nor name the id is random: 36 characters is a UUID with dashes and no
    // braces, here in upper case. Such an id cannot be used to recognise the attendee in a later
    // decode.
    const MeetingAttendee& anonymous = mapped.attendees[4];
    EXPECT_EQ(anonymous.name, "");
    EXPECT_EQ(anonymous.id.size(), 36);
    EXPECT_EQ(anonymous.id, anonymous.id.toUpper());
    const auto again = events(body);
    ASSERT_EQ(again.size(), 1);
    EXPECT_NE(again.first().attendees[4].id, anonymous.id) << "a fresh id on every decode";
}

TEST(GoogleResponseStatus, ExactTextsOnly) {
    // Missing, empty and wrongly cased texts all map to unknown, which stays distinct from
    // pending, the value for needsAction.
    const std::pair<std::optional<QString>, ParticipantStatus> cases[] = {
        {"accepted", ParticipantStatus::accepted},   {"declined", ParticipantStatus::declined},
        {"tentative", ParticipantStatus::tentative}, {"needsAction", ParticipantStatus::pending},
        {"Accepted", ParticipantStatus::unknown},    {"", ParticipantStatus::unknown},
        {std::nullopt, ParticipantStatus::unknown},
    };
    for (const auto& [text, status] : cases) {
        EXPECT_EQ(participantStatus(text), status) << text.value_or("<none>").toStdString();
    }
}

} // namespace
