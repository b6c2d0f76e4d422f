#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/AudioDevices/PulseSession.h"

#include "TestSupport/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace orvel;

namespace {

// Points libpulse at a socket path in a temporary folder, so no real sound server is reached.
class PulseWithoutServer : public ::testing::Test {
protected:
    // The order of these members matters: the socket path is built from the folder and the
    // environment value from the path. Destruction runs in reverse, so the folder is removed last.
    QTemporaryDir folder;
    QString socketPath = folder.path() + QStringLiteral("/native");
    testsupport::EnvironmentGuard server{"PULSE_SERVER",
                                         QByteArray("unix:") + QFile::encodeName(socketPath)};
    testsupport::TemporaryHome home; // keeps libpulse away from the user's cookie and config
};

// A socket that accepts connections into its backlog but never speaks: a hung sound server.
class SilentSocket final {
public:
    // A constructor can't return a failure, so the result is kept for isListening(), which a test
    // asserts before relying on the socket.
    explicit SilentSocket(const QString& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        // The address was zeroed, so copying one byte less than the array holds keeps the
        // terminating zero.
        std::strncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path) - 1);
        ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
        // Once listen() succeeds the kernel completes connections by itself, so a client connects
        // without accept() being called and then waits for an answer.
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::listen(m_fd, 8) == 0;
    }
    ~SilentSocket() { ::close(m_fd); }
    [[nodiscard]] bool isListening() const { return m_listening; }
    // Takes the connections waiting in the backlog and says how many there were.
    int takeWaitingConnections() {
        // The listening socket is non-blocking, so accept4 fails once the backlog is empty and
        // ends the loop instead of hanging the test. Taking connections also removes them, so the
        // next call counts only newer ones.
        int count = 0;
        for (;;) {
            const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
            if (connection < 0) {
                return count;
            }
            ::close(connection);
            ++count;
        }
    }

private:
    int m_fd = -1;
    bool m_listening = false;
};

} // namespace

// Nothing listens at the socket path here. Reads answer nullopt and writes false; for
// captureStreams() that differs from an empty list, which would mean that nobody records.
TEST_F(PulseWithoutServer, EveryOperationReportsUnavailable) {
    PulseAudioDevices devices;
    EXPECT_EQ(devices.defaultDevice(AudioScope::output), std::nullopt);
    EXPECT_EQ(devices.defaultDevice(AudioScope::input), std::nullopt);
    EXPECT_FALSE(devices.setDefaultDeviceMuted(AudioScope::input, true));
    EXPECT_FALSE(devices.setDefaultDeviceVolume(AudioScope::output, 0.5));
    EXPECT_EQ(devices.captureStreams(), std::nullopt);
}

// The connection itself succeeds here, so only the 30 ms budget can end each call.
TEST_F(PulseWithoutServer, AServerThatNeverAnswersIsGivenUpOnAtTheDeadline) {
    SilentSocket silent(socketPath);
    ASSERT_TRUE(silent.isListening());
    PulseAudioDevices devices(std::chrono::milliseconds(30));
    EXPECT_EQ(devices.defaultDevice(AudioScope::output), std::nullopt);
    EXPECT_FALSE(devices.setDefaultDeviceMuted(AudioScope::input, false));
    EXPECT_EQ(devices.captureStreams(), std::nullopt);
}

TEST_F(PulseWithoutServer, RecordingStreamsAreNotAskedForAgainRightAfterAFailedAttempt) {
    SilentSocket silent(socketPath);
    ASSERT_TRUE(silent.isListening());
    PulseAudioDevices devices(std::chrono::milliseconds(30));
    EXPECT_EQ(devices.captureStreams(), std::nullopt);
    EXPECT_EQ(silent.takeWaitingConnections(), 1);
    // The answer is the same as before, but the backlog stays empty: the call gave up without
    // trying to connect.
    EXPECT_EQ(devices.captureStreams(), std::nullopt);
    EXPECT_EQ(silent.takeWaitingConnections(), 0) << "the pause after a failure has not passed";
    // Device calls are not held back by the listing's pause.
    EXPECT_EQ(devices.defaultDevice(AudioScope::output), std::nullopt);
    EXPECT_EQ(silent.takeWaitingConnections(), 1);
}

TEST(PulseReconnectPause, DoublesAfterEachFailureUpToAMinuteAndResetsOnSuccess) {
    using namespace std::chrono_literals;
    using Clock = pulse::ReconnectPause::Clock;
    const Clock::time_point start{};
    pulse::ReconnectPause pause;
    EXPECT_TRUE(pause.mayAttempt(start)) << "the first attempt is never held back";

    // Both offsets count from `start`. Each failure falls exactly where the previous pause ends,
    // so the pauses are 5, 10, 20, 40, 60 and 60 seconds; the fifth would be 80 without the
    // one-minute limit.
    struct Step {
        Clock::duration failedAt;
        Clock::duration nextAttempt;
    };
    // Each failure at `failedAt` holds attempts back until `nextAttempt`.
    const Step steps[] = {{0s, 5s}, {5s, 15s}, {15s, 35s}, {35s, 75s}, {75s, 135s}, {135s, 195s}};
    for (const Step& step : steps) {
        pause.attemptFailed(start + step.failedAt);
        // The end of the pause is inclusive: an attempt is refused one millisecond before it and
        // allowed exactly at it.
        EXPECT_FALSE(pause.mayAttempt(start + step.nextAttempt - 1ms)) << "after " << step.failedAt;
        EXPECT_TRUE(pause.mayAttempt(start + step.nextAttempt)) << "after " << step.failedAt;
    }

    pause.attemptSucceeded();
    EXPECT_TRUE(pause.mayAttempt(start + 195s));
    // After the 60-second pauses, this failure at 200 s holds attempts back only until 205 s, so
    // the success has cleared the doubling.
    pause.attemptFailed(start + 200s);
    EXPECT_FALSE(pause.mayAttempt(start + 204s));
    EXPECT_TRUE(pause.mayAttempt(start + 205s)) << "a success starts the pauses over";
}

TEST_F(PulseWithoutServer, ChangeListenerRetriesWithGrowingPauses) {
    ManualScheduler scheduler;
    PulseAudioDevices devices(PulseAudioDevices::defaultBudget);
    int changes = 0;
    auto listener = devices.listenForChanges(scheduler, [&] { ++changes; });

    // libpulse reports the failed connection from its own thread; the retry is planned on ours.
    const auto retryPlannedAt = [&](TimeInterval deadline) {
        // Polls, because the failure arrives at an unknown real time. Each round runs the posted
        // work, which lets the retry be planned, and then wants exactly one pending task with
        // exactly this deadline. Deadlines are absolute scheduler times: pauses of 2, 4 and 8
        // seconds give 2, 6 and 14.
        return testsupport::waitUntil([&] {
            scheduler.runPosted();
            const auto pending = scheduler.pendingTasks();
            return pending.size() == 1 && pending.front().deadline == deadline;
        });
    };
    ASSERT_TRUE(retryPlannedAt(2));
    scheduler.advance(2);
    ASSERT_TRUE(retryPlannedAt(2 + 4));
    scheduler.advance(4);
    ASSERT_TRUE(retryPlannedAt(2 + 4 + 8));
    // Failed connection attempts are not reported as device changes.
    EXPECT_EQ(changes, 0);

    listener.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "destroying the listener cancels its retry";
}

TEST(InProcessAudioDevices, ListenersHearChangesUntilTheyAreDestroyed) {
    InProcessAudioDevices devices;
    ManualScheduler scheduler;
    int changes = 0;
    auto listener = devices.listenForChanges(scheduler, [&] { ++changes; });
    // Setting the device is the first change and the volume call below the second. Both are heard
    // without the scheduler being run.
    devices.setDevice(AudioScope::output,
                      AudioDeviceState{QStringLiteral("s"), {}, false, {0.5}, false});
    EXPECT_TRUE(devices.setDefaultDeviceVolume(AudioScope::output, 0.2));
    EXPECT_EQ(changes, 2);
    listener.reset();
    // The call still succeeds, but the count stays at 2 because the listener is gone.
    EXPECT_TRUE(devices.setDefaultDeviceMuted(AudioScope::output, true));
    EXPECT_EQ(changes, 2);
}
