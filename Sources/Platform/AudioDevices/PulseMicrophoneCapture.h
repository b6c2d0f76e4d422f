#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "Platform/AudioDevices/MicrophoneCapture.h"

#include <chrono>

namespace orvel {

// Records the default source of PulseAudio (or of PipeWire's pulse server) through libpulse.
// Each recording runs its own connection and main loop on a thread of its own, so neither the
// start nor the audio ever waits on the caller's thread; ending a recording only signals that
// thread and never waits for it.
class PulseMicrophoneCapture final : public MicrophoneCapture {
public:
    // How long connecting and starting the stream may take before the start counts as failed.
    static constexpr std::chrono::milliseconds defaultStartBudget{2000};

    // The recordings' threads run on `longRunning` (none: the program's long-running pool).
    explicit PulseMicrophoneCapture(std::chrono::milliseconds startBudget = defaultStartBudget,
                                    BackgroundExecutor longRunning = {});

    [[nodiscard]] std::unique_ptr<MicrophoneRecording> record(const MicrophoneFormat& format,
                                                              Callbacks callbacks) override;

private:
    std::chrono::milliseconds m_startBudget;
    BackgroundExecutor m_longRunning;
};

} // namespace orvel
