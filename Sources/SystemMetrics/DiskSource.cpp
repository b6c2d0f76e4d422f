/*
 * Measures the file systems behind a list of paths and reports the one with the least free share.
 * sample() skips paths it cannot measure, lets fullestVolume() choose and asks volumeName() for
 * the label, which is kept per device under m_lock.
 */
#include "SystemMetrics/DiskSource.h"

#include <QDir>

namespace orvel {

std::optional<VolumeCapacity> fullestVolume(const std::vector<VolumeCapacity>& volumes) {
    std::optional<VolumeCapacity> fullest;
    auto freeShare = [](const VolumeCapacity& volume) {
        return static_cast<double>(volume.free) / static_cast<double>(volume.total);
    };
    // Shares decide, not sizes: 50 free of 500 (0.1) wins over 20 free of 100 (0.2). On a tie the
    // earlier volume stays, and the size checks come first so that no share divides by 0.
    for (const VolumeCapacity& volume : volumes) {
        if (!fullest) {
            fullest = volume;
        } else if (volume.total > 0 &&
                   (fullest->total <= 0 || freeShare(volume) < freeShare(*fullest))) {
            fullest = volume;
        }
    }
    return fullest;
}

QStringList DiskSource::standardVolumePaths() {
    return {QStringLiteral("/"), QDir::homePath()};
}

DiskSource::DiskSource(QStringList volumePaths, SystemStatsRoots roots)
    : m_volumePaths(std::move(volumePaths))
    , m_roots(std::move(roots)) {}

TimeInterval DiskSource::interval(MetricPace pace) const {
    return pace == MetricPace::detail ? 10 : 30;
}

void DiskSource::sample(MetricsSnapshot& snapshot) {
    std::vector<VolumeCapacity> volumes;
    volumes.reserve(static_cast<std::size_t>(m_volumePaths.size()));
    for (const QString& path : m_volumePaths) {
        if (const auto capacity = readVolumeCapacity(path)) {
            volumes.push_back(*capacity);
        }
    }
    const auto fullest = fullestVolume(volumes);
    if (!fullest) {
        return;
    }
    snapshot.disk = DiskReading{volumeName(fullest->device), fullest->free, fullest->total};
}

std::optional<QString> DiskSource::volumeName(DeviceNumber device) {
    const std::pair key{device.major, device.minor};
    {
        std::lock_guard lock(m_lock);
        if (const auto known = m_names.find(key); known != m_names.end()) {
            return known->second;
        }
    }
    // The label is read without the lock, so a slow lookup holds up no other caller. If two
    // threads get here together, emplace keeps the first entry. A missing label is stored too and
    // not looked up again.
    auto name = readVolumeLabel(device, m_roots);
    std::lock_guard lock(m_lock);
    m_names.emplace(key, name);
    return name;
}

} // namespace orvel
