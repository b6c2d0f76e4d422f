// The one-shot redirect listener, driven by real connections on the loopback address.

#include "CalendarProviders/LoopbackRedirectListener.h"
#include "OrvelBase/ManualScheduler.h"

#include "LoopbackPeers.h"
#include "TestSupport/TestSupport.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <functional>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::exchangeRaw;
using testsupport::waitUntil;

namespace {

using Parameters = RedirectListener::Parameters;
using Outcome = std::expected<Parameters, OAuthError>;
using Started = std::expected<std::uint16_t, OAuthError>;

// Fixture whose listener is already started on a real port and expects the state "s" before a test
// body runs. Results come back through the manual scheduler, so nothing is delivered until a test
// runs the posted work.
class Listener : public ::testing::Test {
protected:
    // The state is set before the start, so no request can reach the port while there is nothing
    // to compare it with. The start's result is posted, hence runPosted before the first
    // assertion.
    void SetUp() override {
        std::optional<Started> started;
        listener.expectState("s");
        listener.start([&](auto result) { started = result; });
        scheduler.runPosted();
        ASSERT_TRUE(started.has_value());
        ASSERT_TRUE(started->has_value());
        // The outer dereference takes the value out of the optional (the callback ran), the inner
        // one takes the port out of the expected (the start succeeded).
        port = **started;
    }

    // Sends one request (in pieces) and returns the whole reply.
    QByteArray request(const QList<QByteArray>& pieces) {
        // A peer that closes without replying gives an empty array, which is a valid result here.
        // Only a failed connection or a peer that stays open gives no value and fails the test.
        auto reply = exchangeRaw(port, pieces);
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(QByteArray());
    }
    QByteArray get(const QByteArray& target) {
        return request({"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    }
    // Gives no value when the wait did not end within two seconds. Such a result is unequal to any
    // Outcome, so the caller's comparison fails without a separate check.
    std::optional<Outcome> wait() {
        std::optional<Outcome> outcome;
        listener.waitForCallback([&](Outcome result) { outcome = std::move(result); });
        // The request arrives through the Qt event loop but the result is posted to the manual
        // scheduler, so both have to be driven: waitUntil turns the loop and its condition runs
        // the posted work.
        waitUntil(
            [&] {
                scheduler.runPosted();
                return outcome.has_value();
            },
            2000);
        return outcome;
    }
    // Builds the whole reply byte for byte, so the tests also fix the order of the headers and the
    // absence of others. The length counts bytes, since the page is already encoded.
    static QByteArray expectedReply(const char* status, const QByteArray& page) {
        return QByteArray("HTTP/1.1 ") + status +
               "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
               QByteArray::number(page.size()) +
               "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + page;
    }

    // Declared before the listener, which takes a reference to it when constructed; members are
    // destroyed in reverse order, so the listener goes first.
    ManualScheduler scheduler;
    LoopbackRedirectListener listener{"/callback", scheduler};
    quint16 port = 0;
};

TEST_F(Listener, StartsOnLoopbackOnceAndGivesTheSamePortAgain) {
    EXPECT_NE(port, 0);
    EXPECT_TRUE(listener.isListening());
    // Stays empty until the callback runs, which lets the test tell "not answered yet" from an
    // answer with an error.
    std::optional<Started> again;
    listener.start([&](auto result) { again = result; });
    EXPECT_FALSE(again.has_value()) << "answers later, never from inside the call";
    scheduler.runPosted();
    EXPECT_EQ(again, Started(port));
}

TEST_F(Listener, TheRedirectGetsTheSuccessPageAndEndsTheWait) {
    // Nobody is waiting when this request arrives. The listener has to keep the result until
    // wait() asks for it below.
    EXPECT_EQ(get("/callback?code=c&state=s"),
              expectedReply("200 OK", LoopbackRedirectListener::successPage()));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
    // One accepted redirect is enough to stop the listening; no call to stop() is needed.
    EXPECT_FALSE(listener.isListening());
    // A refused connection brings the socket back to the unconnected state, so reaching that state
    // shows that the port is closed.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }))
        << "nobody accepts connections any more";
}

TEST_F(Listener, OtherPathsGetTheEmptyPageAndTheListenerKeepsRunning) {
    // Three near misses: another path, the right path with another method, and a line that is no
    // request line. All get the same reply, and none may end the wait.
    for (const QByteArray& line :
         {QByteArray("GET /favicon.ico HTTP/1.1"), QByteArray("POST /callback?code=x HTTP/1.1"),
          QByteArray("GARBAGE")}) {
        EXPECT_EQ(request({line + "\r\n\r\n"}),
                  expectedReply("404 Not Found", LoopbackRedirectListener::notFoundPage()));
    }
    EXPECT_TRUE(listener.isListening());
    get("/callback?code=c&state=s");
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
}

TEST_F(Listener, ProviderErrorsShowTheFailurePage) {
    struct Case {
        QByteArray target;
        QString detail;
        QByteArray shown;
        OAuthError error;
    };
    // A denied consent counts as the user cancelling, while any other error carries its
    // description. In the second case a%3Cb%3E%26c decodes to a<b>&c: the error keeps that text,
    // and the page must show it escaped as a&lt;b&gt;&amp;c.
    const Case cases[] = {
        {"/callback?error=access_denied&state=s", "access_denied", "<p>access_denied</p>",
         OAuthError::userCancelled()},
        {"/callback?state=s&error=invalid_scope&error_description=a%3Cb%3E%26c", "a<b>&c",
         "<p>a&lt;b&gt;&amp;c</p>", OAuthError::server("a<b>&c")},
    };
    for (const auto& [target, detail, shown, error] : cases) {
        // The first redirect ends a listener, so each case needs its own.
        LoopbackRedirectListener fresh("/callback", scheduler);
        std::optional<std::uint16_t> freshPort;
        fresh.start([&](auto result) { freshPort = result.value_or(0); });
        // Set after the start this time, which is early enough: the state is compared when a
        // request arrives.
        fresh.expectState("s");
        scheduler.runPosted();
        const auto reply =
            exchangeRaw(*freshPort, {"GET " + target + " HTTP/1.1\r\n\r\n"}).value_or("");
        EXPECT_EQ(reply, expectedReply("200 OK", LoopbackRedirectListener::failurePage(detail)));
        // The expected reply above is built by failurePage itself and would agree with a page that
        // forgot to escape. The literal text checks the escaping on its own.
        EXPECT_TRUE(reply.contains(shown)) << reply.toStdString();
        std::optional<Outcome> outcome;
        fresh.waitForCallback([&](Outcome result) { outcome = result; });
        scheduler.runPosted();
        EXPECT_EQ(outcome, Outcome(std::unexpected(error)));
    }
}

// Any local process can reach the port: a request ends the wait only with the sign-in's state.
TEST_F(Listener, ARequestWithoutTheSignInsStateIsNotTheRedirect) {
    // The states tried are a missing one, one differing only in case, one that merely begins with
    // the expected "s", and an empty one. Error redirects are held to the same rule, or a stray
    // request could cancel the sign-in.
    for (const QByteArray& target :
         {QByteArray("/callback"), QByteArray("/callback?code=evil"),
          QByteArray("/callback?code=evil&state=S"), QByteArray("/callback?state=s2&code=evil"),
          QByteArray("/callback?error=access_denied"),
          QByteArray("/callback?error=access_denied&state=S"),
          QByteArray("/callback?error=invalid_scope&error_description=x&state=")}) {
        EXPECT_EQ(get(target),
                  expectedReply("404 Not Found", LoopbackRedirectListener::notFoundPage()))
            << target.toStdString();
    }
    // Seven refused requests have left the listener running, and the real redirect is still
    // accepted after them.
    EXPECT_TRUE(listener.isListening());
    get("/callback?code=c&state=s");
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));

    // This listener is never told a state, so even "state=s", which the fixture's listener
    // accepts, has to be refused.
    LoopbackRedirectListener unaware("/callback", scheduler);
    std::optional<std::uint16_t> unawarePort;
    unaware.start([&](auto result) { unawarePort = result.value_or(0); });
    scheduler.runPosted();
    for (const QByteArray& target : {QByteArray("/callback?error=access_denied&state=s"),
                                     QByteArray("/callback?code=c&state=s")}) {
        EXPECT_TRUE(exchangeRaw(*unawarePort, {"GET " + target + " HTTP/1.1\r\n\r\n"})
                        .value_or("")
                        .startsWith("HTTP/1.1 404 Not Found\r\n"))
            << "with no state to compare, nothing is the redirect: " << target.toStdString();
    }
    EXPECT_TRUE(unaware.isListening());
}

// Adds client sockets that occupy every place the listener has. The tests tell them apart by
// index: a lower index in `idle` means an older connection.
class IdleConnections : public Listener {
protected:
    static bool connected(QTcpSocket& socket) {
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    // A close by the peer is noticed only when the event loop runs, so this waits for it, while
    // connected() looks at the state as it is.
    static bool closed(QTcpSocket& socket) {
        return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
    // Fills the listener with connections that never send a whole request line: those for which
    // `sendsPart` holds send part of one, the others nothing at all.
    void fill(const std::function<bool(int)>& sendsPart) {
        // Connections are opened strictly one at a time. The tests rely on index order being the
        // order in which the listener took them in.
        for (int index = 0; index < LoopbackRedirectListener::maximumConnections; ++index) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(waitUntil([&] { return connected(*socket); }));
            // The text has no line end, so the listener goes on waiting for the rest of the
            // request line.
            socket->write(sendsPart(index) ? "GET /call" : "");
            socket->flush();
            idle.push_back(std::move(socket));
            // A client can count as connected before the listener has accepted it. The number of
            // scheduled deadlines shows that it has: after the socket with index 2 there must be
            // 3.
            ASSERT_TRUE(waitUntil([&] {
                return scheduler.pendingCount() == static_cast<std::size_t>(index + 1);
            })) << "each connection has its read deadline";
        }
        // Lets the listener read what the last ones sent.
        waitUntil([] { return false; }, 100);
    }
    // Connects one more peer that sends nothing.
    std::unique_ptr<QTcpSocket> newcomer() {
        // Returns while the connection is still being made; callers wait for the state they need.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket;
    }

    // Owns the client ends. Destroying one would close its connection and free a place in the
    // listener.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
};

// A peer that connects and sends nothing (or never a full line) is closed after the read deadline.
TEST_F(IdleConnections, EndAtTheReadDeadline) {
    // Even indices send part of a line, odd ones stay silent. Both kinds must end at the same
    // deadline.
    fill([](int index) { return index % 2 == 0; });
    // The manual clock has not moved since the connections were accepted, so all their deadlines
    // fall at one moment. This stops one unit short of it, and the next advance reaches it
    // exactly.
    scheduler.advance(LoopbackRedirectListener::readDeadline - 1);
    for (const auto& socket : idle) {
        EXPECT_TRUE(connected(*socket)) << "not before the deadline";
    }
    scheduler.advance(1);
    for (const auto& socket : idle) {
        EXPECT_TRUE(closed(*socket));
    }
    // Timing out its connections must not stop the listener itself: the places are free again and
    // the redirect gets through.
    EXPECT_TRUE(listener.isListening());
    EXPECT_TRUE(get("/callback?code=c&state=s").startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
}

// Only so many connections are held at once. Peers that keep every place taken, renewing their
// connections before the read deadline, must not keep the browser out: a newcomer takes the place
// of the oldest connection that has sent nothing.
TEST_F(IdleConnections, ANewcomerTakesThePlaceOfTheOldestSilentOne) {
    // Silent connections have the odd indices, so the oldest silent one is 1, although 0 is the
    // oldest of all.
    fill([](int index) { return index % 2 == 0; });
    std::vector<std::unique_ptr<QTcpSocket>> newcomers;
    // Each newcomer pushes out one silent connection, in the order 1, 3, 5 and so on. Newcomers
    // are silent too but younger than the remaining ones, so they are not chosen while an older
    // silent one is left.
    for (int silent = 1; silent < LoopbackRedirectListener::maximumConnections; silent += 2) {
        SCOPED_TRACE(silent);
        newcomers.push_back(newcomer());
        ASSERT_TRUE(closed(*idle[silent]));
        EXPECT_TRUE(waitUntil([&] { return connected(*newcomers.back()); }));
        // Exactly one connection makes room for each newcomer; the younger silent ones must still
        // be there.
        for (int later = silent + 2; later < LoopbackRedirectListener::maximumConnections;
             later += 2) {
            EXPECT_TRUE(connected(*idle[later])) << later;
        }
    }
    // Having sent something protects a connection, even the oldest.
    for (int partial = 0; partial < LoopbackRedirectListener::maximumConnections; partial += 2) {
        EXPECT_TRUE(connected(*idle[partial])) << "sent part of a line: " << partial;
    }
    // The silent places are all held by newcomers now; the browser still gets in.
    EXPECT_TRUE(get("/callback?code=c&state=s").startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
    // The browser's connection needed a place as well, and by then the first newcomer was the
    // oldest silent connection.
    EXPECT_TRUE(closed(*newcomers.front())) << "the oldest newcomer made room";
}

// With no silent connection left, the oldest one that has sent part of a line makes room.
TEST_F(IdleConnections, WithoutASilentOneTheOldestPartialOneMakesRoom) {
    // Every connection has sent part of a line, so age alone decides and index 0 has to go.
    fill([](int) { return true; });
    auto first = newcomer();
    ASSERT_TRUE(closed(*idle[0]));
    EXPECT_TRUE(waitUntil([&] { return connected(*first); }));
    // The newcomer costs one connection only.
    for (std::size_t index = 1; index < idle.size(); ++index) {
        EXPECT_TRUE(connected(*idle[index])) << index;
    }
    EXPECT_TRUE(get("/callback?code=c&state=s").startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
    EXPECT_TRUE(closed(*first)) << "the browser took the newcomer's place, which sent nothing";
}

TEST_F(Listener, AssemblesARequestLineSentInPieces) {
    // The cuts fall inside the method, the path, a parameter name and between the carriage return
    // and the line feed, so even the line end has to be recognized across two reads.
    const QByteArray reply =
        request({"G", "ET /call", "back?co", "de=c&sta", "te=s HTTP/1.1\r", "\nHost: x\r\n\r\n"});
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
}

TEST_F(Listener, ReadsOnlyTheRequestLineSoAHugeHeaderDoesNotMatter) {
    // One mebibyte in a single header. The request line is complete before it, so the limit on
    // that line's length must not count these bytes.
    const QByteArray header = "X-Big: " + QByteArray(1024 * 1024, 'x') + "\r\n";
    const QByteArray reply =
        request({"GET /callback?code=c&state=s HTTP/1.1\r\n" + header + "\r\nbody"});
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
}

TEST_F(Listener, DropsAConnectionThatSendsTooMuchWithoutALineEnd) {
    const QByteArray target = "/callback?code=c&pad=";
    // No line end anywhere, so the listener has to give up at its size limit instead of buffering
    // on.
    const QByteArray huge = "GET " + target + QByteArray(1024 * 1024, 'x');
    // An empty reply still means that the peer closed the connection; one left open would fail
    // inside request().
    EXPECT_EQ(request({huge}), QByteArray()) << "closed without a reply";
    EXPECT_TRUE(listener.isListening());
    get("/callback?code=later&state=s");
    // The code differs from the dropped request's "c", so the outcome shows which request was
    // recorded.
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "later"}, {"state", "s"}}))
        << "the dropped connection recorded nothing";
}

TEST_F(Listener, ALineEndInTheReadThatCrossesTheLimitStillCounts) {
    // The first read fills the limit exactly; the line end arrives in the next one.
    const QByteArray prefix = "GET /callback?state=s&code=c&pad=";
    // The prefix is 33 bytes long, so the padding is the limit less 33 and the piece is exactly as
    // long as the limit.
    const QByteArray line =
        prefix + QByteArray(LoopbackRedirectListener::maximumRequestLineSize - prefix.size(), 'x');
    // With " HTTP/1.1" the full line ends up nine bytes over the limit and is still accepted,
    // because its end comes with the read that crosses it.
    const QByteArray reply = request({line, " HTTP/1.1\r\n\r\n"});
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    const auto outcome = wait();
    // Two layers again: the wait ended at all, and it ended with parameters rather than an error.
    ASSERT_TRUE(outcome.has_value() && outcome->has_value());
    // Only the code is compared, as the parameters also hold the long padding.
    EXPECT_EQ((*outcome)->value("code"), "c");
}

TEST_F(Listener, ARedirectBeforeTheWaitIsKeptForIt) {
    get("/callback?code=early&state=s");
    // Later matching requests still get their page but change nothing.
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "early"}, {"state", "s"}}));
}

// Covers both orders: a stop while a wait is pending, and a stop before anyone waits, which has to
// be remembered for the next wait.
TEST_F(Listener, StopEndsAPendingOrTheNextWaitAsCancelled) {
    std::optional<Outcome> pending;
    listener.waitForCallback([&](Outcome result) { pending = result; });
    // The cancellation is posted like any other result, so it is read only after runPosted.
    listener.stop();
    scheduler.runPosted();
    EXPECT_EQ(pending, Outcome(std::unexpected(OAuthError::userCancelled())));
    EXPECT_FALSE(listener.isListening());

    LoopbackRedirectListener other("/callback", scheduler);
    // The start's own result is not awaited; stop() comes before the scheduler has run anything.
    other.start([](auto) {});
    other.stop();
    std::optional<Outcome> next;
    other.waitForCallback([&](Outcome result) { next = result; });
    scheduler.runPosted();
    EXPECT_EQ(next, Outcome(std::unexpected(OAuthError::userCancelled())));
}

TEST_F(Listener, StopAfterTheResultChangesNothing) {
    get("/callback?code=c&state=s");
    // The redirect already decided the result, so a later stop must not replace it with a
    // cancellation.
    listener.stop();
    EXPECT_EQ(wait(), Outcome(Parameters{{"code", "c"}, {"state", "s"}}));
}

} // namespace
