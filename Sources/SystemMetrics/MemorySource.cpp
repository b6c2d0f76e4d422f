/*
 * Works out memory use and memory pressure from /proc/meminfo and the kernel's stall figures.
 * sample() reads both files, memoryPressure() judges by the stall figures or, without them, by the
 * available share, and memoryReading() puts the result together. The used amount and the fallback
 * share both rest on availableMemory().
 */
#include "SystemMetrics/MemorySource.h"

#include "Platform/SystemStats/KernelFile.h"

#include <QFile>

#include <limits>

namespace orvel {

namespace {

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    // The test subtracts from the maximum, because adding first would already have wrapped.
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

} // namespace

std::optional<std::uint64_t> availableMemory(const MemInfo& info) {
    if (!info.memTotal) {
        return std::nullopt;
    }
    std::uint64_t available = 0;
    if (info.memAvailable) {
        available = *info.memAvailable;
    } else if (info.memFree) {
        available =
            saturatingAdd(saturatingAdd(*info.memFree, info.buffers.value_or(0)),
                          saturatingAdd(info.cached.value_or(0), info.sReclaimable.value_or(0)));
        // Shared memory is counted in the page cache but cannot simply be dropped, so it comes off
        // again. Free 500, buffers 100, cached 900, reclaimable 200 and shared 300 give 1400.
        // Stopping at 0 keeps the unsigned result from wrapping.
        const std::uint64_t shared = info.shmem.value_or(0);
        available = available > shared ? available - shared : 0;
    } else {
        return std::nullopt;
    }
    // The cap lets memoryReading() subtract this from the total without wrapping.
    return std::min(available, *info.memTotal);
}

std::optional<MemoryReading> memoryReading(const MemInfo& info, MemoryPressure pressure) {
    const auto available = availableMemory(info);
    if (!available) {
        return std::nullopt;
    }
    MemoryReading reading;
    reading.total = *info.memTotal;
    reading.used = reading.total - *available;
    reading.compressed = info.zswap.value_or(0);
    // Without both figures, or with no swap in use, swapUsed keeps its default; the comparison
    // also keeps the subtraction from wrapping.
    if (info.swapTotal && info.swapFree && *info.swapTotal > *info.swapFree) {
        reading.swapUsed = *info.swapTotal - *info.swapFree;
    }
    reading.pressure = pressure;
    return reading;
}

MemoryPressure memoryPressure(const std::optional<MemoryStall>& stall, const MemInfo& info) {
    // Stall figures, when there are any, decide alone, however little memory is available. A
    // missing average counts as 0, and the critical test comes first because both limits may be
    // passed at once.
    if (stall) {
        if (stall->fullAverage10.value_or(0) >= criticalFullStall) {
            return MemoryPressure::critical;
        }
        if (stall->someAverage10.value_or(0) >= warningSomeStall) {
            return MemoryPressure::warning;
        }
        return MemoryPressure::normal;
    }
    const auto available = availableMemory(info);
    // An available amount implies that memTotal is set, so the dereference holds; a total of 0
    // would divide by zero below.
    if (!available || *info.memTotal == 0) {
        return MemoryPressure::normal;
    }
    const double share = static_cast<double>(*available) / static_cast<double>(*info.memTotal);
    if (share < criticalAvailableShare) {
        return MemoryPressure::critical;
    }
    if (share < warningAvailableShare) {
        return MemoryPressure::warning;
    }
    return MemoryPressure::normal;
}

MemorySource::MemorySource(const SystemStatsRoots& roots)
    : m_meminfoPath(QFile::encodeName(roots.proc + QStringLiteral("/meminfo")))
    , m_pressurePath(QFile::encodeName(roots.proc + QStringLiteral("/pressure/memory"))) {}

TimeInterval MemorySource::interval(MetricPace pace) const {
    return pace == MetricPace::detail ? 1 : 2;
}

void MemorySource::sample(MetricsSnapshot& snapshot) {
    QByteArray text;
    // When the file cannot be read, the snapshot's memory reading stays as it was.
    if (!readKernelFile(m_meminfoPath, text)) {
        return;
    }
    // Parsed before the stall file is read, since that read reuses `text`.
    const MemInfo info = parseMemInfo(text);
    // Missing when the kernel has no stall figures or they are switched off at boot.
    const std::optional<MemoryStall> stall =
        readKernelFile(m_pressurePath, text) ? parseMemoryStall(text) : std::nullopt;
    if (auto reading = memoryReading(info, memoryPressure(stall, info))) {
        snapshot.memory = *reading;
    }
}

} // namespace orvel
