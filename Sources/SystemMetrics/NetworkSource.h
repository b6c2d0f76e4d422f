#pragma once

#include "Platform/SystemStats/SystemStatsRoots.h"
#include "SystemMetrics/MetricSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace orvel {

// Whether an interface's traffic counts toward the machine's totals: not loopback, tunnels
// (their traffic also crosses a real interface, so it would count twice), container links and
// bridges (docker0, br-*, virbr*, veth*), ifb mirrors or peer-to-peer wireless links. A
// case-sensitive test of the name's beginning.
[[nodiscard]] bool countsTowardNetworkTotal(QByteArrayView interfaceName);
[[nodiscard]] bool countsTowardNetworkTotal(const QString& interfaceName);

// Bytes per second between two readings of a counter: nothing without a previous reading, when
// the counter went backwards, or when no time passed.
[[nodiscard]] std::optional<double> networkRate(std::optional<std::uint64_t> previous,
                                                std::uint64_t current, TimeInterval elapsed);

// Processor seconds per elapsed second from two readings of a process's CPU time in
// nanoseconds: nothing without a previous reading, when the time went backwards, or when no
// time passed.
[[nodiscard]] std::optional<double> processCPUShare(std::optional<std::uint64_t> previous,
                                                    std::uint64_t current, TimeInterval elapsed);

// Download and upload speed from the byte counters of /proc/net/dev, summed over the interfaces
// that count. The rate is taken per interface, over the interfaces present in both samples, so
// that an interface that comes up with counters already running, or goes away, makes neither a
// spike nor a gap.
class NetworkSource final : public MetricSource {
public:
    explicit NetworkSource(const SystemStatsRoots& roots = {});

    [[nodiscard]] MetricID id() const override { return MetricID::network; }
    [[nodiscard]] TimeInterval interval(MetricPace pace) const override;
    // The first sample after construction or invalidate() only records the counters. A sample in
    // which a counted interface's counter went backwards (the driver was reloaded) writes no
    // reading and starts again from the new counters. When /proc/net/dev cannot be read nothing
    // changes.
    void sample(MetricsSnapshot& snapshot) override;
    void invalidate() override;

private:
    struct Counters {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };

    const QByteArray m_devicesPath;
    std::mutex m_lock;
    std::map<QByteArray, Counters> m_previous;
    std::optional<TimeInterval> m_previousInstant;
};

// The instant a sample is taken at: the pass's timestamp, or the monotonic clock when the
// snapshot has none.
[[nodiscard]] TimeInterval sampleInstant(const MetricsSnapshot& snapshot);

} // namespace orvel
