#include "PlatformTests/AudioDevices/PrivatePulseServer.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/VirtualDisplay.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

// Set in the child run of a test: it starts the peer, reports, and waits to be killed.
constexpr char childVariable[] = "ORVEL_PEER_LIFETIME_CHILD";
constexpr char readyLine[] = "orvel-peer-ready";
constexpr char unavailableLine[] = "orvel-peer-unavailable";

enum class Peer { bus, display, soundServer };

const char* name(Peer peer) {
    switch (peer) {
    case Peer::bus:
        return "PrivateBus";
    case Peer::display:
        return "VirtualDisplay";
    case Peer::soundServer:
        return "PrivatePulseServer";
    }
    return "";
}

// The child's side: report on stdout whether the peer is up, then wait for the parent's SIGKILL
// (the fixture is never destroyed: only the kernel can end the peer).
[[noreturn]] void report(bool running) {
    std::printf("%s\n", running ? readyLine : unavailableLine);
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}

[[noreturn]] void holdPeer(Peer peer) {
    switch (peer) {
    case Peer::bus: {
        PrivateBus bus;
        report(bus.isRunning() && bus.startServices({QStringLiteral("timedate1")}).isReady());
    }
    case Peer::display: {
        VirtualDisplay display;
        report(display.isRunning());
    }
    case Peer::soundServer: {
        PrivatePulseServer server;
        report(server.failure().isEmpty());
    }
    }
    report(false);
}

void PrintTo(Peer peer, std::ostream* stream) {
    *stream << name(peer);
}

class PeerLifetime : public ::testing::TestWithParam<Peer> {};

} // namespace

TEST_P(PeerLifetime, PeersEndWhenTheTestProcessIsKilled) {
    if (qEnvironmentVariableIsSet(childVariable)) {
        holdPeer(GetParam());
    }
    // This very test, run again as a child process that starts the peer.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(child);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    QByteArray answer;
    ASSERT_TRUE(waitUntil(
        [&] {
            while (answer.isEmpty() && child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line == readyLine || line == unavailableLine) {
                    answer = line;
                }
            }
            return !answer.isEmpty() || child.state() == QProcess::NotRunning;
        },
        // The child answers once its peer started or failed to: as long as a peer may take
        // to start, and the child's own start besides.
        VirtualDisplay::startBoundMilliseconds + 30000))
        << "the child did not answer";
    if (answer == unavailableLine && GetParam() == Peer::soundServer) {
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        GTEST_SKIP() << "no private PulseAudio server here";
    }
    ASSERT_EQ(answer.toStdString(), readyLine) << "the child could not start " << name(GetParam());
    const QList<qint64> peers = childProcesses(child.processId());
    ASSERT_FALSE(peers.isEmpty());

    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    const bool ended = waitUntil([&] {
        return std::all_of(peers.begin(), peers.end(),
                           [](qint64 id) { return processHasEnded(id); });
    });
    for (const qint64 id : peers) {
        if (!processHasEnded(id)) {
            ADD_FAILURE() << "process " << id << " outlived the test process that started it";
            ::kill(static_cast<pid_t>(id), SIGKILL);
        }
    }
    EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerLifetime,
                         ::testing::Values(Peer::bus, Peer::display, Peer::soundServer),
                         [](const auto& info) { return std::string(name(info.param)); });
