/*
 * Turns raw readings into the fractions that alert rules and display texts use, with a zero total
 * giving 0 instead of a division by zero.
 */
#include "SystemMetrics/MetricReadings.h"

namespace orvel {

double level(MemoryPressure pressure) {
    switch (pressure) {
    case MemoryPressure::normal:
        return 0.0;
    case MemoryPressure::warning:
        return 0.5;
    case MemoryPressure::critical:
        return 1.0;
    }
    // Reached only by a value outside the enumerators, which then counts as no pressure.
    return 0.0;
}

double MemoryReading::fraction() const {
    return total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total);
}

double DiskReading::fraction() const {
    if (total == 0) {
        return 0.0;
    }
    // Wrapping subtraction: the figures come from the kernel and never span the whole range.
    const auto used = static_cast<std::int64_t>(static_cast<std::uint64_t>(total) -
                                                static_cast<std::uint64_t>(free));
    // Signed and not clamped: total 100 with free 120 gives −0.2.
    return static_cast<double>(used) / static_cast<double>(total);
}

double DiskReading::freeFraction() const {
    return total == 0 ? 0.0 : static_cast<double>(free) / static_cast<double>(total);
}

} // namespace orvel
