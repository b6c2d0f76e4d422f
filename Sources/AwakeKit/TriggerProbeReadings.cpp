/*
 * Turns raw platform reports into single fields of the sample: processor share, battery level,
 * external power, volume names and process names. The functions keep no state between calls, so
 * the caller passes in the earlier tick counters. Missing or unusable input gives a neutral result
 * or is skipped, and no error is reported.
 */
#include "AwakeKit/TriggerProbeReadings.h"

#include "Platform/SystemStats/ProcessStats.h"

#include <cmath>

namespace orvel::triggerprobe {

CPUTicks machineTicks(const std::vector<CoreTicks>& cores) {
    CPUTicks total;
    for (const CoreTicks& core : cores) {
        total.user += core.ticks.user;
        total.system += core.ticks.system;
        total.idle += core.ticks.idle;
        total.nice += core.ticks.nice;
    }
    return total;
}

double busyFraction(const std::optional<CPUTicks>& previous, const CPUTicks& current) {
    CPUTicks span = current;
    // One falling counter is enough to discard the whole difference, and `span` then stays at the
    // full counts of `current`.
    if (previous && previous->user <= current.user && previous->system <= current.system &&
        previous->idle <= current.idle && previous->nice <= current.nice) {
        // From user 100, system 50, idle 800, nice 0 to 130, 60, 860, 0 the span is 30, 10, 60, 0:
        // busy 40 of 100, so 0.4.
        span = CPUTicks{current.user - previous->user, current.system - previous->system,
                        current.idle - previous->idle, current.nice - previous->nice};
    }
    const double busy = double(span.user) + double(span.system) + double(span.nice);
    const double all = busy + double(span.idle);
    return all > 0 ? busy / all : 0.0;
}

std::int64_t batteryPercent(const std::optional<PowerSourcesInfo>& info) {
    if (!info) {
        return 100;
    }
    for (const PowerSourceDescription& source : info->sources) {
        if (source.currentCapacity && source.maxCapacity && *source.maxCapacity > 0) {
            // A charge of 25 out of 200 is 12.5, which rounds to 13. Later sources are not looked
            // at.
            return std::llround(double(*source.currentCapacity) / double(*source.maxCapacity) *
                                100.0);
        }
    }
    return 100;
}

bool isOnPower(const std::optional<PowerSourcesInfo>& info) {
    return info && info->isOnExternalPower;
}

QSet<QString> visibleVolumeNames(const QList<MountedVolume>& volumes) {
    // The trailing slashes keep a path such as "/mntdata" from matching, and the size check below
    // leaves out the bare folder "/mnt/".
    static const QStringList visibleFolders{QStringLiteral("/media/"),
                                            QStringLiteral("/run/media/"), QStringLiteral("/mnt/")};
    QSet<QString> names;
    for (const MountedVolume& volume : volumes) {
        const bool isRoot = volume.rootPath == QStringLiteral("/");
        const bool visible =
            isRoot ||
            std::any_of(visibleFolders.begin(), visibleFolders.end(), [&](const QString& folder) {
                return volume.rootPath.startsWith(folder) && volume.rootPath.size() > folder.size();
            });
        if (!visible || !volume.isReady) {
            continue;
        }
        QString name = volume.label;
        if (name.isEmpty()) {
            name = isRoot ? QStringLiteral("/")
                          : volume.rootPath.section(u'/', -1, -1, QString::SectionSkipEmpty);
        }
        if (!name.isEmpty()) {
            // The result is a set, so two volumes with the same name appear once.
            names.insert(name);
        }
    }
    return names;
}

QSet<QString> processNames(const QString& procRoot) {
    QSet<QString> names;
    const auto ids = listProcessIDs(procRoot);
    if (!ids) {
        return names;
    }
    ProcessFiles files(procRoot);
    for (const std::int32_t pid : *ids) {
        // A process can exit between the listing and this read, so a failure skips that process
        // and keeps the rest.
        if (!files.readStat(pid)) {
            continue;
        }
        const auto stat = parseProcessStat(files.contents());
        if (!stat) {
            continue;
        }
        if (const auto name = files.name(pid, stat->command); name && !name->isEmpty()) {
            // Lower-casing before the insert merges names that differ only in case.
            names.insert(name->toLower());
        }
    }
    return names;
}

} // namespace orvel::triggerprobe
