#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// The cumulative tick counters of one logical core since start-up, folded into four groups.
// From the kernel's ten columns: `user` is user time (guest time included, as the kernel counts
// it), `system` is system, interrupt, soft-interrupt and steal time (the core was not free for
// us), `idle` is idle and I/O-wait time, `nice` is nice time (guest-nice included).
struct CPUTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    friend bool operator==(const CPUTicks&, const CPUTicks&) = default;
};

// One core's counters with the core's number (the N of its "cpuN" line). Offline cores have no
// line, so the numbers may have gaps.
struct CoreTicks {
    int core = 0;
    CPUTicks ticks;

    friend bool operator==(const CoreTicks&, const CoreTicks&) = default;
};

// The per-core lines of /proc/stat, in the kernel's order. The machine-wide "cpu" line is not
// included. Kernels before 2.6 give four columns and later ones up to ten; missing columns count
// as 0. Nothing when the text has no core line or a core line is malformed (fewer than four
// columns, or a column that is not a whole number).
[[nodiscard]] std::optional<std::vector<CoreTicks>> parseProcessorTicks(QByteArrayView procStat);

// The one-, five- and fifteen-minute load averages of /proc/loadavg; nothing unless all three
// are there and are numbers.
[[nodiscard]] std::optional<std::array<double, 3>> parseLoadAverages(QByteArrayView loadavg);

// A kernel CPU list such as "0-3,8-11" (sysfs "cpus" files), as sorted core numbers. Nothing
// for an empty or malformed list.
[[nodiscard]] std::optional<std::vector<int>> parseCPUList(QByteArrayView list);

// The machine's two kinds of cores, by core number. Both empty when the cores are all of one
// kind or the kind cannot be told.
struct CoreClusters {
    std::vector<int> efficiency;
    std::vector<int> performance;

    [[nodiscard]] bool isEmpty() const { return efficiency.empty() || performance.empty(); }
    friend bool operator==(const CoreClusters&, const CoreClusters&) = default;
};

// Hybrid processors describe their cores in sysfs: Intel's as the "cpu_core" (performance) and
// "cpu_atom" (efficiency) devices, ARM's by the relative capacity of each core (the cores of
// the lowest capacity are the efficiency cores, all others performance cores).
[[nodiscard]] CoreClusters readCoreClusters(const SystemStatsRoots& roots = {});

} // namespace orvel
