#include "PlatformTests/AudioDevices/PrivatePulseServer.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TemporaryFolderCheck.h"
#include "TestSupport/VirtualDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

// Set in the child run of a test: it starts the peer, reports, and waits to be killed.
constexpr char childVariable[] = "ORVEL_PEER_LIFETIME_CHILD";
constexpr char readyLine[] = "orvel-peer-ready";
constexpr char unavailableLine[] = "orvel-peer-unavailable";
// Set in the child run of the test of a killed test process's folders.
constexpr char folderChildVariable[] = "ORVEL_FOLDER_LIFETIME_CHILD";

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

// Starts `peer` in this process, calls `whileUp` with whether it is up, and ends it.
void withPeer(Peer peer, const std::function<void(bool running)>& whileUp) {
    switch (peer) {
    case Peer::bus: {
        PrivateBus bus;
        whileUp(bus.isRunning() && bus.startServices({QStringLiteral("timedate1")}).isReady());
        return;
    }
    case Peer::display: {
        VirtualDisplay display;
        whileUp(display.isRunning());
        return;
    }
    case Peer::soundServer: {
        PrivatePulseServer server;
        whileUp(server.failure().isEmpty());
        return;
    }
    }
    whileUp(false);
}

// Starts the running test again in `child`, with `variables` set.
void startThisTestAgain(QProcess& child, const QList<std::pair<QString, QString>>& variables) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(child);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
}

// The line a child run of a test reports with: readyLine or unavailableLine; empty when the
// child ends or `boundMilliseconds` pass first.
QByteArray answerOf(QProcess& child, int boundMilliseconds) {
    QByteArray answer;
    waitUntil(
        [&] {
            while (answer.isEmpty() && child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line == readyLine || line == unavailableLine) {
                    answer = line;
                }
            }
            return !answer.isEmpty() || child.state() == QProcess::NotRunning;
        },
        boundMilliseconds);
    return answer;
}

void PrintTo(Peer peer, std::ostream* stream) {
    *stream << name(peer);
}

class PeerLifetime : public ::testing::TestWithParam<Peer> {};

} // namespace

TEST_P(PeerLifetime, PeersEndWhenTheTestProcessIsKilled) {
    if (qEnvironmentVariableIsSet(childVariable)) {
        withPeer(GetParam(), report);
        report(false);
    }
    TemporaryFolderCheck temporary;
    ASSERT_TRUE(temporary.isValid());
    // This very test, run again as a child process that starts the peer.
    QProcess child;
    startThisTestAgain(child, {{QString::fromLatin1(childVariable), QStringLiteral("1")}});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    // The child answers once its peer started or failed to: as long as a peer may take to
    // start, and the child's own start besides.
    const QByteArray answer = answerOf(child, VirtualDisplay::startBoundMilliseconds + 30000);
    ASSERT_FALSE(answer.isEmpty()) << "the child did not answer";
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
    // Nor do the folders of the killed process and its peer stay.
    EXPECT_TRUE(waitUntil([&] { return temporary.leftovers().isEmpty(); }))
        << temporary.leftovers().join(u' ').toStdString();
}

// A peer that ends with its fixture takes its folders (configuration, sockets, logs, a home of
// its own) with it: nothing it made stays in the temporary folder.
TEST_P(PeerLifetime, PeersLeaveNothingInTheTemporaryFolderWhenTheyEnd) {
    TemporaryFolderCheck temporary;
    ASSERT_TRUE(temporary.isValid());
    bool running = false;
    withPeer(GetParam(), [&](bool up) { running = up; });
    if (!running && GetParam() == Peer::soundServer) {
        GTEST_SKIP() << "no private PulseAudio server here";
    }
    ASSERT_TRUE(running) << "could not start " << name(GetParam());
    EXPECT_EQ(temporary.leftovers().join(u' ').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerLifetime,
                         ::testing::Values(Peer::bus, Peer::display, Peer::soundServer),
                         [](const auto& info) { return std::string(name(info.param)); });

// A test process ended before its destructors run (killed at its time limit, crashed, aborted)
// cannot remove its temporary folders and files: they go once it has ended all the same.
TEST(TestProcessEnd, AKilledTestProcessLeavesNothingInTheTemporaryFolder) {
    if (qEnvironmentVariableIsSet(folderChildVariable)) {
        QTemporaryDir folder;
        QFile kept(folder.filePath(QStringLiteral("kept")));
        report(folder.isValid() && kept.open(QIODevice::WriteOnly));
    }
    TemporaryFolderCheck temporary;
    ASSERT_TRUE(temporary.isValid());
    QProcess child;
    startThisTestAgain(child, {{QString::fromLatin1(folderChildVariable), QStringLiteral("1")}});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    ASSERT_EQ(answerOf(child, 60000).toStdString(), readyLine)
        << "the child made no temporary folder";
    ASSERT_EQ(temporary.leftovers().size(), 1) << temporary.leftovers().join(u' ').toStdString();

    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_TRUE(waitUntil([&] { return temporary.leftovers().isEmpty(); }))
        << temporary.leftovers().join(u' ').toStdString();
}
