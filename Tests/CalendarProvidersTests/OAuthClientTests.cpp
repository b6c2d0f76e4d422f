// The OAuth client: the whole browser sign-in, refreshes and revocation against real servers on
// the loopback address, and the interleavings (shared loads and refreshes, sign-out and sign-in
// while a refresh runs, a locked keyring) with scripted collaborators.

#include "CalendarProviders/LoopbackRedirectListener.h"
#include "CalendarProviders/NetworkHTTPClient.h"
#include "CalendarProviders/OAuthClient.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include "LoopbackPeers.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::LoopbackHTTPServer;
using testsupport::waitUntil;

namespace {

// Expiry times in these tests are written as offsets in seconds from this fixed moment, so no
// result depends on the real clock.
const Date start(800'000'000);
const QString account = "google:u1";

// Every client here shares this configuration except for the token endpoint. The extra parameter
// access_type is expected to turn up in the authorization URL, and "/callback" as the path of the
// redirect URI.
OAuthConfiguration configurationFor(const QUrl& tokenEndpoint) {
    return {"client-1",    QUrl("https://accounts.example.test/auth"),
            tokenEndpoint, {"calendar.readonly"},
            "/callback",   {{"access_type", "offline"}},
            false};
}

// Splits a form body into decoded fields. A repeated name keeps its last value, and a plus sign
// stays a plus sign, because percent decoding does not turn it into a space.
QMap<QString, QString> formFields(const QByteArray& body) {
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields.insert(QUrl::fromPercentEncoding(pair.left(equals)),
                      QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

// Asks for the value fully encoded and decodes it once here. QUrlQuery's default form leaves some
// escapes in place, which would make a nested URL such as redirect_uri compare wrongly.
QString queryValue(const QUrl& url, const QString& name) {
    return QUrl::fromPercentEncoding(
        QUrlQuery(url).queryItemValue(name, QUrl::FullyEncoded).toLatin1());
}

// A result that holds a value is simply false, so error() is read only on a failure. The failure
// is compared as a whole, so one that wraps a token store error does not pass for an OAuth error.
template <typename T> bool isOAuthError(const OAuthClient::Result<T>& result, OAuthError error) {
    return !result.has_value() && result.error() == OAuthFailure(error);
}

// MARK: against real servers

// The token endpoint is a server of the test's own; the browser is a function that, once the
// client opens the authorization URL, requests the redirect URI itself as a browser would after
// the user agreed.
class SignInAgainstLoopback : public ::testing::Test {
protected:
    // Built at the first call and then reused, so what the client holds in memory carries over
    // between the calls of one test. The clock is a lambda that reads now each time, which lets a
    // test move the time after the client exists.
    OAuthClient& client() {
        if (!m_client) {
            m_client = std::make_unique<OAuthClient>(
                configurationFor(tokenServer.url("/token")), account, *http, store, scheduler,
                [this] { return now; },
                [this](const QUrl& url) {
                    opened.append(url);
                    // The browser acts once the client is back in the event loop.
                    QTimer::singleShot(0, [this, url] {
                        // The intruder makes its requests first and only then does the browser
                        // follow the redirect, so the listener has to survive the former to serve
                        // the latter.
                        if (intruder) {
                            intruder(url);
                        }
                        browserReply = testsupport::followRedirect(url, redirectParameters);
                    });
                },
                OAuthClient::loopbackListeners(scheduler));
        }
        return *m_client;
    }

    // Turns a callback operation into a plain return value. The scheduler runs posted work only
    // when told to, so each poll runs it while waitUntil gives the sockets time. T has to be named
    // by the caller, since it cannot be deduced from a lambda passed as a std::function.
    template <typename T> T run(std::function<void(std::function<void(T)>)> operation) {
        std::optional<T> result;
        operation([&](T value) { result = std::move(value); });
        EXPECT_TRUE(waitUntil([&] {
            scheduler.runPosted();
            return result.has_value();
        }));
        return std::move(*result);
    }
    OAuthClient::Result<StoredCredentials> authorize() {
        return run<OAuthClient::Result<StoredCredentials>>(
            [&](auto done) { client().authorize(done); });
    }
    OAuthClient::Result<QString> accessToken() {
        return run<OAuthClient::Result<QString>>([&](auto done) { client().accessToken(done); });
    }
    bool hasCredentials() {
        return run<bool>([&](auto done) { client().hasCredentials(done); });
    }

    Date now = start;
    // Declared ahead of the HTTP client and the store because both are constructed with it, and
    // members are initialized in the order of declaration.
    ManualScheduler scheduler;
    LoopbackHTTPServer tokenServer;
    std::unique_ptr<NetworkHTTPClient> http = NetworkHTTPClient::standard(scheduler);
    InMemoryTokenStore store{scheduler};
    QList<QUrl> opened;
    // What the browser brings back besides the state. The state is not listed because it differs
    // by sign-in; followRedirect gets the authorization URL, which carries it.
    QMap<QString, QString> redirectParameters{{"code", "code-1"}};
    // The page the listener served to the browser, or empty when the redirect got no reply or has
    // not been made yet.
    std::optional<QByteArray> browserReply;
    // Another local process that reaches the redirect URI before the browser does.
    std::function<void(const QUrl&)> intruder;

private:
    // Declared last in the fixture so that it is destroyed first, while the HTTP client, store and
    // scheduler it refers to still exist.
    std::unique_ptr<OAuthClient> m_client;
};

TEST_F(SignInAgainstLoopback, FullSignInStoresTheExchangedCredentials) {
    // The test counts an info message, so the category must let that level through. Filter rules
    // apply to the whole process and stay set after this test.
    QLoggingCategory::setFilterRules("com.qelvoran.Orvel.oauth.info=true");
    testsupport::LogCapture logs;
    // The reply is queued before the sign-in starts, since authorize() below does not return until
    // the exchange has been answered.
    tokenServer.enqueue(
        {200, R"({"access_token":"A","refresh_token":"R","expires_in":3600,"scope":"s"})", {}});

    const auto credentials = authorize();

    // The reply's expires_in is relative: 3600 seconds counted from now, which still equals start,
    // gives start + 3600.
    const StoredCredentials expected{"A", "R", start + 3600, "s"};
    ASSERT_EQ(credentials, OAuthClient::Result<StoredCredentials>(expected));
    EXPECT_EQ(store.credentials(account), expected);
    EXPECT_TRUE(hasCredentials());
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("A"));
    EXPECT_EQ(logs.count("hesap bağlandı"), 1);

    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    const QString redirectURI = queryValue(url, "redirect_uri");
    EXPECT_TRUE(redirectURI.startsWith("http://127.0.0.1:")) << redirectURI.toStdString();
    EXPECT_TRUE(redirectURI.endsWith("/callback"));
    EXPECT_EQ(queryValue(url, "state").size(), 22);
    EXPECT_EQ(queryValue(url, "access_type"), "offline");
    ASSERT_TRUE(browserReply.has_value());
    EXPECT_TRUE(browserReply->contains("Hesap bağlandı"));

    // One request in total also shows that the accessToken() call above was answered from the
    // credentials just obtained, with no refresh.
    ASSERT_EQ(tokenServer.requests().size(), 1);
    const auto fields = formFields(tokenServer.requests().first().body);
    EXPECT_EQ(fields.value("grant_type"), "authorization_code");
    EXPECT_EQ(fields.value("code"), "code-1");
    EXPECT_EQ(fields.value("client_id"), "client-1");
    EXPECT_EQ(fields.value("redirect_uri"), redirectURI);
    // The browser carries only the challenge, and the verifier travels only in the token request.
    // Deriving the challenge again from the verifier that was sent proves that both came from the
    // same pair.
    EXPECT_EQ(PKCEPair::fromVerifier(fields.value("code_verifier")).challenge,
              queryValue(url, "code_challenge"))
        << "the verifier sent matches the challenge the browser carried";
}

TEST_F(SignInAgainstLoopback, RedirectsThatEndTheSignInBeforeAnyTokenRequest) {
    struct Case {
        QMap<QString, QString> parameters;
        OAuthError error;
    };
    // An empty code counts the same as no code at all: the user did not agree. Of the errors, only
    // access_denied reads as a cancellation; invalid_scope becomes a server error that carries the
    // description, with its angle brackets unchanged.
    const Case cases[] = {
        {{{"code", ""}}, OAuthError::userCancelled()},
        {{}, OAuthError::userCancelled()},
        {{{"error", "access_denied"}}, OAuthError::userCancelled()},
        {{{"error", "invalid_scope"}, {"error_description", "Scope <x>"}},
         OAuthError::server("Scope <x>")},
    };
    // All cases go through the same client, so each failed sign-in must also leave it able to
    // start the next one.
    for (const auto& [parameters, error] : cases) {
        redirectParameters = parameters;
        EXPECT_TRUE(isOAuthError(authorize(), error)) << static_cast<int>(error.kind);
    }
    // Without a usable code there is nothing to exchange, so the token endpoint must not have been
    // contacted by any of the four sign-ins.
    EXPECT_TRUE(tokenServer.requests().isEmpty());
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(hasCredentials());
}

// Any local process can reach the loopback port; only the browser knows the request's state. A
// request without it, success or error, neither ends the sign-in nor keeps the browser out.
TEST_F(SignInAgainstLoopback, ARequestWithoutTheRequestsStateDoesNotEndTheSignIn) {
    // Covers a state that is absent, wrong and present but empty, for codes as well as errors. The
    // empty one matters because a careless comparison could treat it like a missing value.
    const QByteArray targets[] = {
        "/callback",
        "/callback?code=evil",
        "/callback?code=evil&state=guess",
        "/callback?code=evil&state=",
        "/callback?error=access_denied",
        "/callback?error=access_denied&state=guess",
        "/callback?error=server_error&error_description=x&state=",
    };
    QList<QByteArray> intruderReplies;
    intruder = [&](const QUrl& url) {
        // The port is taken from the redirect URI inside the authorization URL, the one place
        // where the test can learn which port the listener got.
        const QUrl redirect(queryValue(url, "redirect_uri"));
        const auto port = static_cast<quint16>(redirect.port());
        for (const QByteArray& target : targets) {
            // A missing reply is recorded as text, so it fails the status line check below with a
            // readable message and the number of replies still matches the number of targets.
            intruderReplies.append(
                testsupport::exchangeRaw(port, {"GET " + target + " HTTP/1.1\r\n\r\n"})
                    .value_or("no reply"));
        }
    };
    tokenServer.enqueue({200, R"({"access_token":"A"})", {}});

    // The queued reply holds only an access token, so refresh token, expiry and scope stay empty.
    // Getting "A" also shows that the browser's own redirect was still accepted after the seven
    // refused ones.
    EXPECT_EQ(authorize(), OAuthClient::Result<StoredCredentials>(StoredCredentials{"A"}));
    // std::ssize gives a signed count, which matches the signed size of a QList.
    ASSERT_EQ(intruderReplies.size(), std::ssize(targets));
    for (const QByteArray& reply : intruderReplies) {
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 404 Not Found\r\n")) << reply.toStdString();
    }
    ASSERT_TRUE(browserReply.has_value());
    EXPECT_TRUE(browserReply->contains("Hesap bağlandı"));
}

TEST_F(SignInAgainstLoopback, RefusedOrMalformedExchangesStoreNothing) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        OAuthError error;
    };
    // The error text comes from the most specific source available: the description if there is
    // one, then the error code, then the HTTP status. An error field counts even under status 200,
    // and an expires_in that is not a number spoils the whole reply although its access token is
    // readable.
    const Case cases[] = {
        {{400, R"({"error":"invalid_grant","error_description":"Code expired"})", {}},
         OAuthError::server("Code expired")},
        {{503, "", {}}, OAuthError::server("HTTP 503")},
        {{200, "<html>", {}}, OAuthError::malformedResponse()},
        {{200, R"({"access_token":"A","expires_in":"soon"})", {}}, OAuthError::malformedResponse()},
        {{200, R"({"error":"server_error"})", {}}, OAuthError::server("server_error")},
    };
    for (const auto& [reply, error] : cases) {
        tokenServer.enqueue(reply);
        EXPECT_TRUE(isOAuthError(authorize(), error)) << reply.body.toStdString();
    }
    // Checked once after all the cases, so a single exchange that stored something would show up
    // here.
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(hasCredentials());
}

TEST_F(SignInAgainstLoopback, RefreshKeepsWhatTheReplyLeavesOut) {
    // With 30 seconds left the token has not expired yet but is already due for a refresh, so the
    // next accessToken() has to contact the server.
    store.save({"old", "R", start + 30, "s"}, account, [](auto) {});
    tokenServer.enqueue({200, R"({"access_token":"B","expires_in":3600})", {}});

    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("B"));
    // The reply names neither a refresh token nor a scope, so "R" and "s" are carried over. Losing
    // "R" would make the next refresh impossible.
    const StoredCredentials refreshed{"B", "R", start + 3600, "s"};
    EXPECT_EQ(store.credentials(account), refreshed);
    ASSERT_EQ(tokenServer.requests().size(), 1);
    // The raw body is compared, so this also pins the order of the fields and that no others are
    // sent.
    EXPECT_EQ(tokenServer.requests().first().body,
              "client_id=client-1&grant_type=refresh_token&refresh_token=R");
    // The new token has 3600 seconds left, far outside the refresh margin, so no second request
    // follows.
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("B"));
    EXPECT_EQ(tokenServer.requests().size(), 1) << "the fresh token is used as it is";
}

TEST_F(SignInAgainstLoopback, RefreshFailuresDropOnlyRevokedCredentials) {
    struct Case {
        LoopbackHTTPServer::Reply reply;
        OAuthError error;
        bool keepsCredentials;
    };
    // A 400 means the refresh token is no longer accepted, whatever the body says. A 401 means
    // that only when its body mentions invalid_grant, in any letter case and even nested in a
    // message; otherwise, as with unauthorized_client, the credentials stay. A 503 or an
    // unreadable success says nothing about the token either, so a later attempt can still use it.
    const Case cases[] = {
        {{400, "whatever", {}}, OAuthError::notAuthenticated(), false},
        {{401, R"({"error":{"message":"Token INVALID_GRANT"}})", {}},
         OAuthError::notAuthenticated(),
         false},
        {{503, "", {}}, OAuthError::server("HTTP 503"), true},
        {{401, R"({"error":"unauthorized_client"})", {}},
         OAuthError::server("unauthorized_client"),
         true},
        {{200, "{}", {}}, OAuthError::malformedResponse(), true},
    };
    for (const auto& [reply, error, keeps] : cases) {
        const StoredCredentials expired{"old", "R", start - 10, {}};
        store.save(expired, account, [](auto) {});
        // Each case gets a new client that has to read the store. A shared one would keep the
        // outcome of the previous case in memory and miss the credentials saved just above.
        OAuthClient fresh(
            configurationFor(tokenServer.url("/token")), account, *http, store, scheduler,
            [this] { return now; }, [](const QUrl&) {}, OAuthClient::loopbackListeners(scheduler));
        tokenServer.enqueue(reply);
        const auto token =
            run<OAuthClient::Result<QString>>([&](auto done) { fresh.accessToken(done); });
        EXPECT_TRUE(isOAuthError(token, error)) << reply.body.toStdString();
        // Asks the client first and the store next: both must have dropped the credentials, or
        // both must still hold them.
        const bool held = run<bool>([&](auto done) { fresh.hasCredentials(done); });
        EXPECT_EQ(held, keeps) << reply.body.toStdString();
        EXPECT_EQ(store.credentials(account).has_value(), keeps) << reply.body.toStdString();
    }
}

TEST_F(SignInAgainstLoopback, ConcurrentCallersShareOneRefresh) {
    store.save({"old", "R", start - 1, {}}, account, [](auto) {});
    std::vector<OAuthClient::Result<QString>> tokens;
    // All ten calls are made before any posted work runs, so they overlap from the store load
    // onwards.
    for (int caller = 0; caller < 10; ++caller) {
        client().accessToken([&](auto token) { tokens.push_back(token); });
    }
    // No reply was queued, so the server holds the request. This keeps the refresh open until the
    // test has seen it arrive and releases it.
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return tokenServer.heldCount() == 1;
    }));
    tokenServer.releaseHeld({200, R"({"access_token":"B"})", {}});
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return tokens.size() == 10;
    }));
    for (const auto& token : tokens) {
        EXPECT_EQ(token, OAuthClient::Result<QString>("B"));
    }
    EXPECT_EQ(tokenServer.requests().size(), 1);
    EXPECT_EQ(store.loadCount(), 1) << "one store read for all of them";
}

TEST_F(SignInAgainstLoopback, RefreshesOnlyWithinTheMargin) {
    // 61 seconds left is one more than the margin, so the token is handed out as it is. Together
    // with the step to 60 seconds below, this pins the boundary at 60 inclusive.
    store.save({"A", "R", start + 61, {}}, account, [](auto) {});
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("A"));
    EXPECT_TRUE(tokenServer.requests().isEmpty());
    now = start + 1; // 60 s left: within the margin
    tokenServer.enqueue({200, R"({"access_token":"B","expires_in":3600})", {}});
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("B"));
    EXPECT_EQ(tokenServer.requests().size(), 1);
}

TEST_F(SignInAgainstLoopback, WithoutExpiryOnlyAnInvalidationLeadsToARefresh) {
    // Credentials without an expiry count as usable however much time passes; here the clock moves
    // on by 1,000,000 seconds and "A" is still returned.
    store.save({"A", "R", {}, {}}, account, [](auto) {});
    now = start + 1'000'000;
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("A"));
    // The completion of invalidateAccessToken takes no argument, so it is wrapped to give run() a
    // value to wait for.
    run<bool>([&](auto done) { client().invalidateAccessToken([done] { done(true); }); });
    // An invalidation is recorded as an expiry one second in the past and written to the store.
    // The ordinary expiry check then triggers the refresh, and the refresh token it needs is still
    // there.
    EXPECT_EQ(store.credentials(account)->expiresAt, now - 1);
    tokenServer.enqueue({200, R"({"access_token":"C"})", {}});
    EXPECT_EQ(accessToken(), OAuthClient::Result<QString>("C"));
    EXPECT_EQ(tokenServer.requests().size(), 1);
}

// MARK: scripted interleavings

// An HTTP client whose replies the test hands out. Like a reply already on its way, a cancelled
// request can still be answered: the client must cope.
class ScriptedHTTPClient final : public HTTPClient {
public:
    // Shared between the list of requests and the transfer given to the client, so the test can
    // still answer a request after the client has let go of its transfer.
    struct Pending {
        HTTPRequest request;
        Completion completion;
        bool cancelled = false;
    };

    std::unique_ptr<HTTPTransfer> send(const HTTPRequest& request, Completion completion) override {
        auto pending = std::make_shared<Pending>(Pending{request, std::move(completion)});
        requests.push_back(pending);
        return std::make_unique<Transfer>(pending);
    }
    // Takes the completion out before calling it, so a request is answered at most once and a
    // second answer does nothing. The completion runs inside this call and may itself send a
    // request, which is why it is no longer reached through the list by then. The cancelled mark
    // is deliberately not consulted.
    void answer(std::size_t index, int status, const QByteArray& body) {
        if (auto completion = std::exchange(requests.at(index)->completion, nullptr)) {
            completion(HTTPResponse{status, {}, body});
        }
    }

    std::vector<std::shared_ptr<Pending>> requests;

private:
    struct Transfer final : HTTPTransfer {
        explicit Transfer(std::shared_ptr<Pending> pending)
            : pending(std::move(pending)) {}
        // Only leaves a mark for the test to check. The completion stays in place, so answer()
        // still works afterwards.
        void cancel() override { pending->cancelled = true; }
        std::shared_ptr<Pending> pending;
    };
};

// A listener that the test answers: the port is fixed, the redirect carries what the test says.
class ScriptedListener final : public RedirectListener {
public:
    explicit ScriptedListener(Scheduler& scheduler)
        : m_scheduler(scheduler) {}
    void start(StartCompletion completion) override {
        // The port is delivered through the scheduler rather than from within start(), so a
        // sign-in gets past this point only when the test runs posted work.
        m_scheduler.post([completion] { completion(4242); });
    }
    void waitForCallback(CallbackCompletion completion) override {
        // Kept until the test calls it, which plays the part of the browser coming back.
        callback = std::move(completion);
    }
    // Keeps the callback, so a test can still deliver a redirect that was under way when the
    // listener was stopped.
    void stop() override { stopped = true; }
    void expectState(const QString& state) override { expectedState = state; }

    CallbackCompletion callback;
    bool stopped = false;
    QString expectedState;

private:
    Scheduler& m_scheduler;
};

// Lets the test hold the store's answers to loads.
class HoldingTokenStore final : public TokenStore {
public:
    explicit HoldingTokenStore(Scheduler& scheduler)
        : inner(scheduler) {}
    void save(const StoredCredentials& credentials, const QString& key,
              Completion completion) override {
        inner.save(credentials, key, std::move(completion));
    }
    void load(const QString& key, LoadCompletion completion) override {
        // The inner store is read and counted as usual; only its answer is held. What is released
        // later is therefore what the store contained at the time of the read, even if it has
        // changed since. The flag is checked at each load, so loads asked for before it was set
        // are not held.
        if (holdsLoads) {
            inner.load(key, [this, completion](auto result) {
                held.push_back([completion, result] { completion(result); });
            });
            return;
        }
        inner.load(key, std::move(completion));
    }
    void remove(const QString& key, Completion completion) override {
        inner.remove(key, std::move(completion));
    }
    void releaseLoads() {
        // The list is emptied before the answers go out, so a load held as a result of one of them
        // lands in the new list and not in the one being walked.
        for (auto& release : std::exchange(held, {})) {
            release();
        }
    }

    // Reachable by the tests directly, to seed credentials, set failures and look at the contents
    // without going through the held loads.
    InMemoryTokenStore inner;
    bool holdsLoads = false;
    std::vector<std::function<void()>> held;
};

class ScriptedClient : public ::testing::Test {
protected:
    ScriptedClient() {
        client = std::make_unique<OAuthClient>(
            configurationFor(QUrl("https://oauth.example.test/token")), account, http, store,
            scheduler, [this] { return now; }, [this](const QUrl& url) { opened.append(url); },
            [this](const QString&) {
                // The client owns the listener; the test keeps only a plain pointer, which is
                // valid for as long as the client has not destroyed it.
                auto listener = std::make_unique<ScriptedListener>(scheduler);
                listeners.push_back(listener.get());
                return listener;
            });
    }

    // Runs a sign-in up to the code exchange request; returns its index.
    std::size_t
    signInUntilExchange(std::function<void(OAuthClient::Result<StoredCredentials>)> done) {
        // One run of posted work delivers the listener's port and opens the browser. The state is
        // read back from the opened URL because the redirect has to carry the same one. The
        // exchange is sent from within the callback, with no further run of the scheduler, so it
        // is the last request at that point.
        client->authorize(std::move(done));
        scheduler.runPosted();
        const QString state = queryValue(opened.last(), "state");
        listeners.back()->callback(RedirectListener::Parameters{{"code", "c"}, {"state", state}});
        return http.requests.size() - 1;
    }

    Date now = start;
    ManualScheduler scheduler;
    ScriptedHTTPClient http;
    HoldingTokenStore store{scheduler};
    QList<QUrl> opened;
    std::vector<ScriptedListener*> listeners;
    // Declared last so that it goes first at destruction, before the collaborators it refers to
    // and the members its callbacks use.
    std::unique_ptr<OAuthClient> client;
};

TEST_F(ScriptedClient, AnEmptyStoreIsReadOnceForConcurrentFirstCalls) {
    std::optional<bool> has;
    std::optional<OAuthClient::Result<QString>> token;
    // Both calls are made before the scheduler runs, so the second finds the load of the first
    // still under way and has to join it.
    client->hasCredentials([&](bool value) { has = value; });
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    EXPECT_EQ(has, false);
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(isOAuthError(*token, OAuthError::notAuthenticated()));
    EXPECT_EQ(store.inner.loadCount(), 1);
    client->hasCredentials([](bool) {});
    scheduler.runPosted();
    EXPECT_EQ(store.inner.loadCount(), 1) << "an empty store is an answer too";
}

TEST_F(ScriptedClient, ALockedKeyringIsAskedAgainAtTheNextCall) {
    store.inner.save({"A", "R", {}, {}}, account, [](auto) {});
    const SecretStoreError locked{SecretStoreError::Kind::locked,
                                  "org.freedesktop.Secret.Error.IsLocked", "locked"};
    // From here on the store's operations fail. The caller of accessToken() sees this as not being
    // authenticated, not as a store error.
    store.inner.setFailure(TokenStoreError::storage(locked));
    std::optional<OAuthClient::Result<QString>> token;
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(isOAuthError(*token, OAuthError::notAuthenticated()));

    store.inner.setFailure(std::nullopt); // the user unlocked the keyring
    token.reset();
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    EXPECT_EQ(token, OAuthClient::Result<QString>("A"));
    // Two loads: a failed read is not remembered, unlike the empty store in the previous test.
    // Otherwise the account would look signed out until the client was created anew.
    EXPECT_EQ(store.inner.loadCount(), 2);
}

TEST_F(ScriptedClient, ASignInWinsOverALoadThatFinishesLater) {
    store.inner.save({"stored", {}, {}, {}}, account, [](auto) {});
    // Lets the save finish first, so the load held next really brings back "stored".
    scheduler.runPosted();
    store.holdsLoads = true;
    std::optional<bool> has;
    client->hasCredentials([&](bool value) { has = value; });
    scheduler.runPosted();

    std::optional<OAuthClient::Result<StoredCredentials>> signedIn;
    const auto exchange = signInUntilExchange([&](auto result) { signedIn = result; });
    http.answer(exchange, 200, R"({"access_token":"new"})");
    scheduler.runPosted();
    ASSERT_TRUE(signedIn.has_value() && signedIn->has_value());

    // The answer with "stored" arrives only now, after the sign-in has put "new" in memory and in
    // the store.
    store.releaseLoads();
    scheduler.runPosted();
    // True would fit either set of credentials, so the token asked for next is what tells which of
    // them the client kept.
    EXPECT_EQ(has, true);
    std::optional<OAuthClient::Result<QString>> token;
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    EXPECT_EQ(token, OAuthClient::Result<QString>("new")) << "the late load was dropped";
}

TEST_F(ScriptedClient, ARefreshAnsweredAfterSignOutIsDropped) {
    store.inner.save({"old", "R", start - 1, {}}, account, [](auto) {});
    std::optional<OAuthClient::Result<QString>> token;
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    // The stored token expired a second ago, so the call has already sent its refresh and is
    // waiting for the reply.
    ASSERT_EQ(http.requests.size(), 1u);

    std::optional<OAuthClient::Result<void>> signedOut;
    client->signOut([&](auto result) { signedOut = result; });
    scheduler.runPosted();
    EXPECT_TRUE(http.requests.at(0)->cancelled);
    // The sign-out itself answers the waiting caller. Nobody is left waiting for a reply that will
    // be ignored.
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(isOAuthError(*token, OAuthError::notAuthenticated()));
    ASSERT_TRUE(signedOut.has_value() && signedOut->has_value());

    // The reply was already on its way.
    http.answer(0, 200, R"({"access_token":"resurrected","refresh_token":"R2"})");
    scheduler.runPosted();
    // Neither the token nor the new refresh token "R2" may bring the account back to the store.
    EXPECT_FALSE(store.inner.credentials(account).has_value());
    std::optional<OAuthClient::Result<QString>> after;
    client->accessToken([&](auto value) { after = value; });
    scheduler.runPosted();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(isOAuthError(*after, OAuthError::notAuthenticated()));
    // The one load is the one before the refresh. Being signed out is a known state, so the later
    // accessToken() is answered from memory.
    EXPECT_EQ(store.inner.loadCount(), 1) << "the store is not read after a sign-out";
}

// A request answered 401 invalidates the token just as the user signs out: the calls are made in
// that order, so the sign-out has the last word, in memory and in the store. A token asked for
// just before the sign-out is not handed out after it either.
TEST_F(ScriptedClient, CallsMadeJustBeforeASignOutDoNotUndoIt) {
    store.inner.save({"A", "R", start + 3600, {}}, account, [](auto) {});
    // Brings the credentials into memory first, so none of the three calls below has to wait for a
    // load; the next test covers that case.
    client->hasCredentials([](bool) {});
    scheduler.runPosted();
    ASSERT_EQ(store.inner.loadCount(), 1);

    bool invalidated = false;
    std::optional<OAuthClient::Result<QString>> token;
    std::optional<OAuthClient::Result<void>> signedOut;
    // No posted work runs between these three calls, so they are all pending together and only
    // their order decides. The invalidation alone would make the token due for a refresh, and
    // would save the credentials again.
    client->invalidateAccessToken([&] { invalidated = true; });
    client->accessToken([&](auto value) { token = value; });
    client->signOut([&](auto result) { signedOut = result; });
    scheduler.runPosted();

    EXPECT_TRUE(invalidated);
    ASSERT_TRUE(signedOut.has_value() && signedOut->has_value());
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(isOAuthError(*token, OAuthError::notAuthenticated()));
    EXPECT_TRUE(http.requests.empty()) << "no refresh for an account signed out";
    EXPECT_FALSE(store.inner.credentials(account).has_value()) << "nothing back in the store";
    std::optional<bool> has;
    client->hasCredentials([&](bool value) { has = value; });
    scheduler.runPosted();
    EXPECT_EQ(has, false) << "nothing back in memory";
}

// The same while the first store load is still out: the sign-out wins over what it brings.
TEST_F(ScriptedClient, ASignOutWinsOverCallsWaitingForTheFirstLoad) {
    store.inner.save({"A", "R", start + 3600, {}}, account, [](auto) {});
    scheduler.runPosted();
    store.holdsLoads = true;
    bool invalidated = false;
    client->invalidateAccessToken([&] { invalidated = true; });
    // The store has been read by now but its answer is held, so the invalidation is waiting for
    // credentials when the sign-out arrives.
    scheduler.runPosted();
    std::optional<OAuthClient::Result<void>> signedOut;
    client->signOut([&](auto result) { signedOut = result; });
    scheduler.runPosted();
    // Hands over "A" as it was read before the sign-out. Neither the load nor the invalidation
    // that waited for it may put it back.
    store.releaseLoads();
    scheduler.runPosted();

    // The invalidation still completes although there is nothing left to invalidate, so its caller
    // is not left hanging.
    EXPECT_TRUE(invalidated);
    ASSERT_TRUE(signedOut.has_value() && signedOut->has_value());
    EXPECT_FALSE(store.inner.credentials(account).has_value());
    std::optional<bool> has;
    client->hasCredentials([&](bool value) { has = value; });
    scheduler.runPosted();
    EXPECT_EQ(has, false);
}

// A sign-in still waiting for the browser, or for its code exchange, when the user signs out
// must not sign the account back in when the browser or the token endpoint answers later.
TEST_F(ScriptedClient, ASignOutEndsSignInsStillUnderWay) {
    enum class Stage { waitingForBrowser, exchanging };
    // Both stages use the same client, so the second round also shows that a new sign-in can start
    // after a sign-out.
    for (const Stage stage : {Stage::waitingForBrowser, Stage::exchanging}) {
        SCOPED_TRACE(static_cast<int>(stage));
        std::optional<OAuthClient::Result<StoredCredentials>> signedIn;
        const auto done = [&](auto result) { signedIn = result; };
        // The index of the exchange request, empty in the stage where the browser has not come
        // back and no request exists yet.
        std::optional<std::size_t> exchange;
        if (stage == Stage::waitingForBrowser) {
            client->authorize(done);
            scheduler.runPosted();
        } else {
            exchange = signInUntilExchange(done);
        }
        ScriptedListener& listener = *listeners.back();
        // What the listener would hand over had the browser come back at that moment.
        const auto lateRedirect = listener.callback;
        // The late redirect carries the correct state, so if it is ignored, that is due to the
        // sign-out and not to a mismatch.
        const QString state = queryValue(opened.last(), "state");
        client->signOut();
        // Checked before any posted work runs: the listener is stopped within the signOut() call
        // itself, as is the cancellation of the exchange.
        EXPECT_TRUE(listener.stopped);
        const auto requestsBefore = http.requests.size();
        if (exchange) {
            EXPECT_TRUE(http.requests.at(*exchange)->cancelled);
            http.answer(*exchange, 200, R"({"access_token":"late","refresh_token":"R"})");
        } else {
            ASSERT_TRUE(lateRedirect);
            lateRedirect(RedirectListener::Parameters{{"code", "c"}, {"state", state}});
            EXPECT_EQ(http.requests.size(), requestsBefore) << "no code exchange";
        }
        scheduler.runPosted();
        ASSERT_TRUE(signedIn.has_value());
        // An interrupted sign-in ends as a cancellation, whereas a caller waiting for a token at a
        // sign-out gets notAuthenticated.
        EXPECT_TRUE(isOAuthError(*signedIn, OAuthError::userCancelled()));

        EXPECT_FALSE(store.inner.credentials(account).has_value()) << "nothing in the store";
        std::optional<bool> has;
        client->hasCredentials([&](bool value) { has = value; });
        scheduler.runPosted();
        EXPECT_EQ(has, false) << "nothing in memory";
    }
}

TEST_F(ScriptedClient, ALateRefreshLeavesANewerRefreshInPlace) {
    store.inner.save({"old", "R", start - 1, {}}, account, [](auto) {});
    client->accessToken([](auto) {});
    scheduler.runPosted();
    // The requests are told apart by index in this test: 0 is the first refresh, 1 the code
    // exchange of the new sign-in and 2 the refresh of the credentials it brought.
    ASSERT_EQ(http.requests.size(), 1u);

    // A new sign-in replaces the credentials while the first refresh runs.
    std::optional<OAuthClient::Result<StoredCredentials>> signedIn;
    const auto exchange = signInUntilExchange([&](auto result) { signedIn = result; });
    http.answer(exchange, 200, R"({"access_token":"new","refresh_token":"R2","expires_in":100})");
    scheduler.runPosted();
    ASSERT_TRUE(signedIn.has_value() && signedIn->has_value());

    // The new credentials expire; their refresh runs.
    now = start + 50;
    std::vector<OAuthClient::Result<QString>> tokens;
    // The new credentials run until start + 100, so 50 seconds are left at start + 50, which is
    // inside the 60 second margin. This call therefore starts a refresh of its own.
    client->accessToken([&](auto value) { tokens.push_back(value); });
    scheduler.runPosted();
    ASSERT_EQ(http.requests.size(), 3u);
    // "R2" shows that this refresh belongs to the new sign-in, not to the credentials it replaced.
    EXPECT_EQ(formFields(*http.requests.at(2)->request.body).value("refresh_token"), "R2");

    // The first refresh's reply arrives late: dropped, and the running refresh keeps its place.
    http.answer(0, 200, R"({"access_token":"stale"})");
    scheduler.runPosted();
    // Had the late reply cleared the record of the running refresh, this call would send a fourth
    // request and use "R2" a second time.
    client->accessToken([&](auto value) { tokens.push_back(value); });
    scheduler.runPosted();
    EXPECT_EQ(http.requests.size(), 3u) << "the second caller joins the running refresh";

    http.answer(2, 200, R"({"access_token":"fresh","expires_in":3600})");
    scheduler.runPosted();
    ASSERT_EQ(tokens.size(), 2u);
    for (const auto& token : tokens) {
        EXPECT_EQ(token, OAuthClient::Result<QString>("fresh"));
    }
    // The expiry counts from the moved clock, so it is start + 50 + 3600, and "R2" is kept because
    // the reply names no other refresh token.
    EXPECT_EQ(store.inner.credentials(account),
              (StoredCredentials{"fresh", "R2", now + 3600, std::nullopt}));
}

TEST_F(ScriptedClient, WithoutARefreshTokenAnExpiredTokenIsNotAuthenticated) {
    // Expired and with nothing to renew it. The client reports this without a request, and unlike
    // a refused refresh token it does not remove what is stored.
    const StoredCredentials expired{"A", {}, start - 1, {}};
    store.inner.save(expired, account, [](auto) {});
    std::optional<OAuthClient::Result<QString>> token;
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(isOAuthError(*token, OAuthError::notAuthenticated()));
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(store.inner.credentials(account), expired) << "the credentials stay";
}

TEST_F(ScriptedClient, InvalidatingWithoutCredentialsTouchesNothing) {
    bool done = false;
    client->invalidateAccessToken([&] { done = true; });
    scheduler.runPosted();
    EXPECT_TRUE(done);
    // An invalidation normally saves the changed expiry. With no credentials there is nothing to
    // change, so the store must not be written to.
    EXPECT_EQ(store.inner.saveCount(), 0);
}

TEST_F(ScriptedClient, StoreErrorsAtSignInAndSignOutReachTheCaller) {
    std::optional<OAuthClient::Result<StoredCredentials>> signedIn;
    const auto exchange = signInUntilExchange([&](auto result) { signedIn = result; });
    // Set only once the exchange is under way, so the first store operation to fail is the save of
    // the new credentials.
    store.inner.setFailure(TokenStoreError::corruptedItem());
    http.answer(exchange, 200, R"({"access_token":"new"})");
    scheduler.runPosted();
    ASSERT_TRUE(signedIn.has_value());
    // The store's own error reaches the caller wrapped in an OAuthFailure, not replaced by a
    // general sign-in error.
    EXPECT_EQ(*signedIn, OAuthClient::Result<StoredCredentials>(
                             std::unexpected(OAuthFailure(TokenStoreError::corruptedItem()))));
    std::optional<OAuthClient::Result<QString>> token;
    client->accessToken([&](auto value) { token = value; });
    scheduler.runPosted();
    EXPECT_EQ(token, OAuthClient::Result<QString>("new")) << "kept in memory";

    std::optional<OAuthClient::Result<void>> signedOut;
    // The failure is still set, so removing the stored item fails as well. The caller is told, but
    // the client must count as signed out all the same.
    client->signOut([&](auto result) { signedOut = result; });
    scheduler.runPosted();
    ASSERT_TRUE(signedOut.has_value());
    EXPECT_FALSE(signedOut->has_value());
    std::optional<bool> has;
    client->hasCredentials([&](bool value) { has = value; });
    scheduler.runPosted();
    EXPECT_EQ(has, false) << "memory is cleared regardless";
}

TEST_F(ScriptedClient, TheListenerIsStoppedAfterTheRedirect) {
    signInUntilExchange([](auto) {});
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_TRUE(listeners.front()->stopped);
    const QUrl url = opened.last();
    // The port is the one the listener reported and the path comes from the configuration. The
    // client has to wait for the listener to start before it can build this URL.
    EXPECT_EQ(queryValue(url, "redirect_uri"), "http://127.0.0.1:4242/callback");
    EXPECT_EQ(listeners.front()->expectedState, queryValue(url, "state"))
        << "the listener knows which redirect is the browser's";
}

TEST_F(ScriptedClient, SystemBrowserOpenerGoesThroughTheWorkspace) {
    InProcessWorkspace workspace;
    // openInSystemBrowser returns the function a client takes as its browser opener. Calling it
    // directly shows that the URL arrives unchanged, query included.
    OAuthClient::openInSystemBrowser(workspace)(QUrl("https://accounts.example.test/auth?x=1"));
    ASSERT_EQ(workspace.openedURLs().size(), 1);
    EXPECT_EQ(workspace.openedURLs().first(), QUrl("https://accounts.example.test/auth?x=1"));
}

} // namespace
