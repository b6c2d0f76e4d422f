/*
 * Checks the microphone and volume functions against audio devices held in memory, so no real
 * hardware is read or changed. Tests place an AudioDeviceState in the fixture's `devices` under
 * the input or output scope, pass that same object to SystemMicrophone or SystemVolume, and then
 * check the answer or the state left in the device. A missing device has to be told apart from a
 * muted or silent one, which is why several expectations compare with nullopt rather than false.
 */
#include "SystemAudio/SystemAudio.h"

#include "Platform/AudioDevices/InProcessAudioDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {

// The parameter order differs from the field order of AudioDeviceState: the volumes come first
// here but fourth in the state, so a test can name the channels alone and leave the flags off.
AudioDeviceState device(std::vector<double> channels, bool muted = false, bool running = false,
                        QString description = QStringLiteral("Kulaklık")) {
    return AudioDeviceState{QStringLiteral("dev"), std::move(description), muted,
                            std::move(channels), running};
}

class SystemAudioTest : public ::testing::Test {
protected:
    InProcessAudioDevices devices;
};

} // namespace

TEST_F(SystemAudioTest, WithoutDevicesEveryOperationAnswersNegatively) {
    EXPECT_EQ(SystemMicrophone::isMuted(devices), std::nullopt);
    EXPECT_FALSE(SystemMicrophone::setMuted(true, devices));
    EXPECT_FALSE(SystemMicrophone::isInputActive(devices));
    EXPECT_EQ(SystemVolume::current(devices), std::nullopt);
    EXPECT_FALSE(SystemVolume::set(0.5, devices));
    EXPECT_FALSE(SystemVolume::isOutputActive(devices));
    EXPECT_EQ(SystemVolume::outputDeviceName(devices), std::nullopt);
    EXPECT_EQ(SystemVolume::isAudible(devices), std::nullopt);
    // Zero writes shows that both setters gave up before writing, rather than trying and reporting
    // the failure.
    EXPECT_EQ(devices.writeCount(), 0);
}

TEST_F(SystemAudioTest, OutputIsAudibleUnlessMutedOrSilent) {
    // One channel above zero is enough to be audible, and mute wins over volume. A device without
    // channels answers false, while nullopt is kept for having no device at all.
    const struct {
        const char* name;
        AudioDeviceState output;
        bool audible;
    } cases[] = {
        {"playing", device({0.0, 0.4}), true},
        {"muted", device({0.4, 0.4}, true), false},
        {"silent", device({0.0, 0.0}), false},
        {"no volume channels", device({}), false},
    };
    for (const auto& testCase : cases) {
        devices.setDevice(AudioScope::output, testCase.output);
        EXPECT_EQ(SystemVolume::isAudible(devices), testCase.audible) << testCase.name;
    }
}

TEST_F(SystemAudioTest, MicrophoneMuteIsReadAndWrittenOnTheDefaultInput) {
    devices.setDevice(AudioScope::input, device({1.0}, false, true));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), false);
    EXPECT_TRUE(SystemMicrophone::isInputActive(devices));

    EXPECT_TRUE(SystemMicrophone::setMuted(true, devices));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), true);
    EXPECT_FALSE(devices.device(AudioScope::output).has_value()) << "output left alone";
}

// Nothing may be remembered between calls: the second device replaces the first without any notice
// to SystemMicrophone, and the next question must already see it.
TEST_F(SystemAudioTest, ADeviceChangeIsFollowedAtTheNextCall) {
    devices.setDevice(AudioScope::input, device({1.0}, true));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), true);
    devices.setDevice(AudioScope::input, device({1.0}, false));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), false);
}

TEST_F(SystemAudioTest, RefusedWritesReportFalseAndChangeNothing) {
    devices.setDevice(AudioScope::input, device({1.0}, false));
    devices.setDevice(AudioScope::output, device({0.4, 0.4}));
    devices.setRefusesWrites(true);
    EXPECT_FALSE(SystemMicrophone::setMuted(true, devices));
    EXPECT_FALSE(SystemVolume::set(0.9, devices));
    EXPECT_EQ(SystemMicrophone::isMuted(devices), false);
    EXPECT_EQ(SystemVolume::current(devices), 0.4);
}

TEST_F(SystemAudioTest, CurrentVolumeIsTheLoudestChannelWithinZeroToOne) {
    // The maximum is taken first and limited afterwards: 1.25 and 1.1 give 1.25, reported as 1.0.
    // Silence is 0.0, which is an answer, unlike nullopt.
    const struct {
        std::vector<double> channels;
        std::optional<double> expected;
    } cases[] = {
        {{0.3, 0.5}, 0.5},
        {{0.0, 0.0}, 0.0},
        {{1.25, 1.1}, 1.0}, // amplified above full volume
        {{}, std::nullopt}, // a device without volume channels
    };
    for (const auto& testCase : cases) {
        devices.setDevice(AudioScope::output, device(testCase.channels));
        EXPECT_EQ(SystemVolume::current(devices), testCase.expected)
            << testCase.channels.size() << " channels";
    }
}

TEST_F(SystemAudioTest, SetClampsBeforeWriting) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double requested;
        double written;
    } cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {notANumber, 0.0}, {0.35, 0.35}, {1.0, 1.0}};
    for (const auto& testCase : cases) {
        // Each case starts again from 0.5, a value that no case expects, so a skipped write cannot
        // pass by chance.
        devices.setDevice(AudioScope::output, device({0.5}));
        EXPECT_TRUE(SystemVolume::set(testCase.requested, devices));
        EXPECT_DOUBLE_EQ(devices.device(AudioScope::output)->channelVolumes.at(0), testCase.written)
            << testCase.requested;
    }
}

// Setting the volume scales the channels by one factor: the loudest goes from 0.5 to 0.8, a factor
// of 1.6, which takes 0.25 to 0.4.
TEST_F(SystemAudioTest, SetKeepsTheBalanceBetweenChannels) {
    devices.setDevice(AudioScope::output, device({0.5, 0.25}));
    EXPECT_TRUE(SystemVolume::set(0.8, devices));
    const auto channels = devices.device(AudioScope::output)->channelVolumes;
    EXPECT_DOUBLE_EQ(channels.at(0), 0.8);
    EXPECT_DOUBLE_EQ(channels.at(1), 0.4);
    EXPECT_EQ(SystemVolume::current(devices), 0.8);
}

TEST(SystemVolumeClamped, LimitsToTheUnitRange) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Comparisons with NaN are false, so an ordinary clamp can let it through. Here it must become
    // silence, not full volume.
    EXPECT_EQ(SystemVolume::clamped(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(SystemVolume::clamped(-infinity), 0.0);
    EXPECT_EQ(SystemVolume::clamped(infinity), 1.0);
    EXPECT_EQ(SystemVolume::clamped(-0.2), 0.0);
    EXPECT_EQ(SystemVolume::clamped(0.35), 0.35);
    EXPECT_EQ(SystemVolume::clamped(1.7), 1.0);
}

TEST_F(SystemAudioTest, OutputActivityAndName) {
    devices.setDevice(AudioScope::output, device({0.5}, false, true, QStringLiteral("Hoparlör")));
    EXPECT_TRUE(SystemVolume::isOutputActive(devices));
    EXPECT_EQ(SystemVolume::outputDeviceName(devices), QStringLiteral("Hoparlör"));

    devices.setDevice(AudioScope::output, device({0.5}, false, false, QString()));
    EXPECT_FALSE(SystemVolume::isOutputActive(devices));
    EXPECT_EQ(SystemVolume::outputDeviceName(devices), std::nullopt) << "an empty name is no name";
}
