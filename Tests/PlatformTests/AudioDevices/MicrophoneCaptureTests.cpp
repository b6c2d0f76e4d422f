/*
 * Exercises microphone recording through two implementations of one interface:
 * PulseMicrophoneCapture against a private PulseAudio server, and the in-process fake that the
 * test drives by hand. What a recording reports lands in a Heard, which the tests read with
 * waitUntil where the report comes from another thread, while a separate PulseAudioDevices asks
 * the server what is open. Dropping the object that record() returns ends the recording. Only then
 * do the tests set the destroyed flag, so that a callback still arriving is counted as late.
 */
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/AudioDevices/PulseMicrophoneCapture.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// What a recording's callbacks reported, from the recording's thread. A callback that runs after
// the test marked the recording as destroyed is counted, since none may.
struct Heard {
    std::mutex mutex;
    // The outer optional is empty until a start is reported; the inner one is empty for a good
    // start and holds the reason for a failed one.
    std::optional<std::optional<QString>> started;
    std::optional<QString> interrupted;
    std::atomic<std::size_t> frames = 0;
    std::atomic<int> startedCalls = 0;
    std::atomic<bool> destroyed = false;
    std::atomic<int> lateCalls = 0;

    // The lambdas capture this, so a Heard has to outlive the recording it serves and is declared
    // before it in each test.
    MicrophoneCapture::Callbacks callbacks() {
        MicrophoneCapture::Callbacks callbacks;
        callbacks.started = [this](const std::optional<QString>& failure) {
            noteLate();
            ++startedCalls;
            const std::lock_guard lock(mutex);
            started = failure;
        };
        callbacks.samples = [this](const float*, std::size_t frameCount) {
            noteLate();
            frames += frameCount;
        };
        callbacks.interrupted = [this](const QString& failure) {
            noteLate();
            const std::lock_guard lock(mutex);
            interrupted = failure;
        };
        return callbacks;
    }
    void noteLate() {
        if (destroyed) {
            ++lateCalls;
        }
    }
    // Returns a copy made under the lock, so the test can look at it while the recording's thread
    // goes on writing.
    std::optional<std::optional<QString>> startOutcome() {
        const std::lock_guard lock(mutex);
        return started;
    }
    std::optional<QString> interruption() {
        const std::lock_guard lock(mutex);
        return interrupted;
    }
};

// Our own recording streams on the server.
int ourStreams(PulseAudioDevices& devices) {
    // A list that could not be read gives -1, which is neither the 0 nor the 1 the tests wait for,
    // so a failed query cannot pass for a closed microphone.
    const auto streams = devices.captureStreams();
    if (!streams) {
        return -1;
    }
    return static_cast<int>(std::count_if(streams->begin(), streams->end(), [](const auto& s) {
        return s.processID == QCoreApplication::applicationPid() && !s.readsMonitor;
    }));
}

class PulseMicrophone : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine without a usable server skips these tests instead of failing them; a skip in
        // SetUp also keeps the test body from running.
        if (!server.failure().isEmpty()) {
            GTEST_SKIP() << "no private PulseAudio server: " << server.failure().toStdString();
        }
    }

    // Built first and destroyed last, so PULSE_SERVER already points at the private server when
    // the other two members are constructed, and both are gone before it ends.
    testsupport::PrivatePulseServer server;
    PulseMicrophoneCapture capture;
    PulseAudioDevices devices{std::chrono::milliseconds(1000)};
};

} // namespace

TEST_F(PulseMicrophone, RecordsTheDefaultInputInTheAskedFormatUntilDestroyed) {
    Heard heard;
    auto recording = capture.record({16000, 1}, heard.callbacks());
    ASSERT_TRUE(waitUntil([&] { return heard.startOutcome().has_value(); }));
    // in_place with nullopt builds an outer optional holding an empty inner one, a start without
    // failure. A plain nullopt would mean that nothing was reported yet.
    EXPECT_EQ(heard.startOutcome(),
              std::optional<std::optional<QString>>(std::in_place, std::nullopt));
    // The null source delivers silence at its real rate: a fifth of a second of it arrives.
    EXPECT_TRUE(waitUntil([&] { return heard.frames.load() >= 3200; }));
    EXPECT_EQ(ourStreams(devices), 1);
    EXPECT_TRUE(waitUntil([&] {
        const auto microphone = devices.defaultDevice(AudioScope::input);
        return microphone && microphone->isRunning;
    }));

    recording.reset();
    // Set after the reset returned: a callback during the teardown itself is allowed, one after it
    // is not.
    heard.destroyed = true;
    EXPECT_TRUE(waitUntil([&] { return ourStreams(devices) == 0; }))
        << "the microphone stays open after the recording ended";
    EXPECT_EQ(heard.lateCalls.load(), 0);
    EXPECT_EQ(heard.startedCalls.load(), 1);
    EXPECT_FALSE(heard.interruption());
}

TEST_F(PulseMicrophone, ARecordingEndedBeforeItStartedLeavesNothingOpen) {
    Heard early;
    auto ended = capture.record({48000, 2}, early.callbacks());
    // Dropped without waiting for the start, which may still be under way on the recording's
    // thread.
    ended.reset();
    early.destroyed = true;
    // A recording started after it runs; in the end it is the only stream of ours, since the
    // ended one never opens one or closes it again.
    Heard later;
    auto running = capture.record({16000, 1}, later.callbacks());
    ASSERT_TRUE(waitUntil([&] { return later.startOutcome().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return ourStreams(devices) == 1; }));
    EXPECT_EQ(early.lateCalls.load(), 0);
    // Late calls cover only the time after the flag was set, so this also rules out a start
    // reported just before it.
    EXPECT_EQ(early.startedCalls.load(), 0);
}

TEST_F(PulseMicrophone, AServerThatGoesAwayInterruptsTheRecording) {
    Heard heard;
    auto recording = capture.record({16000, 1}, heard.callbacks());
    ASSERT_TRUE(waitUntil([&] { return heard.startOutcome().has_value(); }));
    ASSERT_EQ(heard.startOutcome(),
              std::optional<std::optional<QString>>(std::in_place, std::nullopt));
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return heard.interruption().has_value(); }));
    EXPECT_FALSE(heard.interruption()->isEmpty());
}

TEST(PulseMicrophoneWithoutServer, TheStartFailsWithAReason) {
    QTemporaryDir folder;
    // The folder is empty, so nothing listens at this address and the connection fails whether or
    // not the machine runs a sound server.
    testsupport::EnvironmentGuard server{
        "PULSE_SERVER",
        QByteArray("unix:") + QFile::encodeName(folder.path() + QStringLiteral("/native"))};
    testsupport::TemporaryHome home;
    PulseMicrophoneCapture capture(std::chrono::milliseconds(200));
    Heard heard;
    auto recording = capture.record({16000, 1}, heard.callbacks());
    ASSERT_TRUE(waitUntil([&] { return heard.startOutcome().has_value(); }));
    ASSERT_TRUE(heard.startOutcome()->has_value());
    EXPECT_FALSE(heard.startOutcome()->value().isEmpty());
}

TEST(InProcessMicrophone, StartsWhenTheTestSaysAndIsSilentOnceDestroyed) {
    InProcessMicrophoneCapture capture;
    Heard heard;
    auto recording = capture.record({16000, 2}, heard.callbacks());
    // Nothing in this test waits: the fake's results are expected as soon as the call that causes
    // them returns.
    EXPECT_FALSE(heard.startOutcome());
    capture.speak(100);
    EXPECT_EQ(heard.frames.load(), 0u) << "no audio before the start";
    ASSERT_TRUE(capture.completeStart());
    EXPECT_EQ(heard.startOutcome(),
              std::optional<std::optional<QString>>(std::in_place, std::nullopt));
    capture.speak(100);
    EXPECT_EQ(heard.frames.load(), 100u);
    EXPECT_EQ(capture.openRecordings(), 1);
    recording.reset();
    heard.destroyed = true;
    // No recording is left to receive the samples or the interruption, and the late count would
    // show one that still did.
    capture.speak(100);
    capture.interrupt(QStringLiteral("x"));
    EXPECT_EQ(capture.openRecordings(), 0);
    EXPECT_EQ(heard.lateCalls.load(), 0);
}
