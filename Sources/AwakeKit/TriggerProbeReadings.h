#pragma once

#include "Platform/PowerSources/PowerSources.h"
#include "Platform/SystemStats/ProcessorStats.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The pure steps of the trigger environment's system sample: each turns what the platform
// reported into one field, so that fixtures can test them.
namespace orvel::triggerprobe {

// The machine-wide counters: the sum over the cores of /proc/stat.
[[nodiscard]] CPUTicks machineTicks(const std::vector<CoreTicks>& cores);

// The busy share (user, system and nice over all four groups) of the ticks counted between two
// polls, 0 to 1. Without an earlier poll, or when the counters went back (a core went offline),
// the share since start-up. 0 when no tick was counted.
[[nodiscard]] double busyFraction(const std::optional<CPUTicks>& previous, const CPUTicks& current);

// The first power source with both capacities and a maximum above 0, as whole per cent (halves
// away from zero); 100 when the sources are unknown or none qualifies (a desktop has none).
[[nodiscard]] std::int64_t batteryPercent(const std::optional<PowerSourcesInfo>& info);
// On external power; false while the sources are unknown.
[[nodiscard]] bool isOnPower(const std::optional<PowerSourcesInfo>& info);

// One mounted file system.
struct MountedVolume {
    QString rootPath;
    // The file system's label; empty when it has none.
    QString label;
    bool isReady = true;
};

// The volumes a person sees in the file manager: the root file system and what is mounted
// under /media, /run/media and /mnt. The name is the label, or else the mount point's last
// component ("/" for an unlabelled root). Volumes that are not ready are left out.
[[nodiscard]] QSet<QString> visibleVolumeNames(const QList<MountedVolume>& volumes);

// The programs running under `procRoot`, lower-cased. The kernel's name is cut at 15 bytes, so
// a name of that length is completed from the program's executable.
[[nodiscard]] QSet<QString> processNames(const QString& procRoot);

} // namespace orvel::triggerprobe
