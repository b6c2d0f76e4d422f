/*
 * Turns the text of the kernel's memory files into optional figures, line by line and field by
 * field. A value that cannot be parsed leaves its own figure empty without spoiling the others.
 */
#include "Platform/SystemStats/MemoryStats.h"

#include "Platform/SystemStats/TextFields.h"

#include <limits>

namespace orvel {

namespace {

// Expects the name to be consumed already and reads the number and unit after it: "16384 kB" gives
// 16777216, a bare "5" gives 5, and any other unit gives nothing.
std::optional<std::uint64_t> bytesOf(FieldReader& fields) {
    const auto number = fields.next();
    const auto value = number ? parseUnsigned(*number) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    const auto unit = fields.next();
    if (!unit) {
        return value;
    }
    if (*unit != "kB") {
        return std::nullopt;
    }
    // The largest count whose product with 1024 still fits; anything above it is capped instead of
    // wrapping round to a small number.
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max() / 1024;
    return *value > largest ? std::numeric_limits<std::uint64_t>::max() : *value * 1024;
}

// Returns the member to fill, or null for names that are not collected. The whole word is
// compared, colon included, so "SwapCached:" is not taken for "Cached:".
std::optional<std::uint64_t>* fieldNamed(MemInfo& info, QByteArrayView name) {
    struct Entry {
        const char* name;
        std::optional<std::uint64_t> MemInfo::*field;
    };
    static constexpr Entry entries[] = {
        {"MemTotal:", &MemInfo::memTotal},
        {"MemFree:", &MemInfo::memFree},
        {"MemAvailable:", &MemInfo::memAvailable},
        {"Buffers:", &MemInfo::buffers},
        {"Cached:", &MemInfo::cached},
        {"SReclaimable:", &MemInfo::sReclaimable},
        {"Shmem:", &MemInfo::shmem},
        {"SwapTotal:", &MemInfo::swapTotal},
        {"SwapFree:", &MemInfo::swapFree},
        {"Zswap:", &MemInfo::zswap},
    };
    for (const Entry& entry : entries) {
        if (name == entry.name) {
            return &(info.*entry.field);
        }
    }
    return nullptr;
}

} // namespace

MemInfo parseMemInfo(QByteArrayView meminfo) {
    MemInfo info;
    LineReader lines(meminfo);
    while (auto line = lines.next()) {
        FieldReader fields(*line);
        const auto name = fields.next();
        if (!name) {
            continue;
        }
        if (auto* field = fieldNamed(info, *name)) {
            *field = bytesOf(fields);
        }
    }
    return info;
}

// Picks the ten-second average from the "some" and "full" lines. A line without a readable average
// counts as absent, and the result is empty only if both are.
std::optional<MemoryStall> parseMemoryStall(QByteArrayView pressure) {
    MemoryStall stall;
    LineReader lines(pressure);
    while (auto line = lines.next()) {
        FieldReader fields(*line);
        const auto kind = fields.next();
        if (!kind || (*kind != "some" && *kind != "full")) {
            continue;
        }
        std::optional<double> average10;
        while (auto field = fields.next()) {
            if (field->startsWith("avg10=")) {
                // Skips the six characters of "avg10=", so "avg10=0.25" yields 0.25. The equals
                // sign in the prefix keeps longer names from matching.
                average10 = parseReal(field->sliced(6));
            }
        }
        (*kind == "some" ? stall.someAverage10 : stall.fullAverage10) = average10;
    }
    if (!stall.someAverage10 && !stall.fullAverage10) {
        return std::nullopt;
    }
    return stall;
}

} // namespace orvel
