#pragma once

#include "Platform/CaptureDevices/CaptureDevices.h"

#include <atomic>

namespace orvel {

// Capture devices whose answers a test sets; every question is counted. Safe to use from
// several threads.
class InProcessCaptureDevices final : public CaptureDevices {
public:
    void setCameraInUse(bool inUse) { m_camera = inUse; }
    void setMicrophoneInUse(bool inUse) { m_microphone = inUse; }
    [[nodiscard]] int cameraQueryCount() const { return m_cameraQueries; }
    [[nodiscard]] int microphoneQueryCount() const { return m_microphoneQueries; }

    [[nodiscard]] bool isCameraInUse() override;
    [[nodiscard]] bool isMicrophoneInUse() override;

private:
    std::atomic<bool> m_camera{false};
    std::atomic<bool> m_microphone{false};
    std::atomic<int> m_cameraQueries{0};
    std::atomic<int> m_microphoneQueries{0};
};

} // namespace orvel
