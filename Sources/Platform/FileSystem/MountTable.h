#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace orvel {

// One line of /proc/<pid>/mountinfo: which device is mounted where, and as what.
struct MountEntry {
    quint32 major = 0;
    quint32 minor = 0;
    QString mountPoint;
    QString fileSystemType;
    QString source;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

inline const QString defaultMountInfoPath = QStringLiteral("/proc/self/mountinfo");

// The entries of a mountinfo text in its order (later mounts last); malformed lines are skipped.
// Escaped characters ("\040" for a space) are decoded.
[[nodiscard]] std::vector<MountEntry> parseMountInfo(const QByteArray& text);

// Reads and parses the file; empty when it cannot be read.
[[nodiscard]] std::vector<MountEntry> readMountInfo(const QString& path = defaultMountInfoPath);

// Network file systems: NFS, SMB (cifs, smb3), sshfs, 9p and Ceph, in the kernel or through FUSE.
[[nodiscard]] bool isNetworkFileSystem(QStringView fileSystemType);

// A disk image attached as a loop device: "/dev/loopN" or one of its partitions "/dev/loopNpM".
[[nodiscard]] bool isLoopDevice(QStringView source);
// The loop device of a loop device or of one of its partitions; empty for other devices.
[[nodiscard]] QString loopDeviceOf(QStringView source);

// The mount holding a (standardized, absolute) `path`. With the entry's device (major, minor),
// the mounts of that device are the candidates: the one whose mount point contains the path
// most closely, else the last mounted. Without a device (the entry cannot be examined, as on a
// lost network share), the mount whose point contains the path most closely.
[[nodiscard]] std::optional<MountEntry>
mountHolding(const std::vector<MountEntry>& mounts, QStringView path,
             std::optional<std::pair<quint32, quint32>> device);

} // namespace orvel
