#pragma once

namespace orvel {

// Whether another application is using a camera or a microphone right now. The answers come
// from the operating system and the sound server, so a call may take a moment: ask off the
// interface thread. Implementations are safe to call from any thread.
class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;

    // True when a process other than this one holds a video capture device open.
    [[nodiscard]] virtual bool isCameraInUse() = 0;
    // True when an application other than this one records from a microphone. False when no
    // sound server answers.
    [[nodiscard]] virtual bool isMicrophoneInUse() = 0;

    // The process-wide implementation: /proc and the session's sound server.
    static CaptureDevices& system();
};

} // namespace orvel
