// The stateless pieces of the sign-in: PKCE, the authorization URL, the token requests and
// replies, and the browser's request line.

#include "CalendarProviders/OAuthRequests.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs the stateless OAuth helpers on fixed inputs and compares the complete result, so a change
// in order, encoding or a missing field shows up. The sample configuration is deliberately
// awkward: a client id with a space, an authorization URL that already has a query, two scopes and
// no secret. Tests that need something else change their own copy. The URL tests look at the still
// encoded query, the token tests at the exact form body, and the reply and request-line tests walk
// tables of input and expected outcome.
OAuthConfiguration configuration() {
    return {"client 1",
            QUrl("https://accounts.example.test/auth?old=1"),
            QUrl("https://oauth.example.test/token"),
            {"a", "b"},
            "/callback",
            {},
            false};
}

// The query items of a URL in order, as written (still percent-encoded).
QList<std::pair<QString, QString>> rawItems(const QUrl& url) {
    // The query stays encoded here because decoding would hide the difference between, say, %2B
    // and a bare plus sign.
    QList<std::pair<QString, QString>> items;
    for (const QString& item : url.query(QUrl::FullyEncoded).split('&')) {
        // The second section runs to the end of the item, so a value keeps any further equals
        // signs; an item without one gets an empty value.
        items.append({item.section('=', 0, 0), item.section('=', 1)});
    }
    return items;
}

TEST(PKCE, MatchesTheRFC7636Example) {
    // RFC 7636 derives the S256 challenge as the unpadded base64url form of the SHA-256 digest of
    // the verifier's ASCII characters, so this pair is fixed by the standard.
    const PKCEPair pair = PKCEPair::fromVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(pair.challenge, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(PKCEPair::method(), "S256");
}

TEST(PKCE, RandomPairsAreBase64URLOf32BytesAndDiffer) {
    // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters without padding. A
    // SHA-256 digest is also 32 bytes long, so one pattern fits both verifier and challenge.
    const QRegularExpression alphabet("^[A-Za-z0-9_-]{43}$");
    const PKCEPair first = PKCEPair::random();
    const PKCEPair second = PKCEPair::random();
    for (const PKCEPair& pair : {first, second}) {
        EXPECT_TRUE(alphabet.match(pair.verifier).hasMatch()) << pair.verifier.toStdString();
        EXPECT_TRUE(alphabet.match(pair.challenge).hasMatch()) << pair.challenge.toStdString();
        // Deriving the pair again from its verifier must give an equal pair, which ties the random
        // challenge to the verifier sent later in the token exchange.
        EXPECT_EQ(PKCEPair::fromVerifier(pair.verifier), pair);
    }
    EXPECT_NE(first.verifier, second.verifier);
}

TEST(PKCE, Base64URLHasNoPaddingAndNoPlusOrSlash) {
    // These 24 bits split into the values 62, 63, 63, 62, which ordinary base64 writes as +//+, so
    // both replaced characters are covered.
    EXPECT_EQ(base64URL(QByteArray("\xfb\xff\xfe", 3)), "-__-");
    // 16 bytes are 128 bits, hence 22 characters; padding would make it 24.
    EXPECT_EQ(base64URL(QByteArray(16, '\0')).size(), 22);
    EXPECT_EQ(randomBytes(0).size(), 0);
    EXPECT_EQ(randomBytes(100).size(), 100);
}

TEST(AuthorizationURL, CarriesTheParametersInOrderEncodedByteForByte) {
    auto config = configuration();
    // Listed with p first, yet expected with a first: the additional parameters follow the fixed
    // ones in key order.
    config.additionalAuthorizationParameters = {{"p", "x y"}, {"a", "1"}};
    const QUrl url = authorizationURL(config, "http://127.0.0.1:4711/callback",
                                      PKCEPair::fromVerifier("v"), "st+ate");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "accounts.example.test");
    EXPECT_EQ(url.path(), "/auth");
    // The old=1 from the configured endpoint is absent, because the new query replaces the old
    // one. The plus in the state has to become %2B, since form decoding on the other side may read
    // a bare plus as a space. The two scopes are joined by one space, written %20.
    const QList<std::pair<QString, QString>> expected{
        {"client_id", "client%201"},
        {"response_type", "code"},
        {"redirect_uri", "http%3A%2F%2F127.0.0.1%3A4711%2Fcallback"},
        {"scope", "a%20b"},
        {"state", "st%2Bate"},
        {"code_challenge", PKCEPair::fromVerifier("v").challenge},
        {"code_challenge_method", "S256"},
        {"a", "1"},
        {"p", "x%20y"},
    };
    EXPECT_EQ(rawItems(url), expected) << url.toString().toStdString();
}

TEST(AuthorizationURL, WithoutScopesSendsAnEmptyScope) {
    auto config = configuration();
    config.scopes = {};
    const QUrl url = authorizationURL(config, "r", PKCEPair::fromVerifier("v"), "s");
    // Presence is checked separately because queryItemValue also returns an empty string for a
    // parameter that is not there.
    EXPECT_TRUE(QUrlQuery(url).hasQueryItem("scope"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("scope"), "");
}

TEST(TokenRequests, ExchangeAndRefreshForms) {
    auto config = configuration();
    const HTTPRequest exchange =
        tokenExchangeRequest(config, "c/1", "http://127.0.0.1:1/callback", "ver");
    EXPECT_EQ(exchange.url, config.tokenEndpoint);
    // The fields stand in alphabetical order with percent-encoded values, which makes the body
    // predictable enough to compare as one string.
    EXPECT_EQ(exchange.body,
              "client_id=client%201&code=c%2F1&code_verifier=ver&grant_type=authorization_code"
              "&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2Fcallback");
    EXPECT_EQ(exchange.headers.size(), 1) << "no secret, no authorization header";

    EXPECT_EQ(tokenRefreshRequest(config, "r+1").body,
              "client_id=client%201&grant_type=refresh_token&refresh_token=r%2B1");
    // The scope is left out of a refresh unless this flag is set, as the previous expectation
    // shows with the same configuration.
    config.includesScopeInRefresh = true;
    EXPECT_EQ(tokenRefreshRequest(config, "r").body,
              "client_id=client%201&grant_type=refresh_token&refresh_token=r&scope=a%20b");
}

TEST(TokenResponse, DecodesCredentialsOrTheProvidersError) {
    // expires_in counts seconds from the time of issue, so 3600 must come out as issued + 3600, an
    // absolute date.
    const Date issued(1000);
    using Result = std::expected<StoredCredentials, OAuthError>;
    // A null field counts as absent, but one of the wrong type, such as the string "3600", spoils
    // the credentials. The error field then decides: with it the result is a server error, without
    // it a malformed response. The description is preferred to the bare error code when both are
    // given.
    const std::pair<QByteArray, Result> cases[] = {
        {R"({"access_token":"a","expires_in":3600})",
         StoredCredentials{"a", {}, issued + 3600, {}}},
        {R"({"access_token":"a","refresh_token":"r","scope":"s","token_type":"Bearer","x":1})",
         StoredCredentials{"a", "r", {}, "s"}},
        {R"({"access_token":"a","expires_in":null,"refresh_token":null})",
         StoredCredentials{"a", {}, {}, {}}},
        {R"({"access_token":"a","expires_in":1.5})", StoredCredentials{"a", {}, issued + 1.5, {}}},
        {R"({"error":"invalid_request","error_description":"Bad Request"})",
         std::unexpected(OAuthError::server("Bad Request"))},
        {R"({"access_token":"a","expires_in":"3600","error":"odd"})",
         std::unexpected(OAuthError::server("odd"))},
        {R"({"access_token":"a","expires_in":"3600"})",
         std::unexpected(OAuthError::malformedResponse())},
        {R"({"access_token":7})", std::unexpected(OAuthError::malformedResponse())},
        {"{}", std::unexpected(OAuthError::malformedResponse())},
        {"", std::unexpected(OAuthError::malformedResponse())},
        {"<html>", std::unexpected(OAuthError::malformedResponse())},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(parseTokenResponse(body, issued), expected) << body.toStdString();
    }
}

TEST(LoopbackRequestLine, AcceptsOnlyAGetOfTheExpectedPath) {
    using Map = QMap<QString, QString>;
    // An empty map means an accepted request without parameters, while nullopt means a refused
    // line. Extra spaces and words after the target are ignored, but the method is case-sensitive
    // and the path must match exactly once decoded (%62 is b). Items are split before decoding, so
    // a%26b%3Dc stays one value, a&b=c. A bare plus stays a plus, and the last of several equal
    // names wins.
    const std::pair<QString, std::optional<Map>> cases[] = {
        {"GET /callback?code=a&state=b HTTP/1.1", Map{{"code", "a"}, {"state", "b"}}},
        {"GET  /callback?code=a", Map{{"code", "a"}}},
        {"  GET /callback?code=a HTTP/1.1 extra", Map{{"code", "a"}}},
        {"get /callback?code=a HTTP/1.1", std::nullopt},
        {"POST /callback HTTP/1.1", std::nullopt},
        {"GET /callback/ HTTP/1.1", std::nullopt},
        {"GET /Callback HTTP/1.1", std::nullopt},
        {"GET /other?code=a HTTP/1.1", std::nullopt},
        {"GET", std::nullopt},
        {"", std::nullopt},
        {"GET @evil.test/callback HTTP/1.1", std::nullopt},
        {"GET /call%62ack?code=a HTTP/1.1", Map{{"code", "a"}}},
        {"GET /callback HTTP/1.1", Map{}},
        {"GET /callback?x=1&x=2 HTTP/1.1", Map{{"x", "2"}}},
        {"GET /callback?flag HTTP/1.1", Map{{"flag", ""}}},
        {"GET /callback?v=a%2Bb+c HTTP/1.1", Map{{"v", "a+b+c"}}},
        {"GET /callback?v=a%26b%3Dc HTTP/1.1", Map{{"v", "a&b=c"}}},
        {"GET /callback?v=%C3%A7 HTTP/1.1", Map{{"v", QStringLiteral("ç")}}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(parseLoopbackRequestLine(line, "/callback"), expected) << line.toStdString();
    }
}

} // namespace
