/*
 * Answers from atomic flags and counts each question, so threads need no lock.
 */
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"

namespace orvel {

bool InProcessCaptureDevices::isCameraInUse() {
    ++m_cameraQueries;
    return m_camera;
}

bool InProcessCaptureDevices::isMicrophoneInUse() {
    ++m_microphoneQueries;
    return m_microphone;
}

} // namespace orvel
