#pragma once

#include "Platform/AudioDevices/AudioDevices.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace orvel {

// Whether another application is using a camera or a microphone right now. The probes read
// /proc and ask the sound server, so they may take a moment: call them off the interface thread.
namespace CaptureDevices {

// Where the camera probe looks: the process table and the folder of device nodes. Tests point
// both at temporary folders.
struct ScanRoots {
    QString processes = QStringLiteral("/proc");
    QString devices = QStringLiteral("/dev");
};

[[nodiscard]] qint64 currentProcessID();

// True when a process other than `ownProcessID` holds a video capture device (<devices>/videoN)
// open. Processes whose descriptors cannot be read (other users') are skipped.
[[nodiscard]] bool isCameraInUseByOtherProcess(const ScanRoots& roots = {},
                                               qint64 ownProcessID = currentProcessID());

// True when `target` (where a descriptor link points) names a video capture device node.
[[nodiscard]] bool isVideoDevicePath(QStringView target, QStringView deviceFolder);

// True when an application other than `ownProcessID` records from a microphone: a running
// recording stream that does not read a sink's monitor. False when no sound server answers.
[[nodiscard]] bool isMicrophoneInUseByOtherProcess(AudioDevices& devices = AudioDevices::system(),
                                                   qint64 ownProcessID = currentProcessID());

// The decision behind isMicrophoneInUseByOtherProcess, on a listing of recording streams.
[[nodiscard]] bool hasForeignMicrophoneCapture(const std::vector<CaptureStream>& streams,
                                               qint64 ownProcessID);

} // namespace CaptureDevices

} // namespace orvel
