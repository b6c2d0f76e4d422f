#pragma once

#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/AudioDevices/PulseSession.h"

#include <mutex>

namespace orvel {
class Scheduler;
}

namespace orvel {

// The default devices of PulseAudio or of PipeWire's pulse server, through libpulse. Each call
// works on the caller's thread and gives up after `budget`, reporting the device as unavailable;
// with no server at all it fails at once. Device calls open a short connection each; the
// recording-stream listing, asked every few seconds while the application runs, keeps one open
// between calls and, after a failed attempt, waits a growing pause before connecting again.
class PulseAudioDevices final : public AudioDevices {
public:
    // Under 100 ms so that a call made on the interface thread never stalls it noticeably.
    static constexpr std::chrono::milliseconds defaultBudget{90};

    explicit PulseAudioDevices(std::chrono::milliseconds budget = defaultBudget);

    [[nodiscard]] std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override;
    bool setDefaultDeviceMuted(AudioScope scope, bool muted) override;
    bool setDefaultDeviceVolume(AudioScope scope, double volume) override;
    [[nodiscard]] std::optional<std::vector<CaptureStream>> captureStreams() override;
    [[nodiscard]] std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(Scheduler& scheduler, std::function<void()> onChange) override;

private:
    std::chrono::milliseconds m_budget;
    std::mutex m_captureMutex;
    std::unique_ptr<pulse::Session> m_captureSession; // guarded by m_captureMutex
    pulse::ReconnectPause m_capturePause;             // guarded by m_captureMutex
};

} // namespace orvel
