#pragma once

#include "Platform/AudioDevices/AudioDevices.h"

namespace orvel {
class Scheduler;
}

namespace orvel {

// The default devices of PulseAudio or of PipeWire's pulse server, through libpulse. Each call
// opens its own short connection on the caller's thread and gives up after `budget`, reporting
// the device as unavailable; with no server at all it fails at once.
class PulseAudioDevices final : public AudioDevices {
public:
    // Under 100 ms so that a call made on the interface thread never stalls it noticeably.
    static constexpr std::chrono::milliseconds defaultBudget{90};

    // Change listeners retry on `scheduler` (the interface thread's when null).
    explicit PulseAudioDevices(std::chrono::milliseconds budget = defaultBudget,
                               Scheduler* scheduler = nullptr);

    [[nodiscard]] std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override;
    bool setDefaultDeviceMuted(AudioScope scope, bool muted) override;
    bool setDefaultDeviceVolume(AudioScope scope, double volume) override;
    [[nodiscard]] std::optional<std::vector<CaptureStream>> captureStreams() override;
    [[nodiscard]] std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(std::function<void()> onChange) override;

private:
    std::chrono::milliseconds m_budget;
    Scheduler* m_scheduler;
};

} // namespace orvel
