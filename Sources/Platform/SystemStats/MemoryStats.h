#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace orvel {

// The fields of /proc/meminfo that the memory figures are made of, in bytes. A field is absent
// when the kernel does not give it (MemAvailable came with 3.14, Zswap with 5.19) or its line
// is malformed.
struct MemInfo {
    std::optional<std::uint64_t> memTotal;
    std::optional<std::uint64_t> memFree;
    std::optional<std::uint64_t> memAvailable;
    std::optional<std::uint64_t> buffers;
    std::optional<std::uint64_t> cached;
    std::optional<std::uint64_t> sReclaimable;
    std::optional<std::uint64_t> shmem;
    std::optional<std::uint64_t> swapTotal;
    std::optional<std::uint64_t> swapFree;
    std::optional<std::uint64_t> zswap;

    friend bool operator==(const MemInfo&, const MemInfo&) = default;
};

// Reads "Name:   value kB" lines; values in kB are turned into bytes (saturating), values
// without a unit are taken as they stand. Unknown names are ignored.
[[nodiscard]] MemInfo parseMemInfo(QByteArrayView meminfo);

// The share of the last ten seconds in which tasks stalled waiting for memory, in per cent, from
// /proc/pressure/memory (pressure stall information, kernel 4.20 and later when built in and not
// switched off at boot). `some`: at least one task stalled; `full`: every non-idle task did.
struct MemoryStall {
    std::optional<double> someAverage10;
    std::optional<double> fullAverage10;

    friend bool operator==(const MemoryStall&, const MemoryStall&) = default;
};

// Nothing when the text holds neither line.
[[nodiscard]] std::optional<MemoryStall> parseMemoryStall(QByteArrayView pressure);

} // namespace orvel
