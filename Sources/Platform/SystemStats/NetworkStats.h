#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// The byte counters of one network interface since it came up.
struct InterfaceCounters {
    QByteArray name;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
};

// The interfaces of /proc/net/dev, in the kernel's order. The two header lines and lines that do
// not hold a name and at least nine whole-number columns are left out. Old kernels write large
// receive counters right after the colon ("eth0:1234"), which is read the same.
[[nodiscard]] std::vector<InterfaceCounters> parseNetworkDevices(QByteArrayView procNetDev);

// The sums of the counters of the interfaces that `counts` accepts.
struct NetworkTotals {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    friend bool operator==(const NetworkTotals&, const NetworkTotals&) = default;
};

template <typename Accept>
NetworkTotals sumNetworkCounters(const std::vector<InterfaceCounters>& interfaces, Accept counts) {
    NetworkTotals totals;
    for (const InterfaceCounters& counters : interfaces) {
        if (counts(QByteArrayView(counters.name))) {
            totals.received += counters.received;
            totals.sent += counters.sent;
        }
    }
    return totals;
}

} // namespace orvel
