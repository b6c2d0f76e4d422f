// The Google source end to end: real HTTP to a loopback server serving the pages each test
// writes, tokens from an OAuth client whose token endpoint is a second loopback server.

#include "CalendarProviders/GoogleCalendarProvider.h"
#include "CalendarProviders/NetworkHTTPClient.h"
#include "CalendarProviders/OAuthClient.h"
#include "OrvelBase/ManualScheduler.h"

#include "CloudProviderTesting.h"
#include "TestSupport/LogCapture.h"

#include <QDateTime>
#include <QTimer>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

using EventsResult = std::expected<CalendarEvents, CalendarProviderError>;
using Access = std::expected<bool, QString>;

// The OAuth clients built here read this fixed value as their clock, so a token stored to expire
// at now + 3600 stays fresh even when a test advances the scheduler.
const Date now(800'000'000);
const QString account = "google:u1";
// A fixed offset of 10,800 seconds, three hours east of UTC, handed to the provider so that it
// need not consult the zone of the machine running the tests.
const QTimeZone fallbackZone(3 * 3600);
constexpr TimeInterval pollInterval = 300;

// Builds the date in an explicit UTC zone; a QDateTime without one would take the machine's local
// zone and shift the expected instants.
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// A seven-day reading window. The pages are canned, so the server does not filter by it; the
// bounds show up in the timeMin and timeMax of the requests.
const Date from = utc(2026, 3, 9);
const Date to = utc(2026, 3, 16);

// A page of events: each item given as its JSON text.
QByteArray eventsPage(const QList<QByteArray>& items,
                      const std::optional<QByteArray>& nextPageToken = std::nullopt) {
    // Items are pasted in unchecked and joined by commas, so an empty list gives "items":[] and a
    // malformed item makes a malformed page. The page token is not escaped either: a quote or
    // backslash in it would break the JSON.
    QByteArray body = R"({"kind":"calendar#events","items":[)" + items.join(',') + "]";
    if (nextPageToken) {
        body += R"(,"nextPageToken":")" + *nextPageToken + '"';
    }
    return body + "}";
}

// The id doubles as the summary. No timeZone field is written, so start and end should carry their
// own offset, such as the trailing Z, unless a test wants the zone fallback.
QByteArray timedEvent(const QByteArray& id, const QByteArray& start, const QByteArray& end) {
    return R"({"id":")" + id + R"(","summary":")" + id + R"(","start":{"dateTime":")" + start +
           R"("},"end":{"dateTime":")" + end + R"("}})";
}

// Starts each test signed in, with the service and the token endpoint on separate servers so their
// requests can be counted apart. The OAuth client and the provider are built on first use, which
// lets a test change the stored credentials beforehand. Replies must be queued in the order in
// which the provider will ask for them.
class GoogleProviderAgainstLoopback : public ::testing::Test {
protected:
    GoogleProviderAgainstLoopback() {
        // The browser of a sign-in: it follows the redirect once the client is back in the loop.
        openURL = [this](const QUrl& url) {
            // The redirect parameters are read when the timer fires, not when the URL is opened,
            // so they must stay in place until the sign-in has completed.
            QTimer::singleShot(0, [this, url] { followRedirect(url, redirectParameters); });
        };
    }

    // Uses the real Google configuration except for the token endpoint, which points to the second
    // loopback server: code exchanges and refreshes both land there. The authorization address
    // needs no replacement because it is just handed to openURL.
    OAuthClient& oauth() {
        if (!m_oauth) {
            OAuthConfiguration configuration =
                GoogleCalendarProvider::oauthConfiguration(QStringLiteral("client-1"));
            configuration.tokenEndpoint = tokens.url("/token");
            // The URL opener goes through the fixture's member on each call instead of copying it,
            // so a test that assigns openURL later still takes effect.
            m_oauth = std::make_unique<OAuthClient>(
                configuration, account, *http, store, scheduler, [] { return now; },
                [this](const QUrl& url) { openURL(url); },
                OAuthClient::loopbackListeners(scheduler));
        }
        return *m_oauth;
    }
    // After destroyProvider() the next call builds a new provider on the same OAuth client, so
    // signed-in state held by that client outlives the provider.
    GoogleCalendarProvider& provider() {
        if (!m_provider) {
            m_provider = std::make_unique<GoogleCalendarProvider>(
                oauth(), *http, api.url("/calendar/v3/"), fallbackZone, pollInterval, scheduler);
        }
        return *m_provider;
    }
    void destroyProvider() { m_provider.reset(); }

    // Blocks until the operation has completed. If it does not complete in time, a test failure is
    // recorded and T{} comes back; for EventsResult that is a successful, empty read, so look for
    // the timeout before trusting later assertions.
    template <typename T> T run(std::function<void(std::function<void(T)>)> operation) {
        return completed<T>(scheduler, std::move(operation));
    }
    // With no ids given, the provider first requests the calendar list and then reads the
    // calendars in it, so a listing page must be queued ahead of the event pages.
    EventsResult events(QSet<QString> calendarIDs = {}) {
        return run<EventsResult>(
            [&](auto done) { provider().events(from, to, calendarIDs, done); });
    }
    QList<CalendarInfo> calendars() {
        return run<QList<CalendarInfo>>([&](auto done) { provider().calendars(done); });
    }
    // The decoded query of the n-th request to the service.
    Query query(qsizetype index) const { return queryOf(api.requests().at(index)); }
    // The index counts from the start of the test, across all reads. Tests that loop over cases
    // therefore note the number of requests beforehand and use it as an offset.
    QByteArray path(qsizetype index) const { return pathOf(api.requests().at(index)); }

    // Timers on this scheduler move when a test calls advance(); posted work runs while
    // completed() waits or when runPosted() is called.
    ManualScheduler scheduler;
    LoopbackHTTPServer api;
    LoopbackHTTPServer tokens;
    std::unique_ptr<NetworkHTTPClient> http = NetworkHTTPClient::standard(scheduler);
    // Signed in from the start: access token T1, refresh token R1, and an hour left by the fixed
    // clock. A refresh in a test that keeps these credentials is therefore caused by the service's
    // answer, not by expiry.
    InMemoryTokenStore store{scheduler, {{account, {"T1", "R1", now + 3600, {}}}}};
    std::function<void(const QUrl&)> openURL;
    // What the simulated browser sends back to the client's redirect address. The default is a
    // successful sign-in; a test replaces the map to simulate a refusal or an error.
    QMap<QString, QString> redirectParameters{{"code", "code-1"}};

private:
    // Members are destroyed in reverse order: the provider goes first, then the OAuth client it
    // was given, then the store, HTTP client, servers and scheduler. Moving these two above the
    // members they refer to would leave them with dangling references during teardown.
    std::unique_ptr<OAuthClient> m_oauth;
    std::unique_ptr<GoogleCalendarProvider> m_provider;
};

// MARK: reading

TEST_F(GoogleProviderAgainstLoopback, CalendarsArePagedThenSortedByTitle) {
    // The page token holds characters with a meaning of their own in a query: an unescaped "&"
    // would cut it off after "p 2+/=" and start another parameter.
    api.enqueue(ok(R"({"nextPageToken":"p 2+/=&x","items":[
        {"id":"c1","summary":"item 10","backgroundColor":"#0b8043","accessRole":"owner"},
        {"id":"c2","summary":"Same"},
        {"id":"c3","summary":"Beta","hidden":true}]})"));
    api.enqueue(ok(R"({"items":[{"id":"c4","summary":"Item 9"},{"id":"c5","summary":"alpha"},
        {"id":"c6","summary":"Same"},{"id":"c7","summaryOverride":"Beta"}]})"));

    const auto listed = calendars();

    QStringList ids;
    for (const CalendarInfo& calendar : listed) {
        ids.append(calendar.id);
    }
    // The hidden c3 is left out and c7 is titled by its summaryOverride, giving alpha, Beta, Item
    // 9, item 10, Same, Same. Plain text order would put "item 10" before "Item 9"; c2 precedes c6
    // because its page came first.
    EXPECT_EQ(ids, QStringList({"c5", "c7", "c4", "c1", "c2", "c6"}))
        << "case-insensitive, digit runs by value, equal titles in the service's order";
    // The colour #0b8043 splits into the hex pairs 0b, 80 and 43, that is 11, 128 and 67, each
    // divided by 255, with an opacity of 1 added.
    EXPECT_EQ(listed.at(3),
              (CalendarInfo{"c1", "item 10", "Google",
                            QList<double>{11 / 255.0, 128 / 255.0, 67 / 255.0, 1}, true}));

    ASSERT_EQ(api.requests().size(), 2);
    EXPECT_EQ(path(0), "/calendar/v3/users/me/calendarList");
    EXPECT_EQ(query(0), (Query{{"maxResults", "250"}}));
    EXPECT_EQ(query(1), (Query{{"maxResults", "250"}, {"pageToken", "p 2+/=&x"}}));
    // The raw bytes are compared as well because QUrlQuery leaves a bare "+" as it is: the decoded
    // check above would pass even if the plus had been sent unescaped, and a server may read that
    // as a space.
    EXPECT_TRUE(api.requests().at(1).target.endsWith("pageToken=p%202%2B%2F%3D%26x"))
        << "a token's reserved characters reach the service escaped";
    for (const auto& request : api.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("authorization"), "Bearer T1");
        EXPECT_EQ(request.headers.value("accept"), "application/json");
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(GoogleProviderAgainstLoopback, EventsOfGivenCalendarsInIdOrderThenByStart) {
    // "Alpha" sorts before "work": its pages are requested first.
    api.enqueue(ok(eventsPage({timedEvent("a1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z"),
                               timedEvent("a2", "2026-03-11T09:00:00Z", "2026-03-11T10:00:00Z")},
                              "next")));
    api.enqueue(ok(eventsPage({timedEvent("a3", "2026-03-09T12:00:00Z", "2026-03-09T13:00:00Z")})));
    api.enqueue(ok(eventsPage({timedEvent("w1", "2026-03-10T09:00:00Z", "2026-03-10T09:30:00Z"),
                               timedEvent("w2", "2026-03-09T08:00:00Z", "2026-03-09T09:00:00Z")})));

    // A QSet has no defined iteration order, so the queued pages match their calendars only
    // because the provider sorts the ids before reading.
    const auto result = events({"work", "Alpha"});

    ASSERT_TRUE(result) << static_cast<int>(result.error().kind);
    // The starts are w2 on the 9th at 08:00, a3 on the 9th at 12:00, a1 and w1 both on the 10th at
    // 09:00, and a2 on the 11th. w1 ends half an hour before a1 yet follows it, so the end does
    // not break the tie.
    EXPECT_EQ(idsOf(result->events), QStringList({"w2", "a3", "a1", "w1", "a2"}))
        << "by start; equal starts in calendar order";
    EXPECT_EQ(result->partialFailure, std::nullopt);
    ASSERT_EQ(api.requests().size(), 3);
    EXPECT_EQ(path(0), "/calendar/v3/calendars/Alpha/events");
    EXPECT_EQ(path(1), "/calendar/v3/calendars/Alpha/events");
    EXPECT_EQ(path(2), "/calendar/v3/calendars/work/events");
    // The comparison is sensitive to order, so these items stand in the order the provider sends
    // them. The service accepts orderBy=startTime only together with singleEvents=true, so the two
    // must be kept or dropped together.
    const Query firstPage{{"timeMin", "2026-03-09T00:00:00Z"},
                          {"timeMax", "2026-03-16T00:00:00Z"},
                          {"singleEvents", "true"},
                          {"orderBy", "startTime"},
                          {"showDeleted", "false"},
                          {"maxResults", "250"}};
    EXPECT_EQ(query(0), firstPage);
    Query secondPage = firstPage;
    secondPage.append(std::pair<QString, QString>("pageToken", "next"));
    EXPECT_EQ(query(1), secondPage);
    EXPECT_EQ(query(2), firstPage) << "the token belongs to one calendar only";
}

TEST_F(GoogleProviderAgainstLoopback, ARecordedStylePageMapsEveryKindOfEvent) {
    // The items are deliberately not in order of start, and one is cancelled, so the result shows
    // filtering and sorting as well as the mapping of fields.
    api.enqueue(ok(R"({
      "kind": "calendar#events", "summary": "team", "timeZone": "Europe/Istanbul",
      "updated": "2026-03-08T10:11:12.345Z", "accessRole": "owner",
      "items": [
        {"kind": "calendar#event", "id": "allday", "status": "confirmed",
         "summary": "Offsite", "start": {"date": "2026-03-12"}, "end": {"date": "2026-03-13"},
         "transparency": "transparent", "reminders": {"useDefault": true}},
        {"id": "gone", "status": "cancelled", "start": {"dateTime": "2026-03-10T09:00:00+03:00"},
         "end": {"dateTime": "2026-03-10T10:00:00+03:00"}},
        {"id": "ny", "summary": "Sync", "location": "Room 4",
         "start": {"dateTime": "2026-03-10T09:00:00", "timeZone": "America/New_York"},
         "end": {"dateTime": "2026-03-10T09:30:00", "timeZone": "America/New_York"},
         "organizer": {"email": "lead@example.com", "displayName": "Lead"},
         "attendees": [
           {"email": "lead@example.com", "displayName": "Lead", "organizer": true,
            "responseStatus": "accepted"},
           {"email": "me@example.com", "self": true, "responseStatus": "tentative"},
           {"email": "room@resource.calendar.google.com", "resource": true,
            "responseStatus": "accepted"}],
         "hangoutLink": "https://meet.google.com/old-link-xyz",
         "conferenceData": {
           "conferenceId": "abc-defg-hij",
           "conferenceSolution": {"key": {"type": "hangoutsMeet"}, "name": "Google Meet",
                                  "iconUri": "https://example.com/meet.png"},
           "entryPoints": [
             {"entryPointType": "phone", "uri": "tel:+90-212-555-0100", "pin": "123456"},
             {"entryPointType": "video", "uri": "https://meet.google.com/abc-defg-hij",
              "label": "meet.google.com/abc-defg-hij"}]}},
        {"id": "local", "start": {"dateTime": "2026-03-11T14:00:00"},
         "end": {"dateTime": "2026-03-11T15:00:00"}, "description": "<p>Notes</p>"}
      ]})"));

    const auto result = events({"team@example.com"});

    ASSERT_TRUE(result);
    const auto& mapped = result->events;
    // By instant: ny at 13:00 UTC on the 10th, local at 11:00 UTC on the 11th, allday at 21:00 UTC
    // on the 11th. The cancelled event is dropped although its times are valid and inside the
    // window.
    ASSERT_EQ(idsOf(mapped), QStringList({"ny", "local", "allday"}));

    const MeetingEvent& sync = mapped.at(0);
    // The event's own zone wins over the page's. New York is already on summer time on 10 March
    // 2026, four hours behind UTC, so 09:00 becomes 13:00; the winter offset would give 14:00.
    EXPECT_EQ(sync.start, utc(2026, 3, 10, 13));
    EXPECT_EQ(sync.end, utc(2026, 3, 10, 13, 30));
    EXPECT_FALSE(sync.isAllDay);
    EXPECT_EQ(sync.calendarID, "team@example.com");
    EXPECT_EQ(sync.location, "Room 4");
    // The video entry point is chosen over the phone entry listed before it and over the differing
    // hangoutLink.
    EXPECT_EQ(sync.url, QUrl("https://meet.google.com/abc-defg-hij"));
    // Taken from the attendee marked "self", not from the organizer, who has accepted.
    EXPECT_EQ(sync.selfStatus, ParticipantStatus::tentative);
    EXPECT_EQ(sync.organizerName, "Lead");
    // Three attendees are listed; the meeting room, marked as a resource, is neither counted nor
    // kept.
    EXPECT_EQ(sync.storedAttendeeCount, 2);
    ASSERT_EQ(sync.attendees.size(), 2);
    // This attendee has no displayName, so the name falls back to the part of the address before
    // the "@".
    EXPECT_EQ(sync.attendees.at(1),
              (MeetingAttendee{"me@example.com", "me", ParticipantStatus::tentative, false, true}));

    // Zone-less times take the page's zone (three hours east in March).
    EXPECT_EQ(mapped.at(1).start, utc(2026, 3, 11, 11));
    EXPECT_EQ(mapped.at(1).notes, "<p>Notes</p>");
    // An all-day event runs from midnight to midnight in the page's zone: 12 March 00:00 at three
    // hours east is 21:00 UTC on the 11th. The end date is exclusive, so an end of 13 March gives
    // exactly one day.
    EXPECT_EQ(mapped.at(2).start, utc(2026, 3, 11, 21));
    EXPECT_EQ(mapped.at(2).end, utc(2026, 3, 12, 21));
    EXPECT_TRUE(mapped.at(2).isAllDay);
}

TEST_F(GoogleProviderAgainstLoopback, CalendarIdsAreEscapedOnceInThePath) {
    // An unescaped "#" would start the URL's fragment and cut the path off after "group", losing
    // the rest of the id and "/events".
    const QString id = "team.lead-1@group#x.example.com";
    api.enqueue(ok(eventsPage({"{" + QByteArray(R"("start":{"date":"2026-03-10"},)") +
                               R"("end":{"date":"2026-03-11"}})"})));

    const auto result = events({id});

    ASSERT_TRUE(result);
    ASSERT_EQ(result->events.size(), 1);
    EXPECT_EQ(result->events.first().calendarID, id) << "the decoder has the id unescaped";
    // The served event has no id of its own, so one is made from the calendar's id with "#0"
    // appended.
    EXPECT_EQ(result->events.first().id, id + "#0");
    ASSERT_EQ(api.requests().size(), 1);
    const QByteArray sent = path(0);
    EXPECT_TRUE(sent.startsWith("/calendar/v3/calendars/team")) << sent.toStdString();
    // "." and "-" are unreserved: the URL layer sends them as themselves, which means the same.
    EXPECT_TRUE(sent.contains("%40group%23x")) << sent.toStdString();
    // Decoding once must restore the id. Escaped twice, "@" would travel as %2540 and decode to
    // %40, failing here.
    EXPECT_EQ(QUrl::fromPercentEncoding(sent), "/calendar/v3/calendars/" + id + "/events")
        << "escaped exactly once: " << sent.toStdString();
}

// Each id stays one segment of the path, whatever it holds: the URL layer must not read a dot
// segment, a slash or a query into it. An id that can only travel as a dot segment is refused
// before anything is sent, as the bearer request would otherwise read another resource; so is one
// the network layer would rewrite (it drops a segment of a dot and one more character).
TEST_F(GoogleProviderAgainstLoopback, EveryCalendarIdStaysOnePathSegment) {
    for (const auto& [id, outcome] : calendarIDSegmentCases) {
        SCOPED_TRACE(id.toStdString());
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue(ok(eventsPage({})));
        const auto result = events({id});
        // An id that may go either way is judged by what happened: a failure must be a clean
        // refusal with nothing sent, and a success must pass the same path checks as a carried id.
        if (outcome == SegmentOutcome::refused ||
            (outcome == SegmentOutcome::carriedOrRefused && !result)) {
            EXPECT_EQ(failureOf(result),
                      Failure(CalendarProviderError::provider("Google: adres kurulamadı")));
            EXPECT_EQ(api.requests().size(), before) << "nothing is sent for a refused id";
            continue;
        }
        ASSERT_TRUE(result);
        ASSERT_EQ(api.requests().size(), before + 1);
        const QByteArrayList segments = path(before).split('/');
        // The leading slash yields an empty first part, so the six are "", "calendar", "v3",
        // "calendars", the id and "events". For "a/../b" this holds only if its slashes travel
        // escaped; sent bare they would add segments or be resolved away.
        ASSERT_EQ(segments.size(), 6) << path(before).toStdString();
        EXPECT_EQ(segments.at(3), "calendars");
        // For "%2E%2E" this also requires the percent signs to be escaped, since one decoding has
        // to give back the literal text and not "..".
        EXPECT_EQ(QUrl::fromPercentEncoding(segments.at(4)), id);
        EXPECT_EQ(segments.at(5), "events");
    }
}

TEST_F(GoogleProviderAgainstLoopback, ListingsStopAfterTwentyPages) {
    // Every page carries a token for another one, so the listing can end only at the provider's
    // own limit. Twenty of the 25 pages are consumed.
    for (int page = 0; page < 25; ++page) {
        api.enqueue(ok(eventsPage({timedEvent("e" + QByteArray::number(page),
                                              "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z")},
                                  "more" + QByteArray::number(page))));
    }
    const auto result = events({"work"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->events.size(), 20);
    EXPECT_EQ(api.requests().size(), 20);

    // Five event pages are still queued and answer the first requests of the calendar listing. The
    // count holds because their items have an id too and their tokens keep the paging going.
    for (int page = 0; page < 25; ++page) {
        api.enqueue(
            ok(R"({"nextPageToken":"t","items":[{"id":"c)" + QByteArray::number(page) + R"("}]})"));
    }
    EXPECT_EQ(calendars().size(), 20);
    EXPECT_EQ(api.requests().size(), 40);
}

// MARK: failures

TEST_F(GoogleProviderAgainstLoopback, ARefusedTokenIsRefreshedOnceAndTheRequestRepeated) {
    api.enqueue({401, R"({"error":{"code":401,"message":"Invalid Credentials"}})", {}, {}});
    api.enqueue(ok(eventsPage({timedEvent("e1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z")})));
    tokens.enqueue(ok(R"({"access_token":"T2","expires_in":3600})"));

    const auto result = events({"work"});

    ASSERT_TRUE(result);
    EXPECT_EQ(idsOf(result->events), QStringList({"e1"}));
    ASSERT_EQ(api.requests().size(), 2);
    EXPECT_EQ(api.requests().at(0).headers.value("authorization"), "Bearer T1");
    EXPECT_EQ(api.requests().at(1).headers.value("authorization"), "Bearer T2");
    EXPECT_EQ(api.requests().at(1).target, api.requests().at(0).target);
    // T1 had not expired by the clock, so this refresh was triggered by the 401 alone.
    ASSERT_EQ(tokens.requests().size(), 1) << "one invalidation, one refresh";
    EXPECT_TRUE(tokens.requests().first().body.contains("refresh_token=R1"));
    // The refreshed token is also written to the store, where a client created later will find it.
    EXPECT_EQ(store.credentials(account)->accessToken, "T2");
}

TEST_F(GoogleProviderAgainstLoopback, FailuresOfARepeatedRequestOrItsRefresh) {
    // One way in which recovery from a first 401 goes wrong. The request count tells the two
    // stages apart: 2 when the refresh worked and the request was repeated, 1 when the refresh
    // itself failed.
    struct Case {
        LoopbackHTTPServer::Reply second;     // the repeated request's reply, if it is sent
        LoopbackHTTPServer::Reply tokenReply; // the refresh
        CalendarProviderError error;
        qsizetype apiRequests;
    };
    const Case cases[] = {
        // A second 401 is the service's answer: no further refresh.
        {{401, "", {}, {}},
         ok(R"({"access_token":"T2"})"),
         CalendarProviderError::notAuthorized(),
         2},
        {{404, R"({"error":{"message":"Not Found"}})", {}, {}},
         ok(R"({"access_token":"T2"})"),
         CalendarProviderError::provider("Google: Not Found"),
         2},
        // The refresh token was revoked: signed out.
        {{},
         {400, R"({"error":"invalid_grant"})", {}, {}},
         CalendarProviderError::notAuthorized(),
         1},
        // The token endpoint is down: try again later.
        {{}, {503, "", {}, {}}, CalendarProviderError::unavailable(), 1},
    };
    for (const auto& [second, tokenReply, error, apiRequests] : cases) {
        // Earlier cases may have replaced T1 in the store or signed the account out, so the
        // starting credentials are put back before the new client is built.
        store.save({"T1", "R1", now + 3600, {}}, account, [](auto) {});
        destroyProvider();
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue({401, "", {}, {}});
        // Queued only when it will be asked for; left over, it would answer the first request of
        // the next case in place of that case's 401.
        if (apiRequests == 2) {
            api.enqueue(second);
        }
        tokens.enqueue(tokenReply);
        // A fresh OAuth client each time, so no token is carried over.
        OAuthConfiguration configuration = GoogleCalendarProvider::oauthConfiguration("client-1");
        configuration.tokenEndpoint = tokens.url("/token");
        // Declared before the provider that refers to it, so it is destroyed after it. The URL
        // opener does nothing because a refresh needs no browser.
        OAuthClient client(
            configuration, account, *http, store, scheduler, [] { return now; }, [](const QUrl&) {},
            OAuthClient::loopbackListeners(scheduler));
        GoogleCalendarProvider fresh(client, *http, api.url("/calendar/v3/"), fallbackZone,
                                     pollInterval, scheduler);
        const auto result =
            run<EventsResult>([&](auto done) { fresh.events(from, to, {"work"}, done); });
        EXPECT_EQ(failureOf(result), Failure(error)) << second.status << " " << tokenReply.status;
        EXPECT_EQ(api.requests().size() - before, apiRequests);
    }
}

TEST_F(GoogleProviderAgainstLoopback, ErrorStatusesTransportFailuresAndUnreadablePages) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        CalendarProviderError error;
    };
    // The service's answer decides the kind of error. A 403 counts as temporary if its reason is a
    // rate limit and as missing access otherwise; a 404 reports the service's message, while the
    // 410 without a body falls back to its status. A body cut off by the connection is temporary,
    // but a complete reply that cannot be decoded is not, and one item with a numeric id spoils
    // its whole page.
    const Case cases[] = {
        {{500, "Internal error", {}, {}}, CalendarProviderError::unavailable()},
        {{503, "", {}, {}}, CalendarProviderError::unavailable()},
        {{429, "", {}, {}}, CalendarProviderError::unavailable()},
        {{403, R"({"error":{"errors":[{"reason":"rateLimitExceeded"}],"message":"Rate"}})", {}, {}},
         CalendarProviderError::unavailable()},
        {{403, R"({"error":{"message":"Forbidden"}})", {}, {}},
         CalendarProviderError::notAuthorized()},
        {{404, R"({"error":{"code":404,"message":"Not Found"}})", {}, {}},
         CalendarProviderError::provider("Google: Not Found")},
        {{410, "", {}, {}}, CalendarProviderError::provider("Google: HTTP 410")},
        {truncated, CalendarProviderError::unavailable()},
        {ok(R"({"items":[{"id":"e1","summary":)"),
         CalendarProviderError::provider("Google: etkinlikler çözümlenemedi")},
        {ok(R"({"items":[{"id":42}]})"),
         CalendarProviderError::provider("Google: etkinlikler çözümlenemedi")},
        {ok("<html><body>Sign in</body></html>"),
         CalendarProviderError::provider("Google: etkinlikler çözümlenemedi")},
    };
    for (const auto& [reply, error] : cases) {
        api.enqueue(reply);
        EXPECT_EQ(failureOf(events({"work"})), Failure(error))
            << reply.status << " " << reply.body.toStdString();
    }
    // Unlike a 401, a 403 does not lead to a refresh, even where it is reported as notAuthorized.
    EXPECT_TRUE(tokens.requests().isEmpty());
}

// The failure comes on the second page of the second calendar, after a1 and b1 have been read;
// neither is delivered. The page queued for "c" stays unused.
TEST_F(GoogleProviderAgainstLoopback, AFailingCalendarFailsTheWholeRead) {
    api.enqueue(ok(eventsPage({timedEvent("a1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z")})));
    api.enqueue(
        ok(eventsPage({timedEvent("b1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z")}, "p2")));
    api.enqueue({500, "", {}, {}});
    api.enqueue(ok(eventsPage({})));

    EXPECT_EQ(failureOf(events({"a", "b", "c"})), Failure(CalendarProviderError::unavailable()));
    EXPECT_EQ(api.requests().size(), 3) << "the calendars after the failure are not read";
}

// Each case queues a single reply, which the listing takes, so the error reported is the listing's
// own. The last case shows that a calendar without an id makes the list undecodable.
TEST_F(GoogleProviderAgainstLoopback, ReadingEveryCalendarFailsWhenTheListingFails) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        CalendarProviderError error;
    };
    const Case cases[] = {
        {{500, "", {}, {}}, CalendarProviderError::unavailable()},
        {truncated, CalendarProviderError::unavailable()},
        {ok(R"({"items":[{"summary":"no id"}]})"),
         CalendarProviderError::provider("Google: takvim listesi çözümlenemedi")},
    };
    for (const auto& [reply, error] : cases) {
        api.enqueue(reply);
        EXPECT_EQ(failureOf(events()), Failure(error))
            << "a failed listing is no empty account: " << reply.status;
    }
}

TEST_F(GoogleProviderAgainstLoopback, ReadingEveryListedCalendar) {
    // Ids and titles sort in opposite directions, so the request paths reveal which one sets the
    // reading order. The deleted calendar x must cause no request.
    api.enqueue(ok(R"({"items":[{"id":"z","summary":"A"},{"id":"y","summary":"B"},
        {"id":"x","summary":"C","deleted":true}]})"));
    api.enqueue(ok(eventsPage({timedEvent("z1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z")})));
    api.enqueue(ok(eventsPage({timedEvent("y1", "2026-03-10T08:00:00Z", "2026-03-10T10:00:00Z")})));

    const auto result = events();

    ASSERT_TRUE(result);
    // y1 starts at 08:00 and z1 at 09:00, so sorting by start puts y1 first although calendar z
    // was read first.
    EXPECT_EQ(idsOf(result->events), QStringList({"y1", "z1"}));
    ASSERT_EQ(api.requests().size(), 3);
    EXPECT_EQ(path(1), "/calendar/v3/calendars/z/events") << "in the listing's (title) order";
    EXPECT_EQ(path(2), "/calendar/v3/calendars/y/events");

    // An account without calendars is a successful, empty read that costs one request, in contrast
    // to a listing that failed.
    api.enqueue(ok(R"({"items":[]})"));
    const auto none = events();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->events.isEmpty());
    EXPECT_EQ(api.requests().size(), 4);
}

// calendars() hands back a plain list with no room for an error, so the log line is what
// distinguishes a failure from an account without calendars.
TEST_F(GoogleProviderAgainstLoopback, AFailedCalendarListIsLoggedAndEmpty) {
    testsupport::LogCapture logs;
    api.enqueue(ok(R"({"nextPageToken":"p2","items":[{"id":"a"}]})"));
    api.enqueue({503, "", {}, {}});
    EXPECT_TRUE(calendars().isEmpty()) << "earlier pages are dropped too";
    EXPECT_EQ(logs.count("takvim listesi alınamadı: unavailable"), 1);
}

TEST_F(GoogleProviderAgainstLoopback, WithoutCredentials) {
    store.remove(account, [](auto) {});
    testsupport::LogCapture logs;

    EXPECT_EQ(run<CalendarAuthorization>([&](auto done) { provider().authorizationStatus(done); }),
              CalendarAuthorization::notDetermined);
    EXPECT_EQ(failureOf(events({"work"})), Failure(CalendarProviderError::notAuthorized()));
    EXPECT_EQ(failureOf(events()), Failure(CalendarProviderError::notAuthorized()));
    EXPECT_TRUE(calendars().isEmpty());
    // One line although the listing failed twice: events() returns the error to its caller instead
    // of logging it, and only calendars() logs.
    EXPECT_EQ(logs.count("takvim listesi alınamadı: notAuthorized"), 1);
    EXPECT_TRUE(api.requests().isEmpty());
}

TEST_F(GoogleProviderAgainstLoopback, ExpiredCredentialsStillCountAsAccess) {
    // The access token ran out an hour before the fixed clock, but the refresh token is still
    // stored, so the user does not need to sign in again.
    store.save({"T0", "R1", now - 3600, {}}, account, [](auto) {});
    EXPECT_EQ(run<CalendarAuthorization>([&](auto done) { provider().authorizationStatus(done); }),
              CalendarAuthorization::fullAccess);
}

TEST_F(GoogleProviderAgainstLoopback, UnformableRequestAddress) {
    // An empty base address leaves the request without scheme and host. The credentials are valid,
    // so the error stems from the address alone.
    GoogleCalendarProvider broken(oauth(), *http, QUrl(), fallbackZone, pollInterval, scheduler);
    const auto result =
        run<EventsResult>([&](auto done) { broken.events(from, to, {"work"}, done); });
    EXPECT_EQ(failureOf(result),
              Failure(CalendarProviderError::provider("Google: adres kurulamadı")));
    EXPECT_TRUE(api.requests().isEmpty());
}

TEST_F(GoogleProviderAgainstLoopback, ADestroyedProviderCompletesNothing) {
    bool completed = false;
    // No reply is queued, so the server holds the request open until the test releases it.
    provider().events(from, to, {"work"}, [&](auto) { completed = true; });
    // Waits until the request has reached the server; destroying the provider earlier would test a
    // read that had not been sent yet.
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return api.heldCount() == 1;
    }));
    destroyProvider();
    api.releaseHeld(ok(eventsPage({})));
    // This wait is meant to run out, so its result is ignored: it gives a late completion the
    // chance to arrive before the flag is checked.
    waitUntil(
        [&] {
            scheduler.runPosted();
            return completed;
        },
        200);
    EXPECT_FALSE(completed);
}

// MARK: sign-in and change signals

TEST_F(GoogleProviderAgainstLoopback, SignInOutcomes) {
    store.remove(account, [](auto) {});
    // One sign-in from redirect to result. The token reply is empty where the redirect carries an
    // error, since without a code there is nothing to exchange. The outcome is true for access
    // granted, false when the user declined, and a message for a failure.
    struct Case {
        QMap<QString, QString> redirect;
        std::optional<LoopbackHTTPServer::Reply> tokenReply;
        Access outcome;
    };
    // The successful case must stay last: it stores credentials, which the status check after the
    // loop relies on, and the cases before it have to start signed out.
    const Case cases[] = {
        {{{"error", "access_denied"}}, std::nullopt, false},
        {{{"error", "server_error"}, {"error_description", "Busy"}},
         std::nullopt,
         std::unexpected(QString("Google: server(\"Busy\")"))},
        {{{"code", "c"}},
         LoopbackHTTPServer::Reply{400, R"({"error_description":"Bad code"})", {}, {}},
         std::unexpected(QString("Google: server(\"Bad code\")"))},
        {{{"code", "c"}},
         ok(R"({"access_token":"A","refresh_token":"R","expires_in":3600})"),
         true},
    };
    int received = 0;
    const ChangeStream stream = provider().changes([&] { ++received; });
    for (const auto& [redirect, tokenReply, outcome] : cases) {
        redirectParameters = redirect;
        if (tokenReply) {
            tokens.enqueue(*tokenReply);
        }
        EXPECT_EQ(run<Access>([&](auto done) { provider().requestAccess(done); }), outcome);
    }
    EXPECT_EQ(run<CalendarAuthorization>([&](auto done) { provider().authorizationStatus(done); }),
              CalendarAuthorization::fullAccess);
    // Runs whatever is still posted, so that a signal waiting there would be counted before the
    // check for zero.
    scheduler.runPosted();
    EXPECT_EQ(received, 0) << "signing in sends no change signal";
}

TEST_F(GoogleProviderAgainstLoopback, ChangeSignalsComeFromTheTimerAndTheOwner) {
    int received = 0;
    {
        const ChangeStream stream = provider().changes([&] { ++received; });
        // With an interval of 300, nothing may arrive at 299; the one second that follows
        // completes the interval and brings the first signal.
        scheduler.advance(pollInterval - 1);
        EXPECT_EQ(received, 0);
        scheduler.advance(1);
        EXPECT_EQ(received, 1);
        provider().notifyChanged();
        scheduler.runPosted();
        EXPECT_EQ(received, 2);
    }
    // The stream has gone out of scope, which ends the subscription. Posted work is drained first
    // so that the pending count reflects timers and not leftovers.
    scheduler.runPosted();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer without a stream";
    // A surviving timer would fire three more times here and raise the count from 2 to 5.
    scheduler.advance(pollInterval * 3);
    EXPECT_EQ(received, 2);
}

TEST(GoogleCalendarProviderConfiguration, PublicClientForReadOnlyAccess) {
    const OAuthConfiguration configuration =
        GoogleCalendarProvider::oauthConfiguration(QStringLiteral("id-123"));
    EXPECT_EQ(configuration.clientID, "id-123");
    EXPECT_EQ(configuration.authorizationEndpoint.scheme(), "https");
    EXPECT_EQ(configuration.authorizationEndpoint.path(), "/o/oauth2/v2/auth");
    EXPECT_EQ(configuration.tokenEndpoint.scheme(), "https");
    EXPECT_EQ(configuration.tokenEndpoint.path(), "/token");
    EXPECT_EQ(configuration.scopes, GoogleCalendarProvider::readOnlyScopes());
    ASSERT_EQ(GoogleCalendarProvider::readOnlyScopes().size(), 1);
    EXPECT_TRUE(
        GoogleCalendarProvider::readOnlyScopes().first().endsWith("/auth/calendar.readonly"));
    EXPECT_EQ(configuration.redirectPath, "/callback");
    // Google issues a refresh token only for offline access, and asking for consent again makes it
    // issue one even to a user who has already agreed. Without both, a later sign-in could end
    // with no means of refreshing.
    EXPECT_EQ(configuration.additionalAuthorizationParameters,
              (QMap<QString, QString>{{"access_type", "offline"}, {"prompt", "consent"}}));
    EXPECT_FALSE(configuration.includesScopeInRefresh);
    const QUrl base = GoogleCalendarProvider::defaultBaseURL();
    EXPECT_EQ(base.scheme(), "https");
    EXPECT_EQ(base.path(), "/calendar/v3/");
    // The trailing slash of the base matters: resolving a relative address replaces everything
    // after the last slash, so "/calendar/v3" would give "/calendar/users/me/calendarList".
    EXPECT_EQ(base.resolved(QUrl("users/me/calendarList")).path(),
              "/calendar/v3/users/me/calendarList");
}

} // namespace
