#pragma once

#include "Platform/SystemStats/MemoryStats.h"
#include "Platform/SystemStats/SystemStatsRoots.h"
#include "SystemMetrics/MetricSource.h"

#include <QByteArray>

#include <optional>

namespace orvel {

// Memory pressure from the kernel's stall figures (per cent of the last ten seconds):
// critical once every non-idle task stalled on memory for this share of the time, warning once
// some task did. Below both, normal.
inline constexpr double criticalFullStall = 10.0;
inline constexpr double warningSomeStall = 10.0;
// Kernels without stall figures: the share of memory still available.
inline constexpr double criticalAvailableShare = 0.05;
inline constexpr double warningAvailableShare = 0.10;

// Bytes that can be given to programs without swapping: MemAvailable, or on kernels before
// 3.14 the estimate free + buffers + page cache + reclaimable slab − shared memory. Never more
// than MemTotal. Nothing without MemTotal, or without both MemAvailable and MemFree.
[[nodiscard]] std::optional<std::uint64_t> availableMemory(const MemInfo& info);

// used = total − available; compressed = the zswap pool; swap used = SwapTotal − SwapFree
// (0 when either is missing). Nothing when availableMemory() gives nothing.
[[nodiscard]] std::optional<MemoryReading> memoryReading(const MemInfo& info,
                                                         MemoryPressure pressure);

// The pressure from the stall figures when the kernel gives them, otherwise from the available
// share; normal when neither is known.
[[nodiscard]] MemoryPressure memoryPressure(const std::optional<MemoryStall>& stall,
                                            const MemInfo& info);

// Memory use from /proc/meminfo and the pressure from /proc/pressure/memory, both read on every
// sample (the stall figures are averages the kernel keeps, so polling them misses nothing).
class MemorySource final : public MetricSource {
public:
    explicit MemorySource(const SystemStatsRoots& roots = {});

    [[nodiscard]] MetricID id() const override { return MetricID::memory; }
    [[nodiscard]] TimeInterval interval(MetricPace pace) const override;
    // Leaves the reading as it was when /proc/meminfo cannot be read or lacks its totals.
    void sample(MetricsSnapshot& snapshot) override;

private:
    const QByteArray m_meminfoPath;
    const QByteArray m_pressurePath;
};

} // namespace orvel
