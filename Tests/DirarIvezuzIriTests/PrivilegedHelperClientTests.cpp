/*
 * Runs the privileged helper's client against a real service on a Unix socket in a temporary
 * folder, with a substitute for the service manager. Registration asks for the unit's state on a
 * worker and brings the status back through a scheduler; once that status is ready, a removal
 * first asks the helper for a token and then sends the removal on the same connection. The
 * in-process helper counts what reaches it and can fall silent, hold a removal or hang up, so
 * tests can compare the client's answer with the requests sent and with the file on disk. The last
 * tests cover a client destroyed in mid-registration and delivery through a hand-driven scheduler.
 */
#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "DirarIvezuzIri/PrivilegedHelperService.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/HelperRegistration.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include "TestSupport/BoundedWaits.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orvel;
using ipc::HelperUnitState;
using ipc::RegistrationError;

namespace {

// The helper's service on a socket of the test's own, one thread per connection. It can be told
// to stop answering, or to hang up on every connection it holds (as a restarted helper does),
// to hold removals until released, or to hang up in place of a removal's reply.
class InProcessHelper {
public:
    // Accepting starts in the initializer list, so a client can connect as soon as the constructor
    // returns.
    explicit InProcessHelper(const QString& socketPath)
        : m_listener(ipc::listenAt(socketPath))
        , m_accepting([this] { acceptLoop(); }) {}

    // The order matters. Held removals are let go first, or their threads could not be joined. The
    // stop flag is set before the listener is shut down, so the accept loop sees it when its call
    // fails. Only after that loop has ended can no connection be added, and then hanging up
    // reaches all the open ones and ends their reads.
    ~InProcessHelper() {
        releaseRemovals();
        m_stopping = true;
        ::shutdown(m_listener.get(), SHUT_RDWR);
        m_accepting.join();
        hangUp();
        for (std::thread& thread : m_serving) {
            thread.join();
        }
    }

    // What happens to a removal once it is no longer held: a normal reply, or a hang-up with the
    // item already deleted or left untouched. Authorizations are answered in each mode.
    enum class RemovalReply { answer, hangUpAfterRemoving, hangUpWithoutRemoving };

    std::atomic<bool> silent = false;
    std::atomic<RemovalReply> removalReply = RemovalReply::answer;
    // The counters rise when something arrives, not when it is answered, so a test can wait for a
    // removal that is still being held. Requests read while silent are not counted.
    std::atomic<int> connections = 0;
    std::atomic<int> authorizations = 0;
    std::atomic<int> removals = 0;

    void holdRemovals() {
        const std::lock_guard guard(m_lock);
        m_holding = true;
    }
    void releaseRemovals() {
        {
            const std::lock_guard guard(m_lock);
            m_holding = false;
        }
        m_released.notify_all();
    }

    // Shuts the sockets down without closing them. Each serving thread then finds its read
    // failing, takes its entry out of the list and closes its own descriptor.
    void hangUp() {
        const std::lock_guard guard(m_lock);
        for (const int fd : m_open) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }

private:
    void acceptLoop() {
        while (!m_stopping) {
            ipc::Descriptor connection = ipc::acceptOn(m_listener);
            // A failed accept leads back to the stop flag, which is how shutting down the listener
            // ends the loop.
            if (!connection) {
                continue;
            }
            ++connections;
            const std::lock_guard guard(m_lock);
            m_open.push_back(connection.get());
            // The thread owns the descriptor through its callable, so it stays open until serving
            // has finished.
            m_serving.emplace_back(
                [this, connection = std::move(connection)] { serve(connection); });
        }
    }

    void serve(const ipc::Descriptor& connection) {
        for (;;) {
            const auto frame = ipc::readFrame(connection.get(), 65536);
            const auto request = frame ? HelperRequest::decoded(*frame) : std::nullopt;
            // End of stream, a failed read and a frame that does not decode are treated alike: the
            // connection is given up.
            if (!request) {
                break;
            }
            if (silent) {
                continue; // read, never answered
            }
            (request->kind == HelperRequest::Kind::authorize ? authorizations : removals)++;
            if (request->kind == HelperRequest::Kind::remove) {
                // The lock is held for the wait alone. It is released before the service does its
                // work, so other connections and hangUp are not kept waiting by a removal in
                // progress.
                std::unique_lock guard(m_lock);
                m_released.wait(guard, [this] { return !m_holding; });
            }
            if (request->kind == HelperRequest::Kind::remove &&
                removalReply != RemovalReply::answer) {
                if (removalReply == RemovalReply::hangUpAfterRemoving) {
                    (void)m_service.handle(*request, ::getuid());
                }
                ::shutdown(connection.get(), SHUT_RDWR);
                break;
            }
            if (!ipc::writeFrame(connection.get(),
                                 m_service.handle(*request, ::getuid()).encoded())) {
                break;
            }
        }
        // Taken off the list while the descriptor is still open. Otherwise its number could be
        // reused and hangUp would shut down some unrelated file.
        const std::lock_guard guard(m_lock);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), connection.get()), m_open.end());
    }

    PrivilegedHelperService m_service{
        [](std::uint32_t user) { return protectedRootsForUser(user); }};
    ipc::Descriptor m_listener;
    std::atomic<bool> m_stopping = false;
    // Guards m_holding and m_open. The list of threads is also joined without it, which works
    // because the accept thread, the one that adds to it, has been joined by then.
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_holding = false;
    std::vector<int> m_open;
    std::vector<std::thread> m_serving;
    // Declared last so that the listener, the lock and the lists exist before the thread that uses
    // them starts.
    std::thread m_accepting;
};

// Returns nothing because ASSERT_TRUE needs a void function. A failure ends this function and not
// the calling test.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class HelperClientFixture : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Resolves symbolic links in the temporary folder's path, so the items handed to the helper
    // have none above them.
    QString base = QDir(folder.path()).canonicalPath();
    QString socket = base + QStringLiteral("/helper.sock");
    std::shared_ptr<ipc::InProcessHelperRegistration> registration =
        std::make_shared<ipc::InProcessHelperRegistration>();
    // Short enough that the silent helper's case ends quickly, long enough that a helper thread
    // on a loaded machine answers a token request in time.
    static constexpr int tokenWaitMilliseconds = 2000;
    // The status arrives through the interface thread's event loop, as in the application.
    QtScheduler scheduler;
    // Declared after the scheduler, and so destroyed before it.
    std::unique_ptr<PrivilegedHelperClient> client = std::make_unique<PrivilegedHelperClient>(
        scheduler, registration, PrivilegedHelperClient::Options{socket, tokenWaitMilliseconds});

    // Registers and returns the status that results. The outcome of the wait is ignored on
    // purpose: a registration that leaves the status as it was never signals, and the wait simply
    // runs to its limit.
    PrivilegedHelperStatus registerAndWait() {
        int changes = 0;
        const auto connection = QObject::connect(
            client.get(), &PrivilegedHelperClient::statusChanged, [&] { ++changes; });
        const PrivilegedHelperStatus before = client->status();
        client->registerHelper();
        // A registration that changes nothing sends no signal: wait for its worker instead.
        testsupport::waitUntil([&] { return changes > 0; }, 1000);
        QObject::disconnect(connection);
        return client->status() == before && changes == 0 ? before : client->status();
    }

    QString file(const char* name) {
        const QString path = base + QLatin1Char('/') + QLatin1String(name);
        touch(path);
        return path;
    }
};

} // namespace

TEST_F(HelperClientFixture, RegistrationSetsTheStatusFromTheUnitsState) {
    const RegistrationError denied{RegistrationError::Kind::denied, QStringLiteral("dismissed")};
    const RegistrationError broken{RegistrationError::Kind::failed, QStringLiteral("no systemd")};
    // Only a disabled unit is enabled, which the expected call counts of 0 and 1 show. Enabling
    // without an error is not enough for ready: if the unit is still disabled afterwards, the
    // status is awaitingApproval. No helper listens on the socket in this test, so ready comes
    // from the unit's state and not from a connection.
    const struct {
        const char* name;
        HelperUnitState state;
        std::optional<RegistrationError> enableError;
        // Left at its default in the rows where enabling is not reached or returns an error.
        HelperUnitState afterEnabling;
        PrivilegedHelperStatus expected;
        int enableCalls;
    } cases[] = {
        {"enabled", HelperUnitState::enabled, {}, {}, PrivilegedHelperStatus::ready(), 0},
        {"missing",
         HelperUnitState::missing,
         {},
         {},
         PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::notInstalled()),
         0},
        {"disabled, enabled",
         HelperUnitState::disabled,
         {},
         HelperUnitState::enabled,
         PrivilegedHelperStatus::ready(),
         1},
        {"disabled, still not enabled",
         HelperUnitState::disabled,
         {},
         HelperUnitState::disabled,
         PrivilegedHelperStatus::awaitingApproval(),
         1},
        {"denied",
         HelperUnitState::disabled,
         denied,
         {},
         PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::deniedByUser()),
         1},
        {"failed",
         HelperUnitState::disabled,
         broken,
         {},
         PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::registration("no systemd")),
         1},
    };
    for (const auto& testCase : cases) {
        // A new registration and client for each row, so that the call count starts at zero and
        // the status does not carry over from the row before.
        registration = std::make_shared<ipc::InProcessHelperRegistration>();
        registration->setState(testCase.state);
        registration->setEnableError(testCase.enableError);
        registration->setStateAfterEnabling(testCase.afterEnabling);
        client = std::make_unique<PrivilegedHelperClient>(
            scheduler, registration,
            PrivilegedHelperClient::Options{socket, tokenWaitMilliseconds});
        EXPECT_EQ(registerAndWait(), testCase.expected) << testCase.name;
        EXPECT_EQ(registration->enableCalls(), testCase.enableCalls) << testCase.name;
    }
}

TEST_F(HelperClientFixture, AnUnchangedStatusIsNotAnnouncedAgain) {
    registration->setState(HelperUnitState::enabled);
    int changes = 0;
    QObject::connect(client.get(), &PrivilegedHelperClient::statusChanged, [&] { ++changes; });
    client->registerHelper();
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 1; }));
    // Counted again after the client is gone, so that a second signal sent during its destruction
    // would show.
    client.reset(); // waits for nothing further
    EXPECT_EQ(changes, 1);
}

TEST_F(HelperClientFixture, NothingIsSentUntilTheHelperIsReady) {
    InProcessHelper helper(socket);
    const QString item = file("item");
    // Two ways of not being ready are tried: before any registration, and after one that found the
    // unit missing. Neither may open even a connection.
    EXPECT_FALSE(client->remove(QUrl::fromLocalFile(item)).removed);
    registration->setState(HelperUnitState::missing);
    registerAndWait();
    EXPECT_FALSE(client->remove(QUrl::fromLocalFile(item)).removed);
    EXPECT_EQ(helper.connections, 0);
    EXPECT_TRUE(QFileInfo::exists(item));
}

TEST_F(HelperClientFixture, ARemovalAsksForATokenThenRemovesWithIt) {
    InProcessHelper helper(socket);
    registration->setState(HelperUnitState::enabled);
    ASSERT_EQ(registerAndWait(), PrivilegedHelperStatus::ready());
    const QString item = file("item");
    const QString other = file("other");
    const PrivilegedRemover remover = client->remover();
    EXPECT_TRUE(remover(QUrl::fromLocalFile(item)).removed);
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_TRUE(client->remove(QUrl::fromLocalFile(other)).removed);
    // A protected path gets no token, and so no removal request; the helper's reason comes back.
    EXPECT_EQ(client->remove(QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))),
              (PrivilegedRemoval{false, PrivilegedRefusal::protectedPlace}));
    // Three tokens were asked for, one each for the two items and the protected path, but only the
    // two items went on to a removal. All five requests shared one connection, so it is kept open
    // between removals.
    EXPECT_EQ(helper.authorizations, 3);
    EXPECT_EQ(helper.removals, 2);
    EXPECT_EQ(helper.connections, 1);
}

TEST_F(HelperClientFixture, ASilentHelperFailsTheRemovalAndTheNextOneReconnects) {
    InProcessHelper helper(socket);
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    const QString item = file("item");
    // The request is read but gets no reply, so the removal fails when the token wait of 2000 ms
    // runs out.
    helper.silent = true;
    EXPECT_FALSE(client->remove(QUrl::fromLocalFile(item)).removed);
    EXPECT_TRUE(QFileInfo::exists(item));
    helper.silent = false;
    EXPECT_TRUE(client->remove(QUrl::fromLocalFile(item)).removed);
    // The connection that timed out is not used again: the second removal opens a new one, which
    // makes two.
    EXPECT_EQ(helper.connections, 2);
}

TEST_F(HelperClientFixture, AHelperThatHungUpIsReachedAgain) {
    auto helper = std::make_unique<InProcessHelper>(socket);
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    EXPECT_TRUE(client->remove(QUrl::fromLocalFile(file("first"))).removed);
    // The client still holds the connection from the first removal. It has to notice that this one
    // is dead and connect again within the same call, since the second removal is expected to
    // succeed.
    helper->hangUp();
    EXPECT_TRUE(client->remove(QUrl::fromLocalFile(file("second"))).removed);
    EXPECT_EQ(helper->connections, 2);
    // No helper at all: false, not a wait.
    helper.reset();
    // With the socket file gone as well, there is nothing left to connect to.
    QFile::remove(socket);
    EXPECT_FALSE(client->remove(QUrl::fromLocalFile(file("third"))).removed);
}

TEST_F(HelperClientFixture, TheRemoverOutlivesTheClientHarmlessly) {
    InProcessHelper helper(socket);
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    // The remover is a separate function object that may be kept longer than the client. Called
    // afterwards it reports failure and leaves the item alone.
    const PrivilegedRemover remover = client->remover();
    client.reset();
    const QString item = file("item");
    EXPECT_FALSE(remover(QUrl::fromLocalFile(item)).removed);
    EXPECT_TRUE(QFileInfo::exists(item));
}

TEST_F(HelperClientFixture, ARemovalIsAwaitedPastTheTokenDeadline) {
    InProcessHelper helper(socket);
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    const QString item = file("item");
    helper.holdRemovals();
    // The removal blocks its caller, so it runs on another thread while this one controls the
    // helper.
    auto removal =
        std::async(std::launch::async, [&] { return client->remove(QUrl::fromLocalFile(item)); });
    // The count reaches 1 only after a token was granted and the removal request arrived, so what
    // follows tests the wait for the removal and not the wait for the token.
    ASSERT_TRUE(testsupport::waitUntil([&] { return helper.removals == 1; }));
    // The helper works on it for several times the token deadline (300 ms here).
    EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(1200)), std::future_status::timeout);
    helper.releaseRemovals();
    EXPECT_TRUE(removal.get().removed);
    EXPECT_FALSE(QFileInfo::exists(item));
}

TEST_F(HelperClientFixture, AConnectionLostDuringARemovalIsJudgedByTheItem) {
    using Reply = InProcessHelper::RemovalReply;
    // With the reply lost, the client cannot know from the connection whether the removal
    // happened. It looks at the item instead: gone counts as removed, still there as failed.
    const struct {
        const char* name;
        Reply reply;
        bool expected;
    } cases[] = {
        {"removed, then hung up", Reply::hangUpAfterRemoving, true},
        {"hung up without removing", Reply::hangUpWithoutRemoving, false},
    };
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    for (const auto& testCase : cases) {
        // Each case gets its own helper on the same socket path while the client stays the same,
        // so the second case also needs the client to reconnect.
        InProcessHelper helper(socket);
        helper.removalReply = testCase.reply;
        const QString item = file(testCase.name);
        EXPECT_EQ(client->remove(QUrl::fromLocalFile(item)).removed, testCase.expected)
            << testCase.name;
        EXPECT_EQ(QFileInfo::exists(item), !testCase.expected) << testCase.name;
    }
}

TEST_F(HelperClientFixture, AbandoningStopsTheWaitAndSendsNoFurtherRemoval) {
    InProcessHelper helper(socket);
    registration->setState(HelperUnitState::enabled);
    registerAndWait();
    const QString item = file("item");
    helper.holdRemovals();
    auto removal =
        std::async(std::launch::async, [&] { return client->remove(QUrl::fromLocalFile(item)); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return helper.removals == 1; }));
    // The helper is still holding the removal and cannot reply, so the call below can return only
    // because the wait was abandoned.
    client->abandonRemovals();
    EXPECT_FALSE(removal.get().removed) << "still there when the waiting stopped";
    helper.releaseRemovals();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(item); }))
        << "the helper carries on";
    const QString next = file("next");
    EXPECT_FALSE(client->remove(QUrl::fromLocalFile(next)).removed);
    EXPECT_TRUE(QFileInfo::exists(next));
    // Still the one from the first item: after abandoning, the next removal does not even ask for
    // a token.
    EXPECT_EQ(helper.authorizations, 1);
}

namespace {

// A service manager whose state question waits at a gate, as systemd does while it is busy.
class GatedRegistration final : public ipc::HelperRegistration {
public:
    // Lets a test know when the worker is inside the state question and keep it there until the
    // gate is opened. The wait is bounded, so a failing test does not hang.
    testsupport::BoundedGate gate;
    std::expected<HelperUnitState, RegistrationError> state() override {
        gate.pass();
        return HelperUnitState::enabled;
    }
    std::expected<void, RegistrationError> enableAndStart() override { return {}; }
};

} // namespace

TEST(PrivilegedHelperClientLifetime,
     AClientDestroyedDuringItsRegistrationNeitherWaitsNorHearsOfIt) {
    // The test keeps its own share of the registration, so the gate is still there after the
    // client has been destroyed.
    auto registration = std::make_shared<GatedRegistration>();
    ManualScheduler scheduler;
    PrivilegedHelperClient::Options options;
    options.socketPath = QStringLiteral("/nonexistent/helper.sock");
    auto client = std::make_unique<PrivilegedHelperClient>(scheduler, registration, options);
    int changes = 0;
    QObject::connect(client.get(), &PrivilegedHelperClient::statusChanged, [&] { ++changes; });
    client->registerHelper();
    // Makes sure that the worker is inside the state question before the client goes. Without this
    // the client might be destroyed before the registration had begun.
    ASSERT_TRUE(registration->gate.waitArrived());
    client.reset();
    // Nobody has opened the gate yet. Had the destructor waited for the worker, it could have gone
    // on only after the gate's time ran out, and that is what this detects.
    EXPECT_FALSE(registration->gate.timedOut()) << "the client's destruction waited";
    registration->gate.open();
    ASSERT_TRUE(registration->gate.waitPassed());
    // Runs whatever the worker may have posted for the destroyed client. It must neither touch the
    // client nor raise the signal.
    scheduler.runPosted();
    EXPECT_EQ(changes, 0);
}

TEST(PrivilegedHelperClientLifetime, TheStatusArrivesThroughTheGivenScheduler) {
    auto registration = std::make_shared<ipc::InProcessHelperRegistration>();
    registration->setState(HelperUnitState::enabled);
    ManualScheduler scheduler;
    PrivilegedHelperClient::Options options;
    options.socketPath = QStringLiteral("/nonexistent/helper.sock");
    PrivilegedHelperClient client(scheduler, registration, options);
    client.registerHelper();
    // The worker posts its result at an unknown moment, so each check first runs what has been
    // posted. Without runPosted the status would never become ready, however long the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return client.status() == PrivilegedHelperStatus::ready();
    }));
}
