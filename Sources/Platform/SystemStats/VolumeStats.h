#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// The device number of a mounted file system, as stat(2) gives it for any file on it and as
// /proc/self/mountinfo lists it.
struct DeviceNumber {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;

    friend bool operator==(const DeviceNumber&, const DeviceNumber&) = default;
};

// The capacity of the file system holding a path, in bytes, the way df(1) counts it: `free` is
// what an unprivileged user may still write, `total` is what is used plus that. Blocks reserved
// for root count neither as used nor as free, so total − free is the space actually used and the
// used share is df's "Use%".
struct VolumeCapacity {
    std::int64_t free = 0;
    std::int64_t total = 0;
    DeviceNumber device;

    friend bool operator==(const VolumeCapacity&, const VolumeCapacity&) = default;
};

// The capacity from statvfs(3)'s block counts (the device left unset): used = blocks − bfree,
// total = used + bavail, free = bavail. Saturates instead of overflowing.
[[nodiscard]] VolumeCapacity volumeCapacity(std::uint64_t blocks, std::uint64_t freeBlocks,
                                            std::uint64_t availableBlocks, std::uint64_t blockSize);

// statvfs(3) and stat(2) of the path; nothing when either fails.
[[nodiscard]] std::optional<VolumeCapacity> readVolumeCapacity(const QString& path);

// One line of /proc/<pid>/mountinfo.
struct VolumeMountEntry {
    DeviceNumber device;
    QString mountPoint;
    QString fileSystemType;
    QString source;

    friend bool operator==(const VolumeMountEntry&, const VolumeMountEntry&) = default;
};

// The mounts, in the kernel's order; malformed lines are skipped. Octal escapes ("\040" for a
// space) are decoded.
[[nodiscard]] QList<VolumeMountEntry> parseMountInfo(QByteArrayView mountinfo);

// Decodes the "\xHH" escapes that udev writes into the names of /dev/disk/by-label links
// ("Ev\x20Diski" is "Ev Diski"), then reads the bytes as UTF-8.
[[nodiscard]] QString decodeDeviceLinkName(QStringView name);

// The label of the file system mounted from `device`: the by-label link under /dev/disk that
// leads to the block device named as the mount's source. Nothing for a file system without a
// label, one that is not mounted from a block device (tmpfs, overlay, network shares) or when
// a file cannot be read.
[[nodiscard]] std::optional<QString> readVolumeLabel(DeviceNumber device,
                                                     const SystemStatsRoots& roots = {});

} // namespace orvel
