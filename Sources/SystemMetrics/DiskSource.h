#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"
#include "Platform/SystemStats/VolumeStats.h"
#include "SystemMetrics/MetricSource.h"

#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// Of the volumes measured, the one nearest to full (the least free share), so that a full home
// file system is not hidden behind a roomy root one. A volume of size 0 is chosen only when
// there is no other. Nothing for an empty list.
[[nodiscard]] std::optional<VolumeCapacity>
fullestVolume(const std::vector<VolumeCapacity>& volumes);

// The capacity of the file systems that hold the watched paths (by default the root and the
// home folder, which are often separate file systems on Linux), reported as the fullest one,
// with its label as its name.
class DiskSource final : public MetricSource {
public:
    // "/" and the home folder.
    [[nodiscard]] static QStringList standardVolumePaths();

    explicit DiskSource(QStringList volumePaths = standardVolumePaths(),
                        SystemStatsRoots roots = {});

    [[nodiscard]] MetricID id() const override { return MetricID::disk; }
    [[nodiscard]] TimeInterval interval(MetricPace pace) const override;
    // Leaves the reading as it was when no watched path can be measured.
    void sample(MetricsSnapshot& snapshot) override;

private:
    std::optional<QString> volumeName(DeviceNumber device);

    const QStringList m_volumePaths;
    const SystemStatsRoots m_roots;
    // Labels change only when a file system is relabelled or remounted, so each device's label
    // is looked up once.
    std::mutex m_lock;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<QString>> m_names;
};

} // namespace orvel
