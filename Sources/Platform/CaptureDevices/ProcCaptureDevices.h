#pragma once

#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/CaptureDevices/CaptureDevices.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace orvel {

// Capture devices on Linux: a camera is in use when another process holds a /dev/videoN node
// open (read from its descriptors under /proc; not read at all while no such node exists), a
// microphone when another application has a
// running recording stream on the sound server that does not read a sink's monitor.
class ProcCaptureDevices final : public CaptureDevices {
public:
    // Where the camera probe looks: the process table and the folder of device nodes. Tests
    // point both at temporary folders.
    struct ScanRoots {
        QString processes = QStringLiteral("/proc");
        QString devices = QStringLiteral("/dev");
    };

    // Scans /proc and /dev for this process; `audio` lists the recording streams.
    explicit ProcCaptureDevices(AudioDevices& audio);
    // `ownProcessID` is the process whose devices and streams do not count.
    ProcCaptureDevices(AudioDevices& audio, ScanRoots roots,
                       qint64 ownProcessID = currentProcessID());

    // Processes whose descriptors cannot be read (other users') are skipped.
    [[nodiscard]] bool isCameraInUse() override;
    [[nodiscard]] bool isMicrophoneInUse() override;

    [[nodiscard]] static qint64 currentProcessID();

private:
    AudioDevices& m_audio;
    const ScanRoots m_roots;
    const qint64 m_ownProcessID;
};

// Whether the device folder holds a video capture node (/dev/videoN) at all.
[[nodiscard]] bool hasVideoDevice(const QString& deviceFolder);

// True when `target` (where a descriptor link points) names a video capture device node.
[[nodiscard]] bool isVideoDevicePath(QStringView target, QStringView deviceFolder);

// The microphone decision on a listing of recording streams: a running stream, not reading a
// monitor, of a process other than `ownProcessID`.
[[nodiscard]] bool hasForeignMicrophoneCapture(const std::vector<CaptureStream>& streams,
                                               qint64 ownProcessID);

} // namespace orvel
