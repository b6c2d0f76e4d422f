// The Microsoft Graph source end to end: real HTTP to a loopback server serving the pages each
// test writes, tokens from an OAuth client whose token endpoint is a second loopback server.

#include "CalendarProviders/MicrosoftGraphProvider.h"
#include "CalendarProviders/NetworkHTTPClient.h"
#include "CalendarProviders/OAuthClient.h"

#include "CloudProviderTesting.h"
#include "TestSupport/LogCapture.h"

#include <QDateTime>
#include <QTimer>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

using EventsResult = std::expected<CalendarEvents, CalendarProviderError>;
using Access = std::expected<bool, QString>;

// The clock handed to the OAuth client. It stands still, so whether a token has expired depends
// only on the expiry a test stores.
const Date now(800'000'000);
const QString account = "microsoft:u1";
// Three hours ahead of UTC, so an all-day event wrongly placed at midnight UTC would show up as a
// different time.
const QTimeZone allDayZone(QByteArrayLiteral("Europe/Istanbul"));
constexpr TimeInterval pollInterval = 300;

Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// Start and end of the week that every read in these tests asks for.
const Date from = utc(2026, 3, 9);
const Date to = utc(2026, 3, 16);

// The exact value of the Prefer header, quotes included, by which Graph is asked to write event
// times in UTC.
const QByteArray preferUTC = R"(outlook.timezone="UTC")";

// A calendar-view page: each entry given as its JSON text.
QByteArray viewPage(const QList<QByteArray>& entries,
                    const std::optional<QString>& nextLink = std::nullopt) {
    // Entries and link are pasted in as they are, without JSON escaping, so callers must not pass
    // a link that holds a quote or a backslash.
    QByteArray body = R"({"@odata.context":"https://graph.microsoft.com/v1.0/$metadata#events",)"
                      R"("value":[)" +
                      entries.join(',') + "]";
    // An empty link still writes the member with an empty value, which differs from leaving it
    // out; the tests for refused links use both forms.
    if (nextLink) {
        body += R"(,"@odata.nextLink":")" + nextLink->toUtf8() + '"';
    }
    return body + "}";
}

// An event as Graph writes it when asked for UTC.
QByteArray timedEvent(const QByteArray& id, const QByteArray& start, const QByteArray& end) {
    // Takes times without a fraction and adds the seven digits Graph writes: 2026-03-10T09:00:00
    // becomes 2026-03-10T09:00:00.0000000. The id doubles as the subject.
    return R"({"id":")" + id + R"(","subject":")" + id + R"(","start":{"dateTime":")" + start +
           R"(.0000000","timeZone":"UTC"},"end":{"dateTime":")" + end +
           R"(.0000000","timeZone":"UTC"}})";
}

// Fixture with two servers: `api` plays Graph and `tokens` the token endpoint, so a test can see
// which of them was contacted. The client and the provider are built on first use, which lets a
// test change the store beforehand. Stored credentials are valid from the start, so most tests
// need no sign-in.
class GraphProviderAgainstLoopback : public ::testing::Test {
protected:
    GraphProviderAgainstLoopback() {
        // The browser of a sign-in: it follows the redirect once the client is back in the loop.
        openURL = [this](const QUrl& url) {
            // The parameters are read when the timer fires, not when the URL is opened, so a test
            // sets redirectParameters before it starts the sign-in.
            QTimer::singleShot(0, [this, url] { followRedirect(url, redirectParameters); });
        };
    }

    // One client for the whole test, shared by the default provider and by tests that build
    // another provider without needing fresh token state.
    OAuthClient& oauth() {
        if (!m_oauth) {
            m_oauth = makeOAuthClient();
        }
        return *m_oauth;
    }
    // Each call gives a client with no memory of earlier tokens, but all of them use the same
    // store.
    std::unique_ptr<OAuthClient> makeOAuthClient() {
        // The real configuration with only the token endpoint changed. The authorization endpoint
        // can stay, because openURL does not load it and goes straight to the redirect.
        OAuthConfiguration configuration =
            MicrosoftGraphProvider::oauthConfiguration("client-1", "common");
        configuration.tokenEndpoint = tokens.url("/common/oauth2/v2.0/token");
        return std::make_unique<OAuthClient>(
            configuration, account, *http, store, scheduler, [] { return now; },
            [this](const QUrl& url) { openURL(url); }, OAuthClient::loopbackListeners(scheduler));
    }
    // The slash at the end of the base matters: relative addresses are resolved against it, and
    // without the slash they would replace "v1.0" instead of extending it.
    MicrosoftGraphProvider& provider() {
        if (!m_provider) {
            m_provider = std::make_unique<MicrosoftGraphProvider>(
                oauth(), *http, api.url("/v1.0/"), allDayZone, pollInterval, scheduler);
        }
        return *m_provider;
    }
    // Destroys only the provider; the OAuth client and the HTTP client live on, so replies can
    // still arrive afterwards.
    void destroyProvider() { m_provider.reset(); }

    // Callers name T themselves, since it cannot be deduced from a lambda that has yet to be
    // converted to std::function.
    template <typename T> T run(std::function<void(std::function<void(T)>)> operation) {
        return completed<T>(scheduler, std::move(operation));
    }
    // An empty set means every calendar: the provider then requests the calendar listing first and
    // reads what it finds there.
    EventsResult events(QSet<QString> calendarIDs = {}) {
        return run<EventsResult>(
            [&](auto done) { provider().events(from, to, calendarIDs, done); });
    }
    // The same read through a provider the test has built itself, leaving the fixture's one
    // untouched.
    EventsResult eventsFrom(MicrosoftGraphProvider& source, QSet<QString> calendarIDs = {}) {
        return run<EventsResult>([&](auto done) { source.events(from, to, calendarIDs, done); });
    }
    // This call has no error to return. A failed listing looks like an empty one, and tests tell
    // them apart by the log.
    QList<CalendarInfo> calendars() {
        return run<QList<CalendarInfo>>([&](auto done) { provider().calendars(done); });
    }
    // The index counts every request since the test began, including those of earlier reads.
    Query query(qsizetype index) const { return queryOf(api.requests().at(index)); }
    QByteArray path(qsizetype index) const { return pathOf(api.requests().at(index)); }
    // The link of a later page on the service, as Graph writes it.
    QString link(const QString& pathAndQuery) const { return api.url(pathAndQuery).toString(); }

    // The token is a parameter so that a test can show which request still used the old one and
    // which the refreshed one.
    void expectGraphHeaders(const LoopbackHTTPServer::Request& request, const QByteArray& token) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("authorization"), "Bearer " + token);
        EXPECT_EQ(request.headers.value("accept"), "application/json");
        EXPECT_EQ(request.headers.value("prefer"), preferUTC);
        EXPECT_TRUE(request.body.isEmpty());
    }

    // Declared first because the HTTP client and the store are constructed with it; the order of
    // these members is also the order of their initialization.
    ManualScheduler scheduler;
    LoopbackHTTPServer api;
    LoopbackHTTPServer tokens;
    std::unique_ptr<NetworkHTTPClient> http = NetworkHTTPClient::standard(scheduler);
    // Access token T1, refresh token R1, and an expiry one hour after the fixed clock, so requests
    // go out without a refresh until a server refuses T1.
    InMemoryTokenStore store{scheduler, {{account, {"T1", "R1", now + 3600, {}}}}};
    std::function<void(const QUrl&)> openURL;
    // What the simulated browser sends back; the state is added by followRedirect unless a test
    // gives one.
    QMap<QString, QString> redirectParameters{{"code", "code-1"}};

private:
    std::unique_ptr<OAuthClient> m_oauth;
    // Declared after the OAuth client, so it is destroyed before the client it was given by
    // reference.
    std::unique_ptr<MicrosoftGraphProvider> m_provider;
};

// MARK: reading

TEST_F(GraphProviderAgainstLoopback, CalendarsFollowNextLinksAsWrittenThenSortByTitle) {
    // Mixes an escaped and a bare dollar sign, an escaped equals sign and a plus. Decoding the
    // link and encoding it again would change at least one of them.
    const QString next = link("/v1.0/me/calendars?%24top=100&$skiptoken=Mi0xMDA%3D&x=a+b");
    api.enqueue(ok(R"({"@odata.nextLink":")" + next.toUtf8() + R"(","value":[
        {"id":"c1","name":"item 10","hexColor":"#0b8043","canEdit":true,
         "owner":{"name":"Ada","address":"ada@example.com"}},
        {"id":"c2","name":"Same"}]})"));
    api.enqueue(ok(R"({"value":[{"id":"c4","name":"Item 9"},{"id":"c5","name":"alpha"},
        {"id":"c6","name":"Same"}]})"));

    const auto listed = calendars();

    QStringList ids;
    for (const CalendarInfo& calendar : listed) {
        ids.append(calendar.id);
    }
    // Titles in order are alpha, Item 9, item 10, Same, Same: case is ignored and numbers compare
    // by value, so 9 comes before 10. Equal titles keep the order of the listing, c2 on the first
    // page before c6 on the second.
    EXPECT_EQ(ids, QStringList({"c5", "c4", "c1", "c2", "c6"}));
    // The color #0b8043 becomes 11, 128 and 67, each divided by 255, with full opacity. The
    // account shown is the owner's address, not the name.
    EXPECT_EQ(listed.at(2),
              (CalendarInfo{"c1", "item 10", "ada@example.com",
                            QList<double>{11 / 255.0, 128 / 255.0, 67 / 255.0, 1}, true}));

    ASSERT_EQ(api.requests().size(), 2);
    // The first address is built by the provider and has a bare dollar sign, unlike the link that
    // follows.
    EXPECT_EQ(api.requests().at(0).target, "/v1.0/me/calendars?$top=100");
    EXPECT_EQ(api.requests().at(1).target,
              "/v1.0/me/calendars?%24top=100&$skiptoken=Mi0xMDA%3D&x=a+b")
        << "the next link is requested exactly as the service wrote it";
    for (const auto& request : api.requests()) {
        expectGraphHeaders(request, "T1");
    }
}

TEST_F(GraphProviderAgainstLoopback, EventsOfGivenCalendarsInIdOrderThenByStart) {
    const QString secondPage = link("/v1.0/me/calendars/Alpha/calendarView?$skiptoken=p2");
    // The replies are queued in the order the requests must come: both pages of Alpha, then work.
    // Reading in another order would give events the wrong calendar.
    api.enqueue(ok(viewPage({timedEvent("a1", "2026-03-10T09:00:00", "2026-03-10T10:00:00"),
                             timedEvent("a2", "2026-03-11T09:00:00", "2026-03-11T10:00:00")},
                            secondPage)));
    api.enqueue(ok(viewPage({timedEvent("a3", "2026-03-09T12:00:00", "2026-03-09T13:00:00")})));
    api.enqueue(ok(viewPage({timedEvent("w1", "2026-03-10T09:00:00", "2026-03-10T09:30:00"),
                             timedEvent("w2", "2026-03-09T08:00:00", "2026-03-09T09:00:00")})));

    // A QSet has no order of its own, so the provider has to sort the ids to make the requests
    // predictable.
    const auto result = events({"work", "Alpha"});

    ASSERT_TRUE(result) << static_cast<int>(result.error().kind);
    // The starts are w2 on the 9th at 08:00, a3 on the 9th at 12:00, a1 and w1 both on the 10th at
    // 09:00, then a2 on the 11th. a1 precedes w1 because Alpha was read first.
    EXPECT_EQ(idsOf(result->events), QStringList({"w2", "a3", "a1", "w1", "a2"}))
        << "by start; equal starts in calendar order";
    EXPECT_EQ(result->partialFailure, std::nullopt);
    ASSERT_EQ(api.requests().size(), 3);
    EXPECT_EQ(path(0), "/v1.0/me/calendars/Alpha/calendarView");
    EXPECT_EQ(api.requests().at(1).target, "/v1.0/me/calendars/Alpha/calendarView?$skiptoken=p2");
    EXPECT_EQ(path(2), "/v1.0/me/calendars/work/calendarView");
    // Only the first page of each calendar carries this query; a later page uses whatever its link
    // holds, which is why request 1 is compared as a whole above.
    const Query firstPage{{"startDateTime", "2026-03-09T00:00:00Z"},
                          {"endDateTime", "2026-03-16T00:00:00Z"},
                          {"$orderby", "start/dateTime"},
                          {"$top", "500"}};
    EXPECT_EQ(query(0), firstPage);
    EXPECT_EQ(query(2), firstPage);
    for (const auto& request : api.requests()) {
        expectGraphHeaders(request, "T1");
    }
}

TEST_F(GraphProviderAgainstLoopback, ARecordedStylePageMapsEveryKindOfEvent) {
    // One page with an all-day event, a cancelled one, a Windows zone name, an IANA zone name and
    // a full online meeting. The entries are not in order of their start.
    api.enqueue(ok(R"({
      "@odata.context": "https://graph.microsoft.com/v1.0/$metadata#users('me')/calendars('x')/calendarView",
      "value": [
        {"@odata.etag": "W/\"DwAAABYAAAA\"", "id": "allday", "subject": "Offsite",
         "isAllDay": true, "isCancelled": false, "showAs": "free",
         "start": {"dateTime": "2026-03-12T00:00:00.0000000", "timeZone": "UTC"},
         "end": {"dateTime": "2026-03-13T00:00:00.0000000", "timeZone": "UTC"}},
        {"id": "gone", "subject": "Cancelled: Sync", "isCancelled": true,
         "start": {"dateTime": "2026-03-10T09:00:00.0000000", "timeZone": "UTC"},
         "end": {"dateTime": "2026-03-10T10:00:00.0000000", "timeZone": "UTC"}},
        {"id": "windows", "subject": "Review",
         "start": {"dateTime": "2026-03-10T09:00:00.0000000", "timeZone": "Eastern Standard Time"},
         "end": {"dateTime": "2026-03-10T09:30:00.0000000", "timeZone": "Eastern Standard Time"},
         "originalStartTimeZone": "Eastern Standard Time"},
        {"id": "iana", "subject": "Standup",
         "start": {"dateTime": "2026-03-11T09:00:00.0000000", "timeZone": "Europe/Berlin"},
         "end": {"dateTime": "2026-03-11T09:15:00.0000000", "timeZone": "Europe/Berlin"}},
        {"id": "teams", "subject": "Planning", "bodyPreview": "Agenda",
         "body": {"contentType": "html", "content": "<html><body>Agenda</body></html>"},
         "start": {"dateTime": "2026-03-10T12:00:00.0000000", "timeZone": "UTC"},
         "end": {"dateTime": "2026-03-10T13:00:00.0000000", "timeZone": "UTC"},
         "location": {"displayName": "Microsoft Teams Meeting", "locationType": "default"},
         "isOnlineMeeting": true, "onlineMeetingProvider": "teamsForBusiness",
         "onlineMeeting": {"joinUrl": "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0"},
         "responseStatus": {"response": "accepted", "time": "2026-03-02T08:00:00Z"},
         "organizer": {"emailAddress": {"name": "Lead", "address": "lead@example.com"}},
         "attendees": [
           {"type": "required", "status": {"response": "organizer"},
            "emailAddress": {"name": "Lead", "address": "lead@example.com"}},
           {"type": "required", "status": {"response": "accepted"},
            "emailAddress": {"name": "Me", "address": "me@example.com"}},
           {"type": "optional", "status": {"response": "none"},
            "emailAddress": {"address": "guest@example.org"}},
           {"type": "resource", "status": {"response": "accepted"},
            "emailAddress": {"name": "Room 4", "address": "room4@example.com"}}]}
      ]})"));

    const auto result = events({"team"});

    ASSERT_TRUE(result);
    const auto& mapped = result->events;
    // "gone" is missing because it is cancelled. In UTC the rest start on the 10th at 12:00 and
    // 13:00, and on the 11th at 08:00 and 21:00.
    ASSERT_EQ(idsOf(mapped), QStringList({"teams", "windows", "iana", "allday"}));

    const MeetingEvent& teams = mapped.at(0);
    EXPECT_EQ(teams.start, utc(2026, 3, 10, 12));
    // The link to join comes from onlineMeeting, as the location holds only a display name.
    EXPECT_EQ(teams.url,
              QUrl("https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0"));
    // The notes are the full body with its markup, not the shorter bodyPreview.
    EXPECT_EQ(teams.notes, "<html><body>Agenda</body></html>");
    EXPECT_EQ(teams.location, "Microsoft Teams Meeting");
    // Taken from the event's own responseStatus; nothing here tells the provider which attendee is
    // the account's user.
    EXPECT_EQ(teams.selfStatus, ParticipantStatus::accepted);
    EXPECT_EQ(teams.organizerName, "Lead");
    // The entry does not name its calendar, so the id is the one the request was made for.
    EXPECT_EQ(teams.calendarID, "team");
    // The room is left out because its type is resource. The "organizer" response counts as
    // accepted, "none" as pending, and the guest without a name gets the part of the address
    // before the at sign.
    EXPECT_EQ(teams.attendees,
              (QList<MeetingAttendee>{
                  {"lead@example.com", "Lead", ParticipantStatus::accepted, true, false},
                  {"me@example.com", "Me", ParticipantStatus::accepted, false, false},
                  {"guest@example.org", "guest", ParticipantStatus::pending, false, false}}));

    // New York is four hours behind UTC on March 10th, Berlin one ahead.
    EXPECT_EQ(mapped.at(1).start, utc(2026, 3, 10, 13));
    // The zone is called "Eastern Standard Time" all year, but daylight time already applies on
    // this date: 09:30 plus four hours is 13:30.
    EXPECT_EQ(mapped.at(1).end, utc(2026, 3, 10, 13, 30));
    // 09:00 in Berlin less one hour; summer time starts there only at the end of the month.
    EXPECT_EQ(mapped.at(2).start, utc(2026, 3, 11, 8));

    // Midnight to midnight in the all-day zone, three hours east.
    EXPECT_TRUE(mapped.at(3).isAllDay);
    // The entry says midnight UTC on the 12th, but only its date counts. Midnight in Istanbul on
    // the 12th is 21:00 UTC on the 11th.
    EXPECT_EQ(mapped.at(3).start, utc(2026, 3, 11, 21));
    EXPECT_EQ(mapped.at(3).end, utc(2026, 3, 12, 21));
}

TEST_F(GraphProviderAgainstLoopback, CalendarIdsAreEscapedOnceInThePath) {
    // The slash, plus and equals sign would each change meaning in an address if left unescaped.
    const QString id = "AAMkAGI2/TG+93=";
    api.enqueue(ok(viewPage({R"({"start":{"dateTime":"2026-03-10T09:00:00"},)"
                             R"("end":{"dateTime":"2026-03-10T10:00:00"}})"})));

    const auto result = events({id});

    ASSERT_TRUE(result);
    ASSERT_EQ(result->events.size(), 1);
    EXPECT_EQ(result->events.first().calendarID, id) << "the decoder has the id unescaped";
    // The entry on the page has no id, so it gets one made from the calendar's id and "#0" instead
    // of being dropped.
    EXPECT_EQ(result->events.first().id, id + "#0");
    // The slash becomes %2F, the plus %2B and the equals sign %3D. Escaping a second time would
    // turn %2F into %252F.
    EXPECT_EQ(path(0), "/v1.0/me/calendars/AAMkAGI2%2FTG%2B93%3D/calendarView");
}

// Each id stays one segment of the path, whatever it holds: ".." would otherwise read the default
// calendar's events. An id that can only travel as a dot segment is refused
// before anything is sent, as the bearer request would otherwise read another resource; so is one
// the network layer would rewrite (it drops a segment of a dot and one more character).
TEST_F(GraphProviderAgainstLoopback, EveryCalendarIdStaysOnePathSegment) {
    for (const auto& [id, outcome] : calendarIDSegmentCases) {
        SCOPED_TRACE(id.toStdString());
        // The server keeps all requests of the loop, so each case is judged by what was added
        // since this point.
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue(ok(viewPage({})));
        const auto result = events({id});
        // For some ids either result is acceptable. They are checked as refused when the read
        // failed, and otherwise like any id that was carried.
        if (outcome == SegmentOutcome::refused ||
            (outcome == SegmentOutcome::carriedOrRefused && !result)) {
            EXPECT_EQ(failureOf(result),
                      Failure(CalendarProviderError::provider("Microsoft: adres kurulamadı")));
            EXPECT_EQ(api.requests().size(), before) << "nothing is sent for a refused id";
            continue;
        }
        ASSERT_TRUE(result);
        ASSERT_EQ(api.requests().size(), before + 1);
        // The leading slash gives an empty first part, so the six are: empty, v1.0, me, calendars,
        // the id and calendarView. An unescaped slash in the id would give a seventh.
        const QByteArrayList segments = path(before).split('/');
        ASSERT_EQ(segments.size(), 6) << path(before).toStdString();
        EXPECT_EQ(segments.at(3), "calendars");
        // Decoding once has to give back the id exactly, which also rules out double escaping.
        EXPECT_EQ(QUrl::fromPercentEncoding(segments.at(4)), id);
        EXPECT_EQ(segments.at(5), "calendarView");
    }
}

TEST_F(GraphProviderAgainstLoopback, ListingsStopAfterTwentyPages) {
    // Every page points to this same address, so a listing would go on for as long as the server
    // has replies.
    const QString more = link("/v1.0/more");
    // Five more than the limit, so the reading stops because of the limit and not because the
    // replies run out.
    for (int page = 0; page < 25; ++page) {
        api.enqueue(ok(viewPage({timedEvent("e" + QByteArray::number(page), "2026-03-10T09:00:00",
                                            "2026-03-10T10:00:00")},
                                more)));
    }
    const auto result = events({"work"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->events.size(), 20);
    EXPECT_EQ(api.requests().size(), 20);

    // Five event pages are still queued from the first half and are served before these. Their
    // entries have an id too, so each of the twenty pages read still gives one calendar.
    for (int page = 0; page < 25; ++page) {
        api.enqueue(ok(R"({"@odata.nextLink":")" + more.toUtf8() + R"(","value":[{"id":"c)" +
                       QByteArray::number(page) + R"("}]})"));
    }
    EXPECT_EQ(calendars().size(), 20);
    // The server has counted since the start of the test: twenty requests for the events and
    // twenty for the calendars.
    EXPECT_EQ(api.requests().size(), 40);
}

// MARK: next links and addresses

TEST_F(GraphProviderAgainstLoopback, NextLinksOffTheServiceAreNotFollowed) {
    LoopbackHTTPServer elsewhere;
    // The links below use the real port of the API server, so that each differs from the service
    // in one respect only.
    const QString port = QString::number(api.url("/").port());
    const QString links[] = {
        // Another server: it would receive the bearer token.
        elsewhere.url("/v1.0/me/calendars?$skiptoken=2").toString(),
        "http://localhost:" + port + "/v1.0/me/calendars?$skiptoken=2",
        "http://127.0.0.2:" + port + "/v1.0/me/calendars?$skiptoken=2",
        // Another scheme on the same host and port.
        "https://127.0.0.1:" + port + "/v1.0/me/calendars?$skiptoken=2",
        "/v1.0/me/calendars?$skiptoken=2",
        "http://127.0.0.1:" + port + "/v1.0/{bad link}",
        "",
    };
    const CalendarProviderError refused =
        CalendarProviderError::provider("Microsoft: adres kurulamadı");
    testsupport::LogCapture logs;
    for (const QString& next : links) {
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue(
            ok(viewPage({timedEvent("e1", "2026-03-10T09:00:00", "2026-03-10T10:00:00")}, next)));
        // The event on the first page is not returned either: a listing that cannot be finished
        // fails as a whole.
        EXPECT_EQ(failureOf(events({"work"})), Failure(refused)) << next.toStdString();
        api.enqueue(ok(R"({"@odata.nextLink":")" + next.toUtf8() + R"(","value":[{"id":"a"}]})"));
        EXPECT_TRUE(calendars().isEmpty()) << next.toStdString();
        // Two requests are the first pages of the two listings. A third would mean that the link
        // was followed.
        EXPECT_EQ(api.requests().size() - before, 2) << next.toStdString();
    }
    // Checked by the receiving end: the bearer token has not reached the other server.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // One line for each link, written by the calendar listing. The events read returns its error
    // to the caller instead.
    EXPECT_EQ(logs.count(R"(takvim listesi alınamadı: provider("Microsoft: adres kurulamadı"))"),
              static_cast<qsizetype>(std::size(links)));
    // A bad link is not a refused token, so it must not cause a refresh.
    EXPECT_TRUE(tokens.requests().isEmpty());
}

TEST_F(GraphProviderAgainstLoopback, AnUnformableFirstAddressFailsWithoutARequest) {
    testsupport::LogCapture logs;
    // The service root's own reply would otherwise read as an account without calendars.
    api.enqueue(ok(R"({"value":[]})"));
    api.enqueue(ok(R"({"value":[]})"));
    // An empty address, a relative one without scheme or host, and one whose bracketed host is not
    // closed.
    for (const QUrl& base : {QUrl(), QUrl("v1.0/"), QUrl("http://[::1")}) {
        // Uses the fixture's client with its valid token, so the failure can only come from the
        // address.
        MicrosoftGraphProvider broken(oauth(), *http, base, allDayZone, pollInterval, scheduler);
        EXPECT_EQ(failureOf(eventsFrom(broken, {"work"})),
                  Failure(CalendarProviderError::provider("Microsoft: adres kurulamadı")))
            << base.toString().toStdString();
        // Without calendar ids the read begins with the listing, whose address cannot be formed
        // either, and it reports the same error.
        EXPECT_EQ(failureOf(eventsFrom(broken)),
                  Failure(CalendarProviderError::provider("Microsoft: adres kurulamadı")));
        EXPECT_TRUE(run<QList<CalendarInfo>>([&](auto done) { broken.calendars(done); }).isEmpty());
    }
    EXPECT_TRUE(api.requests().isEmpty());
    // One line for each base, from calendars() alone; the failed events reads return their errors
    // and do not write this line.
    EXPECT_EQ(logs.count("takvim listesi alınamadı"), 3);
}

// MARK: failures

TEST_F(GraphProviderAgainstLoopback, ARefusedTokenIsRefreshedOnceAndTheRequestRepeated) {
    // The stored token has not expired by the clock, so the provider learns only from this reply
    // that it is no longer accepted.
    api.enqueue(
        {401, R"({"error":{"code":"InvalidAuthenticationToken","message":"expired"}})", {}, {}});
    api.enqueue(ok(viewPage({timedEvent("e1", "2026-03-10T09:00:00", "2026-03-10T10:00:00")})));
    // The reply brings no new refresh token, only an access token and its lifetime.
    tokens.enqueue(ok(R"({"access_token":"T2","expires_in":3600})"));

    const auto result = events({"work"});

    ASSERT_TRUE(result);
    EXPECT_EQ(idsOf(result->events), QStringList({"e1"}));
    ASSERT_EQ(api.requests().size(), 2);
    expectGraphHeaders(api.requests().at(0), "T1");
    expectGraphHeaders(api.requests().at(1), "T2");
    // The repeated request is the same one; only the token differs.
    EXPECT_EQ(api.requests().at(1).target, api.requests().at(0).target);
    ASSERT_EQ(tokens.requests().size(), 1) << "one invalidation, one refresh";
    const QByteArray refresh = tokens.requests().first().body;
    EXPECT_TRUE(refresh.contains("refresh_token=R1"));
    EXPECT_TRUE(refresh.contains("scope=https%3A%2F%2Fgraph.microsoft.com%2FCalendars.Read"))
        << "the refresh asks for the scopes again: " << refresh.toStdString();
    // The new token is saved and not just used once, so a later client starts with it.
    EXPECT_EQ(store.credentials(account)->accessToken, "T2");
}

TEST_F(GraphProviderAgainstLoopback, FailuresOfARepeatedRequestOrItsRefresh) {
    struct Case {
        LoopbackHTTPServer::Reply second;     // the repeated request's reply, if it is sent
        LoopbackHTTPServer::Reply tokenReply; // the refresh
        CalendarProviderError error;
        qsizetype apiRequests;
    };
    // The last column is the number of Graph requests: two when the refresh succeeds and the
    // request is repeated, one when the refresh fails and there is nothing to repeat it with.
    const Case cases[] = {
        // A second 401 is the service's answer: no further refresh.
        {{401, "", {}, {}},
         ok(R"({"access_token":"T2"})"),
         CalendarProviderError::notAuthorized(),
         2},
        {{500, "", {}, {}},
         ok(R"({"access_token":"T2"})"),
         CalendarProviderError::unavailable(),
         2},
        // The refresh token was revoked: signed out.
        {{},
         {400, R"({"error":"invalid_grant"})", {}, {}},
         CalendarProviderError::notAuthorized(),
         1},
    };
    for (const auto& [second, tokenReply, error, apiRequests] : cases) {
        // The case before may have replaced or lost the credentials, so each one starts again from
        // T1 and R1.
        store.save({"T1", "R1", now + 3600, {}}, account, [](auto) {});
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue({401, "", {}, {}});
        // A reply that no request asks for would stay queued and answer the first request of a
        // later case.
        if (apiRequests == 2) {
            api.enqueue(second);
        }
        tokens.enqueue(tokenReply);
        // A fresh OAuth client each time, so no token is carried over.
        const auto client = makeOAuthClient();
        // Built in the loop after its client, so it is destroyed before it at the end of each
        // case.
        MicrosoftGraphProvider fresh(*client, *http, api.url("/v1.0/"), allDayZone, pollInterval,
                                     scheduler);
        EXPECT_EQ(failureOf(eventsFrom(fresh, {"work"})), Failure(error))
            << second.status << " " << tokenReply.status;
        EXPECT_EQ(api.requests().size() - before, apiRequests);
    }
}

TEST_F(GraphProviderAgainstLoopback, ErrorStatusesTransportFailuresAndUnreadablePages) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        CalendarProviderError error;
    };
    // Server errors, 429 and a broken transfer count as temporary, and 403 as missing
    // authorization. Other statuses show the service's message, or the bare status when the body
    // has none, as with 410. The last three arrive with status 200 but cannot be read: cut-off
    // JSON, a string where a boolean belongs, and an HTML page.
    const Case cases[] = {
        {{500, R"({"error":{"code":"generalException","message":"General"}})", {}, {}},
         CalendarProviderError::unavailable()},
        {{503, "", {}, {}}, CalendarProviderError::unavailable()},
        {{429, "", {{"Retry-After", "10"}}, {}}, CalendarProviderError::unavailable()},
        {{403, R"({"error":{"code":"ErrorAccessDenied","message":"Access is denied."}})", {}, {}},
         CalendarProviderError::notAuthorized()},
        {{404,
          R"({"error":{"code":"ErrorItemNotFound","message":"The specified object was not found in the store."}})",
          {},
          {}},
         CalendarProviderError::provider(
             "Microsoft: The specified object was not found in the store.")},
        {{410, "", {}, {}}, CalendarProviderError::provider("Microsoft: HTTP 410")},
        {truncated, CalendarProviderError::unavailable()},
        {ok(R"({"value":[{"id":"e1","subject":)"),
         CalendarProviderError::provider("Microsoft: etkinlikler çözümlenemedi")},
        {ok(R"({"value":[{"id":"e1","isAllDay":"false"}]})"),
         CalendarProviderError::provider("Microsoft: etkinlikler çözümlenemedi")},
        {ok("<html><body>Sign in</body></html>"),
         CalendarProviderError::provider("Microsoft: etkinlikler çözümlenemedi")},
    };
    for (const auto& [reply, error] : cases) {
        // Exactly one reply for each case. A retry would find the queue empty and be held, so the
        // read would not finish; this also shows that Retry-After is not acted on here.
        api.enqueue(reply);
        EXPECT_EQ(failureOf(events({"work"})), Failure(error))
            << reply.status << " " << reply.body.toStdString();
    }
    // Unlike 401, a 403 does not lead to a refresh: the token is valid and a new one would be
    // refused as well.
    EXPECT_TRUE(tokens.requests().isEmpty());
}

TEST_F(GraphProviderAgainstLoopback, AFailingCalendarFailsTheWholeRead) {
    api.enqueue(ok(viewPage({timedEvent("a1", "2026-03-10T09:00:00", "2026-03-10T10:00:00")})));
    // The failure comes on this calendar's second page, after a1 and b1 have already been read.
    api.enqueue(ok(viewPage({timedEvent("b1", "2026-03-10T09:00:00", "2026-03-10T10:00:00")},
                            link("/v1.0/b2"))));
    api.enqueue({500, "", {}, {}});
    api.enqueue(ok(viewPage({})));

    // Events read before the failure are not handed out as a partial result. The three requests
    // are a, b and the second page of b.
    EXPECT_EQ(failureOf(events({"a", "b", "c"})), Failure(CalendarProviderError::unavailable()));
    EXPECT_EQ(api.requests().size(), 3) << "the calendars after the failure are not read";
}

TEST_F(GraphProviderAgainstLoopback, ReadingEveryCalendarFailsWhenTheListingFails) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        CalendarProviderError error;
    };
    // The last case is valid JSON with a string where canEdit needs a boolean. Its message names
    // the calendar list, not the events, so it shows which step failed.
    const Case cases[] = {
        {{500, "", {}, {}}, CalendarProviderError::unavailable()},
        {truncated, CalendarProviderError::unavailable()},
        {ok(R"({"value":[{"id":"a","canEdit":"yes"}]})"),
         CalendarProviderError::provider("Microsoft: takvim listesi çözümlenemedi")},
    };
    for (const auto& [reply, error] : cases) {
        const qsizetype before = api.requests().size();
        // A refused id leaves its page queued for the next case.
        api.enqueue(reply);
        EXPECT_EQ(failureOf(events()), Failure(error))
            << "a failed listing is no empty account: " << reply.status;
        // The listing was the only request; no calendar is read after it has failed.
        EXPECT_EQ(api.requests().size() - before, 1);
    }
}

TEST_F(GraphProviderAgainstLoopback, ReadingEveryListedCalendar) {
    // The ids run against the titles: z is called A and y is called B. The entry without an id
    // cannot be addressed and is skipped.
    api.enqueue(ok(R"({"value":[{"id":"z","name":"A"},{"id":"y","name":"B"},{"name":"no id"}]})"));
    api.enqueue(ok(viewPage({timedEvent("z1", "2026-03-10T09:00:00", "2026-03-10T10:00:00")})));
    api.enqueue(ok(viewPage({timedEvent("y1", "2026-03-10T08:00:00", "2026-03-10T10:00:00")})));

    const auto result = events();

    ASSERT_TRUE(result);
    // y was read second, but its event starts an hour earlier, so the merged list is sorted again
    // by start.
    EXPECT_EQ(idsOf(result->events), QStringList({"y1", "z1"}));
    ASSERT_EQ(api.requests().size(), 3);
    EXPECT_EQ(path(1), "/v1.0/me/calendars/z/calendarView") << "in the listing's (title) order";
    EXPECT_EQ(path(2), "/v1.0/me/calendars/y/calendarView");

    // An account that really has no calendars is a success with no events, and takes one request.
    api.enqueue(ok(R"({"value":[]})"));
    const auto none = events();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->events.isEmpty());
    EXPECT_EQ(api.requests().size(), 4);
}

TEST_F(GraphProviderAgainstLoopback, AFailedCalendarListIsLoggedAndEmpty) {
    testsupport::LogCapture logs;
    // The first page is good and only the second fails, so the test can tell a dropped page from
    // one that was never read.
    api.enqueue(ok(R"({"@odata.nextLink":")" + link("/v1.0/me/calendars?p=2").toUtf8() +
                   R"(","value":[{"id":"a"}]})"));
    api.enqueue({503, "", {}, {}});
    EXPECT_TRUE(calendars().isEmpty()) << "earlier pages are dropped too";
    EXPECT_EQ(logs.count("takvim listesi alınamadı: unavailable"), 1);
}

TEST_F(GraphProviderAgainstLoopback, WithoutCredentials) {
    // Done before the first call to provider(), so the OAuth client is built over a store that has
    // no credentials for the account.
    store.remove(account, [](auto) {});
    testsupport::LogCapture logs;

    EXPECT_EQ(run<CalendarAuthorization>([&](auto done) { provider().authorizationStatus(done); }),
              CalendarAuthorization::notDetermined);
    // Both kinds of read report the missing sign-in, with and without given calendars.
    EXPECT_EQ(failureOf(events({"work"})), Failure(CalendarProviderError::notAuthorized()));
    EXPECT_EQ(failureOf(events()), Failure(CalendarProviderError::notAuthorized()));
    EXPECT_TRUE(calendars().isEmpty());
    // Only calendars() writes this line, as it has no other way to report the failure.
    EXPECT_EQ(logs.count("takvim listesi alınamadı: notAuthorized"), 1);
    // Without a token there is nothing to send, so the failure comes before any Graph request.
    EXPECT_TRUE(api.requests().isEmpty());
}

TEST_F(GraphProviderAgainstLoopback, ADestroyedProviderCompletesNothing) {
    bool completed = false;
    provider().events(from, to, {"work"}, [&](auto) { completed = true; });
    // No reply is queued, so the server holds the request. Waiting for it makes sure that the
    // provider is destroyed while a request is really under way.
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return api.heldCount() == 1;
    }));
    destroyProvider();
    // The reply now reaches an HTTP client that is still alive, while the provider that asked for
    // it is gone.
    api.releaseHeld(ok(viewPage({})));
    // Gives a wrong completion 200 milliseconds to appear. Running out of time is the expected
    // end, so the result is not checked.
    waitUntil(
        [&] {
            scheduler.runPosted();
            return completed;
        },
        200);
    EXPECT_FALSE(completed);
}

// MARK: sign-in and change signals

TEST_F(GraphProviderAgainstLoopback, SignInOutcomes) {
    store.remove(account, [](auto) {});
    struct Case {
        QMap<QString, QString> redirect;
        std::optional<LoopbackHTTPServer::Reply> tokenReply;
        Access outcome;
    };
    // A denied consent is an answer, false, and not an error. Errors from the redirect and from
    // the token endpoint both come back as text starting with the provider's name. The successful
    // case has to be last, as the status check after the loop relies on its credentials.
    const Case cases[] = {
        {{{"error", "access_denied"}}, std::nullopt, false},
        {{{"error", "server_error"}, {"error_description", "Busy"}},
         std::nullopt,
         std::unexpected(QString("Microsoft: server(\"Busy\")"))},
        {{{"code", "c"}},
         LoopbackHTTPServer::Reply{400, R"({"error_description":"AADSTS70000"})", {}, {}},
         std::unexpected(QString("Microsoft: server(\"AADSTS70000\")"))},
        {{{"code", "c"}},
         ok(R"({"access_token":"A","refresh_token":"R","expires_in":3600})"),
         true},
    };
    for (const auto& [redirect, tokenReply, outcome] : cases) {
        redirectParameters = redirect;
        // Without a code in the redirect the token endpoint is not asked. A reply queued for such
        // a case would be taken by the next one.
        if (tokenReply) {
            tokens.enqueue(*tokenReply);
        }
        EXPECT_EQ(run<Access>([&](auto done) { provider().requestAccess(done); }), outcome);
    }
    // Follows from the tokens saved by the last case; the three failures before it left no
    // credentials behind.
    EXPECT_EQ(run<CalendarAuthorization>([&](auto done) { provider().authorizationStatus(done); }),
              CalendarAuthorization::fullAccess);
}

TEST_F(GraphProviderAgainstLoopback, ChangeSignalsComeFromTheTimerAndTheOwner) {
    int received = 0;
    {
        // The stream's lifetime is the subscription. The inner block ends it while the provider
        // lives on.
        const ChangeStream stream = provider().changes([&] { ++received; });
        // Exactly one interval, so exactly one signal is due.
        scheduler.advance(pollInterval);
        EXPECT_EQ(received, 1);
        // A signal from the owner is posted to the scheduler, so it counts only after runPosted.
        provider().notifyChanged();
        scheduler.runPosted();
        EXPECT_EQ(received, 2);
    }
    scheduler.runPosted();
    // Ending the stream has to cancel the repeating timer as well; one left behind would still be
    // counted here.
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer without a stream";
}

TEST(MicrosoftGraphProviderConfiguration, PublicClientOfOneTenant) {
    // Pure configuration, checked without a server. The tenant is part of the path of both
    // endpoints.
    const OAuthConfiguration configuration =
        MicrosoftGraphProvider::oauthConfiguration("id-123", "contoso.onmicrosoft.com");
    EXPECT_EQ(configuration.clientID, "id-123");
    EXPECT_EQ(configuration.authorizationEndpoint,
              QUrl("https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/"
                   "authorize"));
    EXPECT_EQ(configuration.tokenEndpoint,
              QUrl("https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/token"));
    // offline_access is what makes the service issue a refresh token; without it the user would
    // have to sign in again whenever the access token expires.
    EXPECT_EQ(configuration.scopes, QStringList({"https://graph.microsoft.com/Calendars.Read",
                                                 "offline_access", "openid", "profile"}));
    EXPECT_EQ(configuration.scopes, MicrosoftGraphProvider::readOnlyScopes());
    EXPECT_EQ(configuration.redirectPath, "/callback");
    // The parameters have to come back in the query, because the redirect listener reads only the
    // request line and a browser does not send a fragment to the server.
    EXPECT_EQ(configuration.additionalAuthorizationParameters,
              (QMap<QString, QString>{{"response_mode", "query"}}));
    // The refresh test above sees the effect of this flag as the scope in the request body.
    EXPECT_TRUE(configuration.includesScopeInRefresh);

    const QUrl base = MicrosoftGraphProvider::defaultBaseURL();
    EXPECT_EQ(base, QUrl("https://graph.microsoft.com/v1.0/"));
    // Shows that the base ends in a slash. Without it, resolving would drop "v1.0" and give
    // /me/calendars.
    EXPECT_EQ(base.resolved(QUrl("me/calendars")).path(), "/v1.0/me/calendars");
}

} // namespace
