#include "OrvelBase/LoadableModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/AudioDevices/LazyAudioDevices.h"
#include "Platform/AudioDevices/PulseModule.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvel;

namespace {

// Both channels get the same volume, so the state after setting 0.8 can be compared with
// speakers(0.8) as a whole.
AudioDeviceState speakers(double volume) {
    return {QStringLiteral("speakers"), QStringLiteral("Speakers"), false, {volume, volume}, false};
}

// The sound server as the module would give it (in-process stand-ins), or none, with the
// openings counted; the recordings' failures are held until the test runs them.
class LazySoundServerTest : public ::testing::Test {
protected:
    // The opener captures the fixture and returns pointers to its members, so the server must not
    // outlive the fixture; tests keep it as a local variable. An empty Implementation stands for a
    // module that could not be loaded.
    LazySoundServer makeServer(bool available, TimeInterval listenerDelay = 0) {
        return LazySoundServer(
            [this, available]() -> LazySoundServer::Implementation {
                ++openings;
                if (!available) {
                    return {};
                }
                return {&devices, &microphone};
            },
            listenerDelay, [this](std::function<void()> work) { held.push_back(std::move(work)); });
    }
    void runHeld() {
        // The list is emptied before anything runs, so work that queues more work adds to a fresh
        // list and can't disturb this loop. Such additions wait for the next runHeld().
        for (auto& work : std::exchange(held, {})) {
            work();
        }
    }

    // Atomic because the opener may run on any of the threads a test starts.
    std::atomic<int> openings = 0;
    InProcessAudioDevices devices;
    InProcessMicrophoneCapture microphone;
    std::vector<std::function<void()>> held;
    ManualScheduler scheduler;
};

} // namespace

TEST_F(LazySoundServerTest, NothingIsOpenedUntilACallNeedsTheServerAndThenOnlyOnce) {
    LazySoundServer server = makeServer(true);
    AudioDevices& lazy = server.devices();
    // Fetching either interface must not open the server; only the first call made on one does.
    static_cast<void>(server.microphone());
    EXPECT_FALSE(server.isOpened());
    EXPECT_EQ(openings, 0);

    devices.setDevice(AudioScope::output, speakers(0.5));
    EXPECT_EQ(lazy.defaultDevice(AudioScope::output), speakers(0.5));
    EXPECT_TRUE(server.isOpened());
    EXPECT_TRUE(lazy.setDefaultDeviceVolume(AudioScope::output, 0.8));
    EXPECT_EQ(devices.device(AudioScope::output), speakers(0.8));
    EXPECT_TRUE(lazy.setDefaultDeviceMuted(AudioScope::output, true));
    EXPECT_TRUE(devices.device(AudioScope::output)->isMuted);
    devices.setCaptureStreams(std::vector<CaptureStream>{{42, false, false}});
    EXPECT_EQ(lazy.captureStreams(), (std::vector<CaptureStream>{{42, false, false}}));
    EXPECT_EQ(openings, 1);
}

TEST_F(LazySoundServerTest, FirstCallsFromSeveralThreadsOpenOnce) {
    LazySoundServer server = makeServer(true);
    devices.setDevice(AudioScope::input, speakers(1));
    std::vector<std::thread> threads;
    // Counts the threads that got a device. All eight must, so a thread that arrives while another
    // is opening has to end up with the opened implementation too, not with the answer for a
    // missing server.
    std::atomic<int> answered = 0;
    for (int each = 0; each < 8; ++each) {
        threads.emplace_back([&] {
            if (server.devices().defaultDevice(AudioScope::input)) {
                ++answered;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(answered, 8);
    EXPECT_EQ(openings, 1);
}

TEST_F(LazySoundServerTest, WithoutTheModuleEveryCallAnswersAsWithNoSoundServer) {
    LazySoundServer server = makeServer(false);
    devices.setDevice(AudioScope::output, speakers(0.5)); // not reachable: no module
    AudioDevices& lazy = server.devices();
    EXPECT_EQ(lazy.defaultDevice(AudioScope::output), std::nullopt);
    EXPECT_FALSE(lazy.setDefaultDeviceMuted(AudioScope::output, true));
    EXPECT_FALSE(lazy.setDefaultDeviceVolume(AudioScope::output, 0.2));
    EXPECT_EQ(lazy.captureStreams(), std::nullopt);
    int changes = 0;
    // A listener is handed out even though there is nothing to listen to, so callers need no null
    // check; its reader just answers nullopt.
    const auto listener = lazy.listenForChanges(scheduler, [&] { ++changes; });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->reader()->defaultDevice(AudioScope::output), std::nullopt);
    // The calls above all needed the server, yet the opener ran once: a failed opening is
    // remembered like a successful one.
    EXPECT_EQ(openings, 1) << "a missing module is looked for once";
    EXPECT_EQ(devices.writeCount(), 0);
}

TEST_F(LazySoundServerTest, WithoutTheModuleARecordingFailsToStartOffTheCallersThread) {
    LazySoundServer server = makeServer(false);
    // The outer optional tells whether the callback ran at all; the inner one holds the failure
    // text, or nothing when the recording started.
    std::optional<std::optional<QString>> started;
    MicrophoneCapture::Callbacks callbacks;
    callbacks.started = [&](const std::optional<QString>& failure) { started = failure; };
    auto recording = server.microphone().record({}, callbacks);
    ASSERT_NE(recording, nullptr);
    EXPECT_FALSE(started.has_value()) << "told on the executor's thread, not during record()";
    runHeld();
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(started->has_value()) << "the start failed";
    EXPECT_FALSE((*started)->isEmpty());

    // Ended before its executor ran: no callback any more.
    started.reset();
    // The failure is already queued when the recording is destroyed, so the queued work has to
    // notice that and stay silent. A caller may therefore free what its callbacks refer to after
    // ending the recording.
    recording = server.microphone().record({}, callbacks);
    recording.reset();
    runHeld();
    EXPECT_FALSE(started.has_value());
}

TEST_F(LazySoundServerTest, RecordingsGoToTheModulesMicrophone) {
    LazySoundServer server = makeServer(true);
    microphone.setStartsAtOnce(true);
    std::optional<std::optional<QString>> started;
    MicrophoneCapture::Callbacks callbacks;
    callbacks.started = [&](const std::optional<QString>& failure) { started = failure; };
    const auto recording = server.microphone().record({48000, 2}, callbacks);
    EXPECT_EQ(microphone.recordingsRequested(), 1);
    EXPECT_EQ(microphone.lastFormat(), (MicrophoneFormat{48000, 2}));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, std::nullopt) << "the recording runs";
}

TEST_F(LazySoundServerTest, AListenerConnectsAfterItsDelayAndReportsAChangeOnceConnected) {
    LazySoundServer server = makeServer(true, 3);
    devices.setDevice(AudioScope::output, speakers(0.5));
    int changes = 0;
    const auto listener = server.devices().listenForChanges(scheduler, [&] { ++changes; });
    // Taken before the connection exists and kept across it, to show that the same reader changes
    // from answering nothing to answering with live state.
    const std::shared_ptr<AudioDeviceReader> reader = listener->reader();
    EXPECT_FALSE(server.isOpened()) << "asking for a listener opens nothing yet";
    EXPECT_EQ(reader->defaultDevice(AudioScope::output), std::nullopt) << "not connected yet";
    // Changed before the listener is connected, so no report comes, but the value isn't lost: the
    // reader gives 0.6 after connecting.
    devices.setDevice(AudioScope::output, speakers(0.6));
    EXPECT_EQ(changes, 0);

    scheduler.advance(3);
    EXPECT_TRUE(server.isOpened());
    EXPECT_EQ(reader->defaultDevice(AudioScope::output), speakers(0.6))
        << "the reader handed out before reads through the connection";
    // The first change after the connection at 3 seconds, which brings the count from 0 to 1.
    devices.setDevice(AudioScope::output, speakers(0.7));
    EXPECT_EQ(changes, 1);
}

TEST_F(LazySoundServerTest, AListenerGoneBeforeItsDelayOpensNothingAndItsReaderAnswersNothing) {
    LazySoundServer server = makeServer(true, 3);
    devices.setDevice(AudioScope::output, speakers(0.5));
    auto listener = server.devices().listenForChanges(scheduler, [] {});
    const std::shared_ptr<AudioDeviceReader> early = listener->reader();
    listener.reset();
    // Goes well past the 3-second delay, so a connection that was still planned would have opened
    // the server by now.
    scheduler.advance(10);
    EXPECT_FALSE(server.isOpened());
    EXPECT_EQ(early->defaultDevice(AudioScope::output), std::nullopt);

    // And one gone after connecting: its reader outlives it and answers nothing.
    listener = server.devices().listenForChanges(scheduler, [] {});
    scheduler.advance(3);
    const std::shared_ptr<AudioDeviceReader> late = listener->reader();
    // Proves that this reader was connected, so the nullopt after the reset comes from the
    // listener's end and not from a connection that never happened.
    ASSERT_EQ(late->defaultDevice(AudioScope::output), speakers(0.5));
    listener.reset();
    EXPECT_EQ(late->defaultDevice(AudioScope::output), std::nullopt);
}

// Covers two ways to fail: a folder that doesn't exist, and a file with the right name that can't
// be loaded. Both give nullopt.
TEST(PulseModuleTest, AMissingModuleIsReportedAsNone) {
    EXPECT_EQ(PulseModule::open({QStringLiteral("/nonexistent")}), std::nullopt);
    // A file of the module's name that is no module.
    QTemporaryDir folder;
    QFile fake(folder.filePath(QStringLiteral("orvel-pulse.so")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a module");
    // Closing writes out the buffered bytes, so the loader finds the text and not an empty file.
    fake.close();
    EXPECT_EQ(PulseModule::open({folder.path()}), std::nullopt);
}

// Needs the built module in one of the search folders; otherwise the first assertion stops the
// test.
TEST(PulseModuleTest, TheBuiltModuleGivesTheSoundServersDevicesAndMicrophone) {
    const std::optional<PulseModule::Services> services =
        PulseModule::open(LoadableModule::searchFolders());
    ASSERT_TRUE(services.has_value());
    EXPECT_NE(services->devices, nullptr);
    EXPECT_NE(services->microphone, nullptr);
    const std::optional<PulseModule::Services> again =
        PulseModule::open(LoadableModule::searchFolders());
    ASSERT_TRUE(again.has_value());
    // Opening again returns the same devices object, so callers share its state and can't count on
    // a fresh one.
    EXPECT_EQ(again->devices, services->devices) << "one set per process";
}
