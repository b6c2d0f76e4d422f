#include "OrvelBase/QtScheduler.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"

#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

// One set of cases for every AudioDevices: the in-process stand-in, and libpulse against a
// private PulseAudio server with null devices.

using namespace orvel;
using testsupport::waitUntil;

namespace {

// The server keeps volumes in steps of 1/65536 of the nominal volume.
constexpr double volumeTolerance = 1e-3;

// The devices under test and the sound server behind them, which the rig changes the way
// another application or the desktop's mixer would. Both start alike: default output
// "speakers" (and a second output "headset"), default input "microphone", each with two
// channels at the nominal volume, unmuted, idle, and no recording streams.
class AudioRig {
public:
    // Rigs are owned and deleted through a pointer to this base.
    virtual ~AudioRig() = default;

    // Why the rig cannot run here; empty when it can.
    [[nodiscard]] virtual QString unavailableReason() const { return {}; }
    // The reference is into the rig and is valid only as long as the rig lives.
    virtual AudioDevices& devices() = 0;

    // These three return whether the change was made. They go around the AudioDevices interface,
    // so a test can tell a change from outside from a write of its own.
    virtual bool setMuted(AudioScope scope, bool muted) = 0;
    virtual bool setChannelVolumes(AudioScope scope, const std::vector<double>& volumes) = 0;
    virtual bool makeHeadsetTheDefaultOutput() = 0;
    // Starts an application recording from the default input, or from the monitor of the
    // default output. Its process id.
    virtual std::optional<qint64> startRecording(bool fromMonitor) = 0;
    // From now on no server answers.
    virtual void stopServer() = 0;
    // A listener of the sound server reports one change of its own once it has connected, as
    // anything may have changed before; waits for that so that it is not taken for a change.
    virtual bool waitUntilListening(const int& changes) = 0;
};

class InProcessRig final : public AudioRig {
public:
    InProcessRig() {
        m_devices.setDevice(AudioScope::output, device("speakers", "Speakers"));
        m_devices.setDevice(AudioScope::input, device("microphone", "Microphone"));
        // An empty list means a server with no recordings; no list at all means no server, as
        // stopServer sets it.
        m_devices.setCaptureStreams(std::vector<CaptureStream>{});
    }

    AudioDevices& devices() override { return m_devices; }
    bool setMuted(AudioScope scope, bool muted) override {
        return change(scope, [&](AudioDeviceState& state) { state.isMuted = muted; });
    }
    bool setChannelVolumes(AudioScope scope, const std::vector<double>& volumes) override {
        return change(scope, [&](AudioDeviceState& state) { state.channelVolumes = volumes; });
    }
    bool makeHeadsetTheDefaultOutput() override {
        // This replaces the whole output state, so the headset starts unmuted and at full volume
        // whatever was done to the speakers before.
        m_devices.setDevice(AudioScope::output, device("headset", "Headset"));
        return true;
    }
    std::optional<qint64> startRecording(bool fromMonitor) override {
        auto streams = m_devices.captureStreams().value_or(std::vector<CaptureStream>{});
        const qint64 processID = m_nextProcessID++;
        streams.push_back(CaptureStream{processID, false, fromMonitor});
        m_devices.setCaptureStreams(streams);
        // Only a recording from the microphone sets the input running. One from the monitor reads
        // what the output plays and leaves the input idle.
        if (!fromMonitor) {
            change(AudioScope::input, [](AudioDeviceState& state) { state.isRunning = true; });
        }
        return processID;
    }
    void stopServer() override {
        m_devices.setDevice(AudioScope::output, std::nullopt);
        m_devices.setDevice(AudioScope::input, std::nullopt);
        m_devices.setCaptureStreams(std::nullopt);
    }
    // Nothing has to connect, so there is no first report to wait for and the count may still be
    // zero.
    bool waitUntilListening(const int&) override { return true; }

private:
    static AudioDeviceState device(const char* name, const char* description) {
        return AudioDeviceState{
            QString::fromLatin1(name), QString::fromLatin1(description), false, {1.0, 1.0}, false};
    }
    // Edits a copy of the current state and puts it back as a whole, so the fields the edit does
    // not touch are kept. Without a device, as after stopServer, nothing is edited and the result
    // is false.
    bool change(AudioScope scope, const std::function<void(AudioDeviceState&)>& edit) {
        auto state = m_devices.device(scope);
        if (!state) {
            return false;
        }
        edit(*state);
        m_devices.setDevice(scope, state);
        return true;
    }

    InProcessAudioDevices m_devices;
    qint64 m_nextProcessID = 4000;
};

// Changes go through pactl, a client of its own, so the devices under test meet them as changes
// made by another application.
class PulseRig final : public AudioRig {
public:
    [[nodiscard]] QString unavailableReason() const override {
        return m_server.failure().isEmpty()
                   ? QString()
                   : QStringLiteral("no private PulseAudio server: ") + m_server.failure();
    }
    AudioDevices& devices() override { return m_devices; }
    bool setMuted(AudioScope scope, bool muted) override {
        return m_server.pactl({scope == AudioScope::output ? QStringLiteral("set-sink-mute")
                                                           : QStringLiteral("set-source-mute"),
                               defaultName(scope),
                               muted ? QStringLiteral("1") : QStringLiteral("0")});
    }
    bool setChannelVolumes(AudioScope scope, const std::vector<double>& volumes) override {
        QStringList arguments{scope == AudioScope::output ? QStringLiteral("set-sink-volume")
                                                          : QStringLiteral("set-source-volume"),
                              defaultName(scope)};
        // One argument per channel, in channel order: {0.3, 0.6} becomes "30.0000%" and
        // "60.0000%". Four decimals are finer than one step of the server, which is about 0.0015
        // percent.
        for (const double volume : volumes) {
            // A percentage is of the nominal volume, as the interface's scale is.
            arguments.append(QString::number(volume * 100, 'f', 4) + u'%');
        }
        return m_server.pactl(arguments);
    }
    bool makeHeadsetTheDefaultOutput() override {
        return m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("headset")});
    }
    std::optional<qint64> startRecording(bool fromMonitor) override {
        return m_server.startRecording(fromMonitor ? QStringLiteral("@DEFAULT_MONITOR@")
                                                   : QStringLiteral("@DEFAULT_SOURCE@"));
    }
    void stopServer() override { m_server.stop(); }
    // The count is taken by reference because the listener raises it while the wait runs the event
    // loop. A copy would stay at zero until the wait gave up.
    bool waitUntilListening(const int& changes) override {
        return waitUntil([&] { return changes > 0; });
    }

private:
    // The server resolves these names at each command, so after makeHeadsetTheDefaultOutput the
    // output commands act on the headset.
    static QString defaultName(AudioScope scope) {
        return scope == AudioScope::output ? QStringLiteral("@DEFAULT_SINK@")
                                           : QStringLiteral("@DEFAULT_SOURCE@");
    }

    // Declared before the devices, so the server is set up before they are constructed and
    // outlives them.
    testsupport::PrivatePulseServer m_server;
    // Generous: the budget guards against a hung server, and these tests run beside others.
    PulseAudioDevices m_devices{std::chrono::seconds(5)};
};

// Holds a factory rather than a rig, so that no state, and no stopped server, passes from one test
// to the next.
struct RigKind {
    const char* name;
    std::function<std::unique_ptr<AudioRig>()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the parameter's bytes.
void PrintTo(const RigKind& kind, std::ostream* stream) {
    *stream << kind.name;
}

class AudioDevicesContract : public ::testing::TestWithParam<RigKind> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        // A skip in SetUp also keeps the test body from running, so no test touches the devices of
        // a rig that cannot work.
        if (const QString reason = rig->unavailableReason(); !reason.isEmpty()) {
            GTEST_SKIP() << reason.toStdString();
        }
    }
    AudioDevices& devices() { return rig->devices(); }

    // The listeners' owner's scheduler, on the test's event loop.
    QtScheduler scheduler;
    // Declared after the scheduler and so destroyed before it. The listeners are locals of the
    // test bodies and are gone before either.
    std::unique_ptr<AudioRig> rig;
};

// A failed ASSERT leaves only this helper; the calling test goes on. The size is asserted first
// because the loop indexes both lists by the expected length.
void expectVolumes(const std::optional<AudioDeviceState>& device,
                   const std::vector<double>& expected, const char* what) {
    ASSERT_TRUE(device) << what;
    ASSERT_EQ(device->channelVolumes.size(), expected.size()) << what;
    for (std::size_t channel = 0; channel < expected.size(); ++channel) {
        EXPECT_NEAR(device->channelVolumes[channel], expected[channel], volumeTolerance)
            << what << ", channel " << channel;
    }
}

} // namespace

TEST_P(AudioDevicesContract, TheDefaultDevicesAreReadAsTheServerHasThem) {
    const auto output = devices().defaultDevice(AudioScope::output);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name, QStringLiteral("speakers"));
    EXPECT_EQ(output->description, QStringLiteral("Speakers"));
    EXPECT_FALSE(output->isMuted);
    EXPECT_FALSE(output->isRunning);
    expectVolumes(output, {1.0, 1.0}, "output");

    const auto input = devices().defaultDevice(AudioScope::input);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->name, QStringLiteral("microphone"));
    EXPECT_EQ(input->description, QStringLiteral("Microphone"));
    EXPECT_FALSE(input->isMuted);
    EXPECT_FALSE(input->isRunning);
    expectVolumes(input, {1.0, 1.0}, "input");

    // The answer has to be a list that is empty; a missing list would mean that the server did not
    // answer, and fails here.
    EXPECT_EQ(devices().captureStreams(), std::vector<CaptureStream>{});
}

TEST_P(AudioDevicesContract, InputMuteIsWrittenAndReadBackLeavingTheOutputAlone) {
    // The second true writes what is already set, which must succeed too; the last round proves
    // that the mute can be taken back.
    for (const bool muted : {true, true, false}) {
        EXPECT_TRUE(devices().setDefaultDeviceMuted(AudioScope::input, muted)) << muted;
        const auto input = devices().defaultDevice(AudioScope::input);
        ASSERT_TRUE(input);
        EXPECT_EQ(input->isMuted, muted);
    }
    // The loop ends unmuted, so the input is muted again to see that the output does not follow.
    EXPECT_TRUE(devices().setDefaultDeviceMuted(AudioScope::input, true));
    const auto output = devices().defaultDevice(AudioScope::output);
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->isMuted);
}

TEST_P(AudioDevicesContract, ChangesMadeOnTheServerAreReadAtTheNextCall) {
    ASSERT_TRUE(rig->setMuted(AudioScope::input, true));
    const auto input = devices().defaultDevice(AudioScope::input);
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->isMuted);
    ASSERT_TRUE(rig->setChannelVolumes(AudioScope::output, {0.3, 0.6}));
    expectVolumes(devices().defaultDevice(AudioScope::output), {0.3, 0.6}, "output");

    // A headset plugged in between two calls: the next call is about it.
    ASSERT_TRUE(rig->makeHeadsetTheDefaultOutput());
    auto output = devices().defaultDevice(AudioScope::output);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name, QStringLiteral("headset"));
    // The write has to follow the new default as the read does. Had it gone to the speakers, the
    // headset read back below would not be muted.
    EXPECT_TRUE(devices().setDefaultDeviceMuted(AudioScope::output, true));
    output = devices().defaultDevice(AudioScope::output);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name, QStringLiteral("headset"));
    EXPECT_TRUE(output->isMuted);
}

// The volume asked for becomes that of the loudest channel and the others scale with it: for {1.0,
// 0.5} and 0.4 the factor is 0.4 / 1.0, which gives {0.4, 0.2}. With every channel at zero there
// is no balance to scale, so all get the volume itself. Negative values count as zero, and values
// above 1.0 are not capped.
TEST_P(AudioDevicesContract, AVolumeIsSetOnTheLoudestChannelKeepingTheBalance) {
    const struct {
        const char* name;
        AudioScope scope;
        std::vector<double> before;
        double volume;
        std::vector<double> after;
    } cases[] = {
        {"the balance is kept", AudioScope::output, {1.0, 0.5}, 0.4, {0.4, 0.2}},
        {"a silent device gets every channel", AudioScope::output, {0.0, 0.0}, 0.3, {0.3, 0.3}},
        {"zero silences", AudioScope::output, {0.8, 0.8}, 0.0, {0.0, 0.0}},
        {"a negative volume silences", AudioScope::output, {0.6, 0.3}, -1.0, {0.0, 0.0}},
        {"above the nominal volume", AudioScope::output, {0.5, 0.5}, 1.25, {1.25, 1.25}},
        {"the input as well", AudioScope::input, {1.0, 1.0}, 0.5, {0.5, 0.5}},
    };
    for (const auto& testCase : cases) {
        // Each case sets its own starting volumes, since the device keeps what the case before
        // left on it.
        ASSERT_TRUE(rig->setChannelVolumes(testCase.scope, testCase.before)) << testCase.name;
        EXPECT_TRUE(devices().setDefaultDeviceVolume(testCase.scope, testCase.volume))
            << testCase.name;
        expectVolumes(devices().defaultDevice(testCase.scope), testCase.after, testCase.name);
    }
}

TEST_P(AudioDevicesContract, ListenersHearChangesUntilTheyAreDestroyed) {
    int firstChanges = 0;
    auto first = devices().listenForChanges(scheduler, [&] { ++firstChanges; });
    ASSERT_TRUE(rig->waitUntilListening(firstChanges));

    // The count is taken anew before each change, and the waits ask for more than that rather than
    // for an exact number, since one change may be reported more than once.
    int before = firstChanges;
    ASSERT_TRUE(rig->setMuted(AudioScope::input, true));
    EXPECT_TRUE(waitUntil([&] { return firstChanges > before; })) << "a change on the server";
    before = firstChanges;
    ASSERT_TRUE(devices().setDefaultDeviceVolume(AudioScope::output, 0.5));
    EXPECT_TRUE(waitUntil([&] { return firstChanges > before; })) << "a write of our own";
    before = firstChanges;
    ASSERT_TRUE(rig->makeHeadsetTheDefaultOutput());
    EXPECT_TRUE(waitUntil([&] { return firstChanges > before; })) << "another default device";

    first.reset();
    const int afterDestruction = firstChanges;
    int secondChanges = 0;
    // The second listener is the witness: once it has heard the next change, that change was
    // announced, and the first listener's silence means something. Without it the final check
    // could simply come too early.
    auto second = devices().listenForChanges(scheduler, [&] { ++secondChanges; });
    ASSERT_TRUE(rig->waitUntilListening(secondChanges));
    before = secondChanges;
    // The input was muted above, so this is a real change; writing the same state again might not
    // be announced.
    ASSERT_TRUE(rig->setMuted(AudioScope::input, false));
    ASSERT_TRUE(waitUntil([&] { return secondChanges > before; }));
    EXPECT_EQ(firstChanges, afterDestruction) << "a destroyed listener hears nothing more";
}

TEST_P(AudioDevicesContract, TheListenersReaderReadsWhatTheServerHasUntilTheListenerIsGone) {
    int changes = 0;
    auto listener = devices().listenForChanges(scheduler, [&] { ++changes; });
    ASSERT_TRUE(rig->waitUntilListening(changes));
    const std::shared_ptr<AudioDeviceReader> reader = listener->reader();
    ASSERT_TRUE(reader);
    // Read on a thread of its own, as its callers do (never the listener's or the interface's).
    const auto read = [&reader](AudioScope scope) {
        // The join makes the result complete before it is returned, and holds up the test's event
        // loop meanwhile, so the read cannot depend on that loop.
        std::optional<AudioDeviceState> device;
        std::thread([&] { device = reader->defaultDevice(scope); }).join();
        return device;
    };
    const auto output = read(AudioScope::output);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name, QStringLiteral("speakers"));
    EXPECT_EQ(output->description, QStringLiteral("Speakers"));
    expectVolumes(output, {1.0, 1.0}, "output");
    const auto input = read(AudioScope::input);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->name, QStringLiteral("microphone"));

    int before = changes;
    ASSERT_TRUE(rig->setChannelVolumes(AudioScope::output, {0.5, 0.25}));
    ASSERT_TRUE(rig->setMuted(AudioScope::output, true));
    // Two changes were made, and the volume alone can end this wait. The mute is therefore polled
    // for below.
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    EXPECT_TRUE(waitUntil([&] {
        const auto changed = read(AudioScope::output);
        return changed && changed->isMuted;
    })) << "the mute, once announced";
    // The volumes were set before the mute, so once the mute is visible they must be too.
    expectVolumes(read(AudioScope::output), {0.5, 0.25}, "after the change");
    before = changes;
    ASSERT_TRUE(rig->makeHeadsetTheDefaultOutput());
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    EXPECT_TRUE(waitUntil([&] {
        const auto changed = read(AudioScope::output);
        return changed && changed->name == QStringLiteral("headset");
    })) << "another default device";

    // The reader is shared and outlives its listener here. It must then answer with nothing
    // instead of using a connection that is gone.
    listener.reset();
    EXPECT_EQ(read(AudioScope::output), std::nullopt) << "no connection left to read over";
}

TEST_P(AudioDevicesContract, TheListenersReaderAnswersNothingWithoutAServer) {
    int changes = 0;
    auto listener = devices().listenForChanges(scheduler, [&] { ++changes; });
    ASSERT_TRUE(rig->waitUntilListening(changes));
    const std::shared_ptr<AudioDeviceReader> reader = listener->reader();
    rig->stopServer();
    // The reader may notice the loss only some time after the server stopped, so the question is
    // repeated until it has no answer.
    EXPECT_TRUE(waitUntil([&] {
        std::optional<AudioDeviceState> device;
        std::thread([&] { device = reader->defaultDevice(AudioScope::output); }).join();
        return !device.has_value();
    }));
}

TEST_P(AudioDevicesContract, AWriteThatChangesNothingIsNotAnnounced) {
    int changes = 0;
    auto listener = devices().listenForChanges(scheduler, [&] { ++changes; });
    ASSERT_TRUE(rig->waitUntilListening(changes));
    const int before = changes;
    // Both writes repeat the state every rig starts with: unmuted, and 1.0 on each channel. They
    // must report success even though nothing changes.
    EXPECT_TRUE(devices().setDefaultDeviceMuted(AudioScope::input, false));
    EXPECT_TRUE(devices().setDefaultDeviceVolume(AudioScope::output, 1.0));
    // The server announces in order, so once this real change is heard an announcement of the
    // writes above would have been heard too.
    ASSERT_TRUE(rig->setMuted(AudioScope::input, true));
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    // Exactly one more: a higher count would mean that one of the writes above was announced.
    EXPECT_EQ(changes, before + 1);
}

TEST_P(AudioDevicesContract, RecordingStreamsNameTheirProcessAndSayWhatTheyRead) {
    const struct {
        const char* name;
        bool fromMonitor;
    } cases[] = {{"from the microphone", false}, {"from the output's monitor", true}};
    for (const auto& testCase : cases) {
        const auto processID = rig->startRecording(testCase.fromMonitor);
        ASSERT_TRUE(processID) << testCase.name;
        std::optional<CaptureStream> found;
        // The recording application may take a while to appear in the list, so the list is polled.
        // A stream that is still corked does not count, and neither does an unavailable list; both
        // lead to another try.
        EXPECT_TRUE(waitUntil([&] {
            const auto streams = devices().captureStreams();
            if (!streams) {
                return false;
            }
            const auto match =
                std::find_if(streams->begin(), streams->end(), [&](const CaptureStream& stream) {
                    // Matching by process id keeps the second case from finding the microphone
                    // recording of the first, which is still running.
                    return stream.processID == *processID && !stream.isCorked;
                });
            if (match != streams->end()) {
                found = *match;
            }
            return found.has_value();
        })) << testCase.name;
        ASSERT_TRUE(found) << testCase.name;
        EXPECT_EQ(found->readsMonitor, testCase.fromMonitor) << testCase.name;
    }
    // Nothing stops the recordings between the cases, so both are listed at the end.
    EXPECT_EQ(devices().captureStreams()->size(), 2u);
    EXPECT_TRUE(waitUntil([&] {
        const auto input = devices().defaultDevice(AudioScope::input);
        return input && input->isRunning;
    })) << "the microphone runs while it is recorded";
}

TEST_P(AudioDevicesContract, WithoutAServerEveryCallIsUnavailable) {
    // Asked before the stop, so that the calls below also cover a connection that was open and
    // broke, not just one that cannot be made.
    ASSERT_TRUE(devices().captureStreams()) << "the listing keeps its connection open";
    rig->stopServer();
    EXPECT_EQ(devices().defaultDevice(AudioScope::output), std::nullopt);
    EXPECT_EQ(devices().defaultDevice(AudioScope::input), std::nullopt);
    EXPECT_FALSE(devices().setDefaultDeviceMuted(AudioScope::input, true));
    EXPECT_FALSE(devices().setDefaultDeviceVolume(AudioScope::output, 0.5));
    EXPECT_EQ(devices().captureStreams(), std::nullopt);
}

// The prefix is left empty and the last argument names each instance after its rig, so a test ends
// in /InProcess or /PulseAudio. GoogleTest requires these names to be unique and made of letters,
// digits and underscores, which a new RigKind has to respect.
INSTANTIATE_TEST_SUITE_P(
    , AudioDevicesContract,
    ::testing::Values(RigKind{"InProcess", [] { return std::make_unique<InProcessRig>(); }},
                      RigKind{"PulseAudio", [] { return std::make_unique<PulseRig>(); }}),
    [](const ::testing::TestParamInfo<RigKind>& info) { return std::string(info.param.name); });
