// The HTTP seam: the form encoding of token requests, the mapping of failed replies, and the
// network client against a real server on the loopback address.

#include "CalendarProviders/HTTPClient.h"
#include "CalendarProviders/NetworkHTTPClient.h"
#include "OrvelBase/ManualScheduler.h"

#include "LoopbackPeers.h"
#include "TestSupport/TestSupport.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::LoopbackHTTPServer;

namespace {

// The form tests only build requests for this address and compare the result; nothing is sent to
// it, so the host need not exist.
const QUrl tokenURL(QStringLiteral("https://example.test/token"));

// Fields come out in the key order of QMap, whatever order a row lists them in, so "code" precedes
// "code_verifier". Everything outside the unreserved set is escaped as UTF-8 bytes: "ç" is C3 A7
// and becomes %C3%A7. A space must become %20, and a literal plus %2B, so that "x+y/z" gives
// "x%2By%2Fz".
TEST(HTTPForm, SortsByNameAndEncodesEveryByte) {
    struct Case {
        QMap<QString, QString> fields;
        QByteArray body;
    };
    const Case cases[] = {
        {{{"scope", "a b"}, {"code", "x+y/z"}}, "code=x%2By%2Fz&scope=a%20b"},
        {{{"k", "a=b&c:d"}}, "k=a%3Db%26c%3Ad"},
        {{{"name", QStringLiteral("çağ")}}, "name=%C3%A7a%C4%9F"},
        {{{"unreserved", "AZaz09-._~"}}, "unreserved=AZaz09-._~"},
        {{{"client_id", "1"}, {"code_verifier", "3"}, {"code", "2"}},
         "client_id=1&code=2&code_verifier=3"},
        {{{"a b", ""}}, "a%20b="},
        {{}, ""},
    };
    for (const auto& [fields, body] : cases) {
        const HTTPRequest request = HTTPRequest::form(tokenURL, fields);
        EXPECT_EQ(request.method, HTTPRequest::Method::post);
        EXPECT_EQ(request.url, tokenURL);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional.
        ASSERT_TRUE(request.body.has_value()) << "an empty form still has a body";
        EXPECT_EQ(*request.body, body);
        EXPECT_EQ(request.headers.value("Content-Type"), "application/x-www-form-urlencoded");
    }
}

// The header map compares names with case, so form() overwrites the caller's "Content-Type" while
// "content-type" is another key and keeps its value "x". Other headers pass through untouched.
TEST(HTTPForm, ContentTypeReplacesOnlyTheExactName) {
    const HTTPRequest request =
        HTTPRequest::form(tokenURL, {{"a", "1"}},
                          {{"Content-Type", "text/plain"}, {"content-type", "x"}, {"X-Id", "7"}});
    const QMap<QString, QString> expected{{"Content-Type", "application/x-www-form-urlencoded"},
                                          {"content-type", "x"},
                                          {"X-Id", "7"}};
    EXPECT_EQ(request.headers, expected);
}

TEST(HTTPMethod, RawValuesAreExact) {
    EXPECT_EQ(rawText(HTTPRequest::Method::get), "GET");
    EXPECT_EQ(rawText(HTTPRequest::Method::post), "POST");
    // Parsing is the exact inverse of rawText: "POST" is found, while "post" and "get" give
    // nullopt because no case folding takes place.
    EXPECT_EQ(fromRaw<HTTPRequest::Method>(u"POST"), HTTPRequest::Method::post);
    EXPECT_EQ(fromRaw<HTTPRequest::Method>(u"post"), std::nullopt);
    EXPECT_EQ(fromRaw<HTTPRequest::Method>(u"get"), std::nullopt);
}

// Both edges are checked from each side: 199 and 300 fail, 200 and 299 pass.
TEST(HTTPResponse, SuccessIsTheTwoHundreds) {
    for (const auto& [status, success] :
         {std::pair{199, false}, {200, true}, {204, true}, {299, true}, {300, false}}) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((HTTPResponse{status, {}, {}}.isSuccess()), success) << status;
    }
}

// Only 403 needs its body to choose between notAuthorized and unavailable. "QUOTA" in capitals and
// "userRateLimitExceeded" both count as a passing limit, but "rate limit reached", with spaces,
// does not. The body is searched as it stands: the row that starts with FF FE is neither JSON nor
// valid UTF-8 and still matches on "quota".
TEST(CalendarErrorMapping, FollowsTheStatusAndFor403TheBody) {
    using E = CalendarProviderError;
    struct Case {
        int status;
        QByteArray body;
        QString provider;
        E expected;
    };
    // With a readable message in the body, the provider error carries that text; without one it
    // falls back to the status, as in "Microsoft: HTTP 400".
    const QByteArray googleNotFound = R"({"error":{"code":404,"message":"Not Found"}})";
    // The unavailable range ends at 599, so 600 becomes a provider error. Even 200 is mapped, to
    // "Google: HTTP 200", so the function has an answer for a status that is no failure.
    const Case cases[] = {
        {401, "anything", "Google", E::notAuthorized()},
        {403, R"({"error":{"message":"Daily QUOTA used"}})", "Google", E::unavailable()},
        {403, "userRateLimitExceeded", "Google", E::unavailable()},
        {403, "rate limit reached", "Google", E::notAuthorized()},
        {403, "", "Google", E::notAuthorized()},
        {403, "\xff\xfe quota", "Google", E::unavailable()},
        {408, "", "Google", E::unavailable()},
        {429, "", "Google", E::unavailable()},
        {500, "", "Google", E::unavailable()},
        {599, "", "Google", E::unavailable()},
        {600, "", "Google", E::provider("Google: HTTP 600")},
        {404, googleNotFound, "Google", E::provider("Google: Not Found")},
        {400, "not json", "Microsoft", E::provider("Microsoft: HTTP 400")},
        {200, "", "Google", E::provider("Google: HTTP 200")},
    };
    for (const auto& [status, body, provider, expected] : cases) {
        EXPECT_EQ(calendarError(status, body, provider), expected)
            << status << " " << body.toStdString();
    }
}

// The order of preference is error.message, then error.code, then error_description, then error
// itself when it is a string. An empty text is passed over, and so is a numeric code: 403 is not
// text, so that row yields error_description or nothing. Text is returned untrimmed, and a body
// whose top level is not an object gives nullopt.
TEST(APIErrorMessage, PicksTheFirstNonEmptyText) {
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {R"({"error":{"message":"m","code":"c"}})", "m"},
        {R"({"error":{"message":"","code":"c"}})", "c"},
        {R"({"error":{"message":"","code":403}})", std::nullopt},
        {R"({"error":{"code":403},"error_description":"d"})", "d"},
        {R"({"error":"invalid_grant","error_description":"Bad Request"})", "Bad Request"},
        {R"({"error":"invalid_grant","error_description":""})", "invalid_grant"},
        {R"({"error":" spaced "})", " spaced "},
        {R"({"error":""})", std::nullopt},
        {R"(["error"])", std::nullopt},
        {R"("error")", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(apiErrorMessage(body), expected) << body.toStdString();
    }
}

// MARK: the network client

class NetworkClient : public ::testing::Test {
protected:
    // Turns the asynchronous send into a blocking one. Each poll also runs what was posted to the
    // manual scheduler, which does nothing by itself. The handle stays alive until the answer is
    // in, and it is declared after result, so it is destroyed before the variable the callback
    // writes to. A timeout fails the test and returns a provider error, which differs from the
    // unavailable that several tests expect.
    HTTPClient::Result send(const HTTPRequest& request) {
        std::optional<HTTPClient::Result> result;
        auto transfer = client->send(request, [&](HTTPClient::Result r) { result = std::move(r); });
        EXPECT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return result.has_value();
        }));
        return result.value_or(std::unexpected(CalendarProviderError::provider("no answer")));
    }

    // Declared before the client, which is built from it and has to be destroyed first; members go
    // in reverse order of declaration.
    ManualScheduler scheduler;
    std::unique_ptr<NetworkHTTPClient> client = NetworkHTTPClient::standard(scheduler);
    LoopbackHTTPServer server;
};

// A 503 is still an answer, so it arrives as a value with its body and headers for the caller to
// interpret. The error side of the result is for requests that got no complete reply.
TEST_F(NetworkClient, ReturnsErrorStatusesAsReplies) {
    // The reply is queued before the request goes out: the server holds a request that finds the
    // queue empty, and a later enqueue does not release it.
    server.enqueue({503, "busy", {{"Retry-After", "30"}}});
    const auto reply = send({HTTPRequest::Method::get, server.url("/x?a=1"), {}, {}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->statusCode, 503);
    EXPECT_EQ(reply->body, "busy");
    EXPECT_EQ(reply->headers.value("Retry-After"), "30");
    // value(0) yields an empty request when none arrived, so the comparison fails instead of
    // reading past the list. The target includes the query string.
    EXPECT_EQ(server.requests().value(0).target, "/x?a=1");
}

TEST_F(NetworkClient, SendsMethodHeadersAndBody) {
    server.enqueue({200, "{}", {}});
    const auto form = HTTPRequest::form(server.url("/token"), {{"code", "a b"}}, {{"X-Id", "7"}});
    ASSERT_TRUE(send(form).has_value());
    const auto& request = server.requests().value(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "code=a%20b");
    // The test server stores header names in lower case, so lookups here use lower case whatever
    // the client sent.
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.value("x-id"), "7");
    // The request did not set this header; the client adds it by default.
    EXPECT_EQ(request.headers.value("accept"), "application/json");
}

// The request spells the name in lower case, and its "text/html" must still win over the default
// "application/json".
TEST_F(NetworkClient, ARequestsOwnAcceptHeaderReplacesTheDefaultInAnyCase) {
    server.enqueue({200, {}, {}});
    ASSERT_TRUE(send({HTTPRequest::Method::get, server.url("/"), {{"accept", "text/html"}}, {}})
                    .has_value());
    EXPECT_EQ(server.requests().value(0).headers.value("accept"), "text/html");
}

// The bytes FF FE are not valid UTF-8, so that header is dropped while the rest of the reply
// survives. "X-Text" shows that non-ASCII text is kept when it does decode.
TEST_F(NetworkClient, LeavesOutHeadersThatAreNotText) {
    server.enqueue({200, {}, {{"X-Binary", "\xff\xfe"}, {"X-Text", QStringLiteral("ç").toUtf8()}}});
    const auto reply = send({HTTPRequest::Method::get, server.url("/"), {}, {}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->headers.contains("X-Binary"));
    EXPECT_EQ(reply->headers.value("X-Text"), QStringLiteral("ç"));
}

TEST_F(NetworkClient, NoReplyIsUnavailable) {
    // Listening and closing again yields a port number on which nothing listens any more, so the
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    const auto reply = send(
        {HTTPRequest::Method::get, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), {}, {}});
    EXPECT_EQ(reply, std::unexpected(CalendarProviderError::unavailable()));
}

// The head promises 100 bytes, but only the 8 of {"access follow before the connection closes. The
// 200 has already arrived by then; it must not let half a body through as a success.
TEST_F(NetworkClient, ABodyCutShortIsNoReply) {
    server.enqueue(
        {200, {}, {}, QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"access")});
    const auto reply = send({HTTPRequest::Method::get, server.url("/"), {}, {}});
    EXPECT_EQ(reply, std::unexpected(CalendarProviderError::unavailable()));
}

// No reply is queued, so the server holds the request and only the client's own limit can end it.
// The limit falls at 40 on the manual scheduler: nothing has happened at 39, and one more step
// ends the transfer.
TEST_F(NetworkClient, ATransferPastTheTotalLimitIsUnavailable) {
    std::optional<HTTPClient::Result> result;
    auto transfer = client->send({HTTPRequest::Method::get, server.url("/slow"), {}, {}},
                                 [&](HTTPClient::Result r) { result = std::move(r); });
    // Waiting for the held request makes sure it has really reached the server before the clock
    // moves.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    scheduler.advance(39);
    EXPECT_FALSE(result.has_value());
    scheduler.advance(1);
    // Polls instead of checking at once, which leaves room for the end of the transfer to come
    // through the event loop after advance() has returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::unexpected(CalendarProviderError::unavailable()));
}

// A reply is read into memory whole: one past the bound, announced or not, is no reply, whatever
// its status, and reading it stops there.
TEST_F(NetworkClient, ABodyPastTheBoundIsNoReply) {
    NetworkHTTPClient::Configuration bounded;
    bounded.maximumBodySize = 1000;
    // Replaces the fixture's client, so send() uses the bounded one from here on.
    client = std::make_unique<NetworkHTTPClient>(scheduler, bounded);
    const QByteArray exactly(1000, 'x');
    const QByteArray tooMuch(5000, 'x');
    struct Case {
        LoopbackHTTPServer::Reply reply;
        // Empty means that the reply must be refused as unavailable.
        std::optional<QByteArray> body;
    };
    // The bound is inclusive: exactly 1000 bytes pass. The oversized bodies arrive in each
    // framing: with a Content-Length, ended only by the close, and chunked, where 1388 is
    // hexadecimal for 5000. One row announces 2000000000 bytes but sends a single one. The 500 row
    // shows that an error status does not exempt a reply.
    const Case cases[] = {
        {{200, exactly, {}}, exactly},
        {{200, tooMuch, {}}, std::nullopt},
        {{500, tooMuch, {}}, std::nullopt},
        {{200, {}, {}, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + tooMuch}, std::nullopt},
        {{200, {}, {}, "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n{"}, std::nullopt},
        {{200,
          {},
          {},
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
          "1388\r\n" +
              tooMuch + "\r\n0\r\n\r\n"},
         std::nullopt},
    };
    for (const auto& [reply, body] : cases) {
        server.enqueue(reply);
        const auto result = send({HTTPRequest::Method::get, server.url("/page"), {}, {}});
        if (body) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->body, *body);
        } else {
            // Only the first 60 bytes go into the failure message, enough to tell the rows apart
            // without printing the body.
            EXPECT_EQ(result, std::unexpected(CalendarProviderError::unavailable()))
                << reply.raw.value_or(reply.body).left(60).toStdString();
        }
    }
}

// Requests carry bearer tokens and token-endpoint forms: a redirect, to another host above all,
// must not take them along. It comes back as the reply it is, and nothing is sent to its target.
TEST_F(NetworkClient, RedirectsAreRepliesAndAreNotFollowed) {
    enum class Target { otherPort, otherHostName, sameServer };
    const QList<std::pair<int, Target>> cases{
        {301, Target::otherHostName}, {302, Target::otherPort},     {303, Target::otherHostName},
        {307, Target::otherPort},     {308, Target::otherHostName}, {302, Target::sameServer},
    };
    for (const auto& [status, target] : cases) {
        // Both servers are new in each round, so the request counts below start from zero.
        LoopbackHTTPServer origin;
        LoopbackHTTPServer elsewhere;
        QByteArray location = "/moved";
        if (target == Target::otherPort) {
            location = elsewhere.url("/steal").toEncoded();
        } else if (target == Target::otherHostName) {
            location =
                "http://localhost:" + QByteArray::number(elsewhere.url("/").port()) + "/steal";
        }
        SCOPED_TRACE(std::to_string(status) + " to " + location.toStdString());
        origin.enqueue({status, "moved", {{"Location", location}}});
        // These replies are there to be left over. A client that followed the redirect would get
        // one at once and show up as a 200 and in the counts, instead of hanging on a held
        // request.
        origin.enqueue({200, "followed", {}});
        elsewhere.enqueue({200, "followed", {}});
        // A token form for the statuses that keep the method, a bearer GET for the others.
        const HTTPRequest request =
            status == 307 || status == 308
                ? HTTPRequest::form(origin.url("/token"), {{"refresh_token", "secret"}})
                : HTTPRequest{HTTPRequest::Method::get,
                              origin.url("/calendars"),
                              {{"Authorization", "Bearer secret"}},
                              {}};

        const auto reply = send(request);

        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->statusCode, status);
        // The caller gets the Location as sent, including the relative "/moved", not resolved
        // against the request's URL.
        EXPECT_EQ(reply->headers.value("Location"), QString::fromUtf8(location));
        EXPECT_EQ(origin.requests().size(), 1) << "the redirect was followed";
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the request went to another host";
    }
}

// The order matters: the request must be held at the server before the cancel, and its answer is
// released only afterwards, so a completion could come only from a transfer already cancelled.
TEST_F(NetworkClient, ACancelledTransferNeverCompletes) {
    bool completed = false;
    auto transfer = client->send({HTTPRequest::Method::get, server.url("/held"), {}, {}},
                                 [&](HTTPClient::Result) { completed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    transfer->cancel();
    server.releaseHeld({200, "late", {}});
    // A second request that does complete shows the loop has run past the first one's reply.
    server.enqueue({200, {}, {}});
    ASSERT_TRUE(send({HTTPRequest::Method::get, server.url("/next"), {}, {}}).has_value());
    EXPECT_FALSE(completed);
}

} // namespace
