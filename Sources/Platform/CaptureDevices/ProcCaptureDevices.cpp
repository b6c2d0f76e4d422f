/*
 * Tells whether another process uses a camera, from the descriptor links under the process folder,
 * or a microphone, from the sound server's recording streams. Both probes leave out the process ID
 * given at construction. Nothing is cached, so each question scans or lists again.
 */
#include "Platform/CaptureDevices/ProcCaptureDevices.h"

#include "Platform/FileSystem/ProcessFiles.h"

#include <QDir>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace orvel {

bool isVideoDevicePath(QStringView target, QStringView deviceFolder) {
    const QString prefix = deviceFolder.toString() + QStringLiteral("/video");
    if (!target.startsWith(prefix)) {
        return false;
    }
    // With the folder /dev, "/dev/video0" leaves "0" and passes; "/dev/video" leaves nothing and
    // "/dev/video-cam" leaves "-cam", so both fail.
    const QStringView number = target.mid(prefix.size());
    if (number.isEmpty()) {
        return false;
    }
    for (const QChar character : number) {
        if (!character.isDigit()) {
            return false;
        }
    }
    return true;
}

ProcCaptureDevices::ProcCaptureDevices(AudioDevices& audio)
    : ProcCaptureDevices(audio, ScanRoots{}) {}

ProcCaptureDevices::ProcCaptureDevices(AudioDevices& audio, ScanRoots roots, qint64 ownProcessID)
    : m_audio(audio)
    , m_roots(std::move(roots))
    , m_ownProcessID(ownProcessID) {}

qint64 ProcCaptureDevices::currentProcessID() {
    return static_cast<qint64>(::getpid());
}

bool hasVideoDevice(const QString& deviceFolder) {
    // QDir lists device nodes only with the System filter; Files also admits the ordinary files of
    // a temporary folder. The wildcard matches names such as "video-cam" too, hence the stricter
    // check below.
    const QStringList nodes =
        QDir(deviceFolder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    return std::ranges::any_of(nodes, [&](const QString& node) {
        return isVideoDevicePath(deviceFolder + u'/' + node, deviceFolder);
    });
}

bool ProcCaptureDevices::isCameraInUse() {
    // Without a camera node nobody can hold one: the pass over every process's descriptors is
    // skipped (most desktops without a camera, every headless machine).
    if (!hasVideoDevice(m_roots.devices)) {
        return false;
    }
    for (const qint64 processID : processfiles::processIDs(m_roots.processes)) {
        if (processID == m_ownProcessID) {
            continue;
        }
        const bool holdsCamera = processfiles::anyOpenFile(
            processID,
            [&](const QString& target) { return isVideoDevicePath(target, m_roots.devices); },
            m_roots.processes);
        if (holdsCamera) {
            return true;
        }
    }
    return false;
}

bool ProcCaptureDevices::isMicrophoneInUse() {
    // No listing at all counts as not in use, the same as an empty one.
    const auto streams = m_audio.captureStreams();
    return streams && hasForeignMicrophoneCapture(*streams, m_ownProcessID);
}

bool hasForeignMicrophoneCapture(const std::vector<CaptureStream>& streams, qint64 ownProcessID) {
    for (const CaptureStream& stream : streams) {
        // libpulse always tells the server our process id, so a stream without one is not ours.
        const bool isOwn = stream.processID && *stream.processID == ownProcessID;
        // For own process 100, a running microphone stream of process 200 counts; it stops
        // counting once corked or when it reads a monitor.
        if (!isOwn && !stream.isCorked && !stream.readsMonitor) {
            return true;
        }
    }
    return false;
}

CaptureDevices& CaptureDevices::system() {
    // Built on the first call and shared from then on; it keeps a reference to the audio devices,
    // not a copy.
    static ProcCaptureDevices devices(AudioDevices::system());
    return devices;
}

} // namespace orvel
