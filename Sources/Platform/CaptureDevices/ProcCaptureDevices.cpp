#include "Platform/CaptureDevices/ProcCaptureDevices.h"

#include <QFile>

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <utility>

namespace orvel {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

bool isAllDigits(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

bool holdsVideoDevice(const QByteArray& descriptorFolder, QStringView deviceFolder) {
    Directory descriptors(::opendir(descriptorFolder.constData()));
    if (!descriptors) {
        return false; // gone meanwhile, or another user's process
    }
    std::array<char, 4096> target{};
    while (const dirent* entry = ::readdir(descriptors.get())) {
        if (!isAllDigits(entry->d_name)) {
            continue;
        }
        const QByteArray link = descriptorFolder + '/' + entry->d_name;
        const ssize_t length = ::readlink(link.constData(), target.data(), target.size() - 1);
        if (length <= 0) {
            continue;
        }
        const QString path = QFile::decodeName(QByteArray(target.data(), length));
        if (isVideoDevicePath(path, deviceFolder)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isVideoDevicePath(QStringView target, QStringView deviceFolder) {
    const QString prefix = deviceFolder.toString() + QStringLiteral("/video");
    if (!target.startsWith(prefix)) {
        return false;
    }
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

bool ProcCaptureDevices::isCameraInUse() {
    const QByteArray processRoot = QFile::encodeName(m_roots.processes);
    Directory processes(::opendir(processRoot.constData()));
    if (!processes) {
        return false;
    }
    const QByteArray ownName = QByteArray::number(m_ownProcessID);
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!isAllDigits(entry->d_name) || ownName == entry->d_name) {
            continue;
        }
        if (holdsVideoDevice(processRoot + '/' + entry->d_name + "/fd", m_roots.devices)) {
            return true;
        }
    }
    return false;
}

bool ProcCaptureDevices::isMicrophoneInUse() {
    const auto streams = m_audio.captureStreams();
    return streams && hasForeignMicrophoneCapture(*streams, m_ownProcessID);
}

bool hasForeignMicrophoneCapture(const std::vector<CaptureStream>& streams, qint64 ownProcessID) {
    for (const CaptureStream& stream : streams) {
        // libpulse always tells the server our process id, so a stream without one is not ours.
        const bool isOwn = stream.processID && *stream.processID == ownProcessID;
        if (!isOwn && !stream.isCorked && !stream.readsMonitor) {
            return true;
        }
    }
    return false;
}

CaptureDevices& CaptureDevices::system() {
    static ProcCaptureDevices devices;
    return devices;
}

} // namespace orvel
