// The cloud sources' stand-ins for the network module (LazyHTTPClient, LazyRedirectListener):
// nothing is made before the first use, a module that cannot be opened fails as no network
// would, and a request or a redirect through the built module reaches its peer.

#include "CalendarProviders/LazyHTTPClient.h"
#include "CalendarProviders/LazyRedirectListener.h"
#include "OrvelBase/ManualScheduler.h"

#include "LoopbackPeers.h"
#include "TestSupport/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::LoopbackHTTPServer;
using testsupport::waitUntil;

namespace {

using Outcome = std::expected<RedirectListener::Parameters, OAuthError>;
using Started = std::expected<std::uint16_t, OAuthError>;

// The build tree's module folder, which holds the network module.
const QStringList builtModules{QStringLiteral(ORVEL_TEST_MODULE_FOLDER)};

// A folder with no module in it.
class MissingModule {
public:
    // The folder exists only as long as this object, so the object has to outlive every use of the
    // path.
    [[nodiscard]] QStringList folders() const { return {m_folder.path()}; }

private:
    QTemporaryDir m_folder;
};

// Records the requests; answers none.
class RecordingClient final : public HTTPClient {
public:
    class Transfer final : public HTTPTransfer {
    public:
        void cancel() override {}
    };
    // The completion is dropped unanswered; the tests look only at which URLs arrive and in what
    // order. The returned handle is real, so callers can hold or cancel it.
    std::unique_ptr<HTTPTransfer> send(const HTTPRequest& request, Completion) override {
        requests.append(request.url);
        return std::make_unique<Transfer>();
    }
    QList<QUrl> requests;
};

TEST(LazyHTTPClient, MakesTheClientAtTheFirstRequestAndOnlyThen) {
    ManualScheduler scheduler;
    int made = 0;
    RecordingClient* client = nullptr;
    LazyHTTPClient lazy(scheduler, [&]() -> std::expected<std::unique_ptr<HTTPClient>, QString> {
        ++made;
        auto recording = std::make_unique<RecordingClient>();
        // Taken before ownership passes to the lazy client. The pointer stays usable for the
        // checks below because lazy, which keeps the client, is still alive.
        client = recording.get();
        return recording;
    });
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy.isMade());

    const QUrl first(QStringLiteral("https://example.test/a"));
    const QUrl second(QStringLiteral("https://example.test/b"));
    auto one = lazy.send({HTTPRequest::Method::get, first, {}, {}}, [](auto) {});
    auto two = lazy.send({HTTPRequest::Method::get, second, {}, {}}, [](auto) {});
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(lazy.isMade());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->requests, (QList<QUrl>{first, second}));
}

// Runs each way of treating the handle against two requests in a row. A kept handle gets
// unavailable, while cancelling or destroying it suppresses the answer. The answer is posted,
// never given inside send(), so a caller always has its handle before its completion runs.
TEST(LazyHTTPClient, WithoutTheModuleEveryRequestIsUnavailableLaterUnlessCancelled) {
    enum class Handle { kept, cancelled, destroyed };
    for (const Handle handle : {Handle::kept, Handle::cancelled, Handle::destroyed}) {
        SCOPED_TRACE(static_cast<int>(handle));
        ManualScheduler scheduler;
        const MissingModule missing;
        const auto lazy = LazyHTTPClient::fromModule(scheduler, HTTPClientConfiguration::standard(),
                                                     missing.folders());
        // The second request finds the client missing without trying again.
        for (int request = 0; request < 2; ++request) {
            std::optional<HTTPClient::Result> result;
            auto transfer = lazy->send(
                {HTTPRequest::Method::get, QUrl(QStringLiteral("https://example.test/")), {}, {}},
                [&](HTTPClient::Result answer) { result = std::move(answer); });
            EXPECT_FALSE(result) << "answers later than the call";
            if (handle == Handle::cancelled) {
                transfer->cancel();
            } else if (handle == Handle::destroyed) {
                // Letting go of the handle has the same effect as cancel().
                transfer.reset();
            }
            // Runs what is already due without moving the clock, so the failure must be posted
            // with no delay.
            scheduler.advance(0);
            if (handle == Handle::kept) {
                EXPECT_EQ(result, HTTPClient::Result(
                                      std::unexpected(CalendarProviderError::unavailable())));
            } else {
                EXPECT_FALSE(result);
            }
        }
        // True although no client could be opened: it tells that the one attempt has been made,
        // not that it succeeded.
        EXPECT_TRUE(lazy->isMade());
    }
}

// Follows one request through the module and back. Method, target, body and the caller's header
// are checked at the server; the status, body and header of the reply are checked at the caller.
// The status 201 and the "X-Answer" header show that the values come from this reply and are not
// defaults.
TEST(LazyHTTPClient, ARequestThroughTheModuleReachesTheServerAndItsReplyComesBack) {
    ManualScheduler scheduler;
    LoopbackHTTPServer server;
    const auto lazy =
        LazyHTTPClient::fromModule(scheduler, HTTPClientConfiguration::standard(), builtModules);
    server.enqueue({201, "made", {{"X-Answer", "7"}}});

    std::optional<HTTPClient::Result> result;
    auto transfer = lazy->send(
        HTTPRequest::form(server.url(QStringLiteral("/token")), {{"code", "a b"}}, {{"X-Id", "9"}}),
        [&](HTTPClient::Result answer) { result = std::move(answer); });
    // The network needs the Qt event loop and posted answers need the manual scheduler, so each
    // poll serves both.
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return result.has_value();
    }));

    // The outer optional says that an answer came, the inner expected whether it is a reply; both
    // must hold before the dereferences below.
    ASSERT_TRUE(result->has_value()) << static_cast<int>(result->error().kind);
    EXPECT_EQ((*result)->statusCode, 201);
    EXPECT_EQ((*result)->body, "made");
    EXPECT_EQ((*result)->headers.value(QStringLiteral("X-Answer")), QStringLiteral("7"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/token");
    EXPECT_EQ(request.body, "code=a%20b");
    EXPECT_EQ(request.headers.value("x-id"), "9");
    EXPECT_EQ(request.headers.value("accept"), "application/json")
        << "the configuration goes into the module with the client";
}

// Records what reaches it; starts at once on port 4242.
class RecordingListener final : public RedirectListener {
public:
    // Keeps a reference to the caller's list, so the record can be read after the listener is
    // gone, but the list must outlive the listener.
    explicit RecordingListener(QStringList& calls)
        : m_calls(calls) {}
    void start(StartCompletion completion) override {
        m_calls.append(QStringLiteral("start"));
        // Completes inside the call, unlike a start that fails for lack of a module, which answers
        // later through the scheduler.
        completion(std::uint16_t{4242});
    }
    // Also completes inside the call, with the single parameter code=c, so a test can tell that
    // the callback was handed on.
    void waitForCallback(CallbackCompletion completion) override {
        m_calls.append(QStringLiteral("wait"));
        completion(Parameters{{QStringLiteral("code"), QStringLiteral("c")}});
    }
    void stop() override { m_calls.append(QStringLiteral("stop")); }
    void expectState(const QString& state) override {
        m_calls.append(QStringLiteral("state ") + state);
    }

private:
    QStringList& m_calls;
};

class LazyListener : public ::testing::Test {
protected:
    // Builds a factory that counts its calls and lets each listener write to the fixture's list.
    // It captures the fixture, which outlives the listeners local to a test body.
    LazyRedirectListener::Make recording() {
        return [this]() -> std::expected<std::unique_ptr<RedirectListener>, QString> {
            ++made;
            return std::make_unique<RecordingListener>(calls);
        };
    }
    // For listeners that answer through the scheduler: it checks that nothing came during the
    // call, then runs the posted work. The recording listener answers at once and would fail that
    // check, so the test that reaches it calls start() directly. An empty result means that no
    // answer came.
    std::optional<Started> start(RedirectListener& listener) {
        std::optional<Started> started;
        listener.start([&](Started result) { started = result; });
        EXPECT_FALSE(started) << "answers later than the call";
        scheduler.runPosted();
        return started;
    }

    ManualScheduler scheduler;
    int made = 0;
    QStringList calls;
};

// The state and the wait are given before a listener exists, so they have to be kept and handed
// over once start() makes it. The recorded order shows that both reach it before its own start, so
// it knows the expected state before a redirect can arrive.
TEST_F(LazyListener, IsMadeAtTheStartAndGetsWhatCameBefore) {
    LazyRedirectListener listener(scheduler, recording());
    std::optional<Outcome> outcome;
    listener.expectState(QStringLiteral("s"));
    listener.waitForCallback([&](Outcome result) { outcome = result; });
    EXPECT_EQ(made, 0);

    std::optional<Started> started;
    listener.start([&](Started result) { started = result; });
    EXPECT_EQ(made, 1);
    // No scheduler run is needed here, because the recording listener's immediate answers pass
    // straight through.
    EXPECT_EQ(started, Started(4242));
    EXPECT_EQ(outcome, Outcome(RedirectListener::Parameters{{"code", "c"}}));
    listener.stop();
    EXPECT_EQ(calls, (QStringList{"state s", "wait", "start", "stop"}));
}

// Stopping first is final. The pending wait ends as userCancelled, and a later start is refused as
// loopbackUnavailable without calling the factory, so no port is opened for a sign-in already
// given up.
TEST_F(LazyListener, AStopBeforeTheStartEndsTheWaitAndNeverMakesTheListener) {
    LazyRedirectListener listener(scheduler, recording());
    std::optional<Outcome> outcome;
    listener.waitForCallback([&](Outcome result) { outcome = result; });
    listener.stop();
    // Even the cancellation is posted, so the wait's completion does not run inside stop().
    EXPECT_FALSE(outcome) << "answers later than the call";
    scheduler.runPosted();
    EXPECT_EQ(outcome, Outcome(std::unexpected(OAuthError::userCancelled())));

    EXPECT_EQ(start(listener), Started(std::unexpected(OAuthError::loopbackUnavailable())));
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(calls.isEmpty());
}

// With no module to open, start and wait report the same error in either order, so a caller cannot
// be left waiting for a redirect that no listener could receive.
TEST_F(LazyListener, WithoutTheModuleTheStartAndTheWaitAreLoopbackUnavailable) {
    const MissingModule missing;
    const Outcome unavailable = std::unexpected(OAuthError::loopbackUnavailable());

    // A wait that came before the start ends with it.
    const auto waitedFirst =
        LazyRedirectListener::fromModule(QStringLiteral("/callback"), scheduler, missing.folders());
    std::optional<Outcome> early;
    waitedFirst->waitForCallback([&](Outcome result) { early = result; });
    // The helper's single scheduler run delivers both the start's answer and that of the earlier
    // wait.
    EXPECT_EQ(start(*waitedFirst), Started(std::unexpected(OAuthError::loopbackUnavailable())));
    EXPECT_EQ(early, unavailable);

    // One after the start gets the same ending, later than the call.
    const auto startedFirst =
        LazyRedirectListener::fromModule(QStringLiteral("/callback"), scheduler, missing.folders());
    // The failure is remembered after this call, which is how the wait below still gets an ending.
    EXPECT_EQ(start(*startedFirst), Started(std::unexpected(OAuthError::loopbackUnavailable())));
    std::optional<Outcome> late;
    startedFirst->waitForCallback([&](Outcome result) { late = result; });
    EXPECT_FALSE(late);
    scheduler.runPosted();
    EXPECT_EQ(late, unavailable);
}

TEST_F(LazyListener, ASignInThroughTheModuleReceivesItsRedirect) {
    const auto listener =
        LazyRedirectListener::fromModule(QStringLiteral("/callback"), scheduler, builtModules);
    // Given before the module's listener exists, so it has to be carried over for the redirect
    // below to match.
    listener->expectState(QStringLiteral("s"));
    const std::optional<Started> started = start(*listener);
    ASSERT_TRUE(started && started->has_value());

    // The redirect arrives before anyone waits for it, so the listener has to keep the outcome
    // until waitForCallback asks. The first dereference opens the optional, the second the
    // expected that holds the port.
    const auto reply = testsupport::exchangeRaw(
        **started, {"GET /callback?error=access_denied&state=s HTTP/1.1\r\nHost: x\r\n\r\n"});
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->startsWith("HTTP/1.1 200 OK")) << reply->left(40).constData();
    std::optional<Outcome> outcome;
    listener->waitForCallback([&](Outcome result) { outcome = result; });
    ASSERT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return outcome.has_value();
    }));
    // With the matching state "s", error=access_denied counts as the user declining and is
    // reported as userCancelled rather than as a set of parameters.
    EXPECT_EQ(outcome, Outcome(std::unexpected(OAuthError::userCancelled())))
        << "the state given before the start reached the listener";
}

} // namespace
