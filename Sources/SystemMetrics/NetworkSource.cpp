/*
 * Turns the kernel's running byte counters per network interface into one download and one upload
 * speed. Each sample parses the device table, keeps the interfaces that pass the prefix filter,
 * exchanges them for the previous baseline under the lock, and does its arithmetic on local
 * copies. A reading therefore needs two successful samples in a row with no invalidate() between
 * them. The rate, processor share and sample time helpers hold no state.
 */
#include "SystemMetrics/NetworkSource.h"

#include "Platform/SystemStats/KernelFile.h"
#include "Platform/SystemStats/NetworkStats.h"

#include <QFile>

#include <ctime>

namespace orvel {

namespace {

// Loopback, then tunnels (utun, gif, stf; tun, tap, wg, tunl, sit, gre, ip6tnl, ip6gre, vti),
// peer-to-peer wireless (awdl, llw, p2p-), the internal link of a paired device (anpi), and the
// interfaces that mirror traffic a real interface already carries: the host side of container
// links (veth), the container and virtual-machine bridges (docker, br-, virbr) and the
// traffic-shaping mirrors (ifb).
constexpr QByteArrayView excludedPrefixes[] = {
    "lo",      "utun", "gif",  "stf",    "awdl", "llw",    "anpi",   "tun",
    "tap",     "wg",   "tunl", "sit",    "gre",  "ip6tnl", "ip6gre", "ip_vti",
    "ip6_vti", "p2p-", "veth", "docker", "br-",  "virbr",  "ifb",
};

} // namespace

// Matches beginnings only: "br-1a2b" is left out by "br-", while "br0" and "eth0" match no prefix
// and count.
bool countsTowardNetworkTotal(QByteArrayView interfaceName) {
    for (const QByteArrayView prefix : excludedPrefixes) {
        if (interfaceName.startsWith(prefix)) {
            return false;
        }
    }
    return true;
}

// The temporary UTF-8 bytes live until the end of the full expression, so the view stays valid
// throughout the call.
bool countsTowardNetworkTotal(const QString& interfaceName) {
    return countsTowardNetworkTotal(QByteArrayView(interfaceName.toUtf8()));
}

std::optional<double> networkRate(std::optional<std::uint64_t> previous, std::uint64_t current,
                                  TimeInterval elapsed) {
    // The order check must come before the unsigned subtraction, which would otherwise wrap to a
    // huge value. Writing !(elapsed > 0) also rejects NaN.
    if (!previous || current < *previous || !(elapsed > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(current - *previous) / elapsed;
}

std::optional<double> processCPUShare(std::optional<std::uint64_t> previous, std::uint64_t current,
                                      TimeInterval elapsed) {
    if (!previous || current < *previous || !(elapsed > 0)) {
        return std::nullopt;
    }
    // Nanoseconds become seconds first: 1,500,000,000 ns used over 3 s gives 0.5. A process busy
    // on several cores can exceed 1.
    return static_cast<double>(current - *previous) / 1e9 / elapsed;
}

TimeInterval sampleInstant(const MetricsSnapshot& snapshot) {
    if (snapshot.timestamp) {
        return *snapshot.timestamp;
    }
    // The boot-time clock keeps counting during suspend and ignores changes to the wall clock.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

NetworkSource::NetworkSource(const SystemStatsRoots& roots)
    : m_devicesPath(QFile::encodeName(roots.proc + QStringLiteral("/net/dev"))) {}

TimeInterval NetworkSource::interval(MetricPace pace) const {
    return pace == MetricPace::detail ? 1 : 2;
}

void NetworkSource::sample(MetricsSnapshot& snapshot) {
    QByteArray text;
    if (!readKernelFile(m_devicesPath, text)) {
        return;
    }
    const TimeInterval now = sampleInstant(snapshot);
    std::map<QByteArray, Counters> current;
    for (InterfaceCounters& counters : parseNetworkDevices(text)) {
        if (countsTowardNetworkTotal(QByteArrayView(counters.name))) {
            current.emplace(std::move(counters.name), Counters{counters.received, counters.sent});
        }
    }
    std::map<QByteArray, Counters> old;
    std::optional<TimeInterval> oldInstant;
    {
        // The baseline is replaced before any of the returns below, so a sample that yields no
        // reading still serves as the start of the next interval.
        std::lock_guard lock(m_lock);
        old = std::exchange(m_previous, current);
        oldInstant = std::exchange(m_previousInstant, now);
    }
    if (!oldInstant) {
        return;
    }
    const TimeInterval elapsed = now - *oldInstant;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (const auto& [name, counters] : current) {
        const auto before = old.find(name);
        if (before == old.end()) {
            continue; // came up since the last sample
        }
        // Used only to detect a counter that went backwards; the elapsed time of 1 is a
        // placeholder and the rates themselves are not used.
        const auto download = networkRate(before->second.received, counters.received, 1);
        const auto upload = networkRate(before->second.sent, counters.sent, 1);
        if (!download || !upload) {
            return;
        }
        received += counters.received - before->second.received;
        sent += counters.sent - before->second.sent;
    }
    // The summed differences are divided once, with 0 as the previous value: 3,000 bytes on one
    // interface and 1,000 on another over 2 s give 2,000 bytes per second.
    const auto download = networkRate(0, received, elapsed);
    const auto upload = networkRate(0, sent, elapsed);
    if (!download || !upload) {
        return;
    }
    snapshot.network = NetworkReading{*download, *upload};
}

void NetworkSource::invalidate() {
    std::lock_guard lock(m_lock);
    m_previous.clear();
    m_previousInstant.reset();
}

} // namespace orvel
