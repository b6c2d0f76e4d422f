/*
 * Derives processor load from the difference between two reads of the tick counters. sample()
 * swaps the new counters into m_previous under the lock and then works on its own references, so
 * invalidate() may drop the stored ones meanwhile. The shares of the cores feed the overall mean
 * and the cluster means. The reading reaches the snapshot only at the end, so cores or counters
 * that do not match up leave it absent for that pass.
 */
#include "SystemMetrics/CPUSource.h"

#include "Platform/SystemStats/KernelFile.h"

#include <QFile>

#include <algorithm>

namespace orvel {

namespace {

// Has to be ruled out before subtracting: in the unsigned sums of cpuUsage() a counter going from
// 7 to 5 would count as a number near 2^64, not as -2.
bool wentBackwards(const CPUTicks& previous, const CPUTicks& current) {
    return current.user < previous.user || current.system < previous.system ||
           current.idle < previous.idle || current.nice < previous.nice;
}

// With user up by 30, system by 10, nice by 0 and idle by 60, the share is 40 / 100 = 0.4. The
// differences are added as doubles, so the sum cannot wrap.
std::optional<double> coreShare(const CPUTicks& previous, const CPUTicks& current) {
    if (wentBackwards(previous, current)) {
        return std::nullopt;
    }
    const double busy = static_cast<double>(current.user - previous.user) +
                        static_cast<double>(current.system - previous.system) +
                        static_cast<double>(current.nice - previous.nice);
    const double total = busy + static_cast<double>(current.idle - previous.idle);
    if (!(total > 0)) {
        return std::nullopt;
    }
    return busy / total;
}

// The list must be in ascending order, or the binary search misses cores that are in it.
bool isIn(const std::vector<int>& sortedCores, int core) {
    return std::binary_search(sortedCores.begin(), sortedCores.end(), core);
}

} // namespace

std::optional<double> cpuUsage(const std::optional<CPUTicks>& previous, const CPUTicks& current) {
    if (!previous || wentBackwards(*previous, current)) {
        return std::nullopt;
    }
    const std::uint64_t busy = (current.user - previous->user) +
                               (current.system - previous->system) +
                               (current.nice - previous->nice);
    const std::uint64_t total = busy + (current.idle - previous->idle);
    if (total == 0) {
        return std::nullopt;
    }
    return static_cast<double>(busy) / static_cast<double>(total);
}

CPUSource::CPUSource(const SystemStatsRoots& roots)
    : m_statPath(QFile::encodeName(roots.proc + QStringLiteral("/stat")))
    , m_loadAveragePath(QFile::encodeName(roots.proc + QStringLiteral("/loadavg")))
    , m_roots(roots) {}

const CoreClusters& CPUSource::clusters() const {
    // The clusters are read once for the object's lifetime; concurrent first callers wait for that
    // one read.
    std::call_once(m_clustersRead, [this] { m_clusters = readCoreClusters(m_roots); });
    return m_clusters;
}

TimeInterval CPUSource::interval(MetricPace pace) const {
    return pace == MetricPace::detail ? 1 : 2;
}

void CPUSource::sample(MetricsSnapshot& snapshot) {
    QByteArray text;
    // A failed read or parse returns before the exchange below, so the old counters stay and the
    // next good sample spans the longer gap.
    if (!readKernelFile(m_statPath, text)) {
        return;
    }
    auto ticks = parseProcessorTicks(text);
    if (!ticks) {
        return;
    }
    const auto current = std::make_shared<const std::vector<CoreTicks>>(std::move(*ticks));
    std::shared_ptr<const std::vector<CoreTicks>> old;
    {
        std::lock_guard lock(m_lock);
        old = std::exchange(m_previous, current);
    }
    // From here on each early return leaves the reading absent, not stale. The new counters are
    // already stored, so the next sample compares against them.
    snapshot.cpu.reset();
    if (!old || old->size() != current->size()) {
        return;
    }
    const CoreClusters& clusters = this->clusters();
    CPUReading reading;
    reading.perCore.reserve(static_cast<qsizetype>(current->size()));
    double efficiencySum = 0;
    double performanceSum = 0;
    std::size_t efficiencyCount = 0;
    std::size_t performanceCount = 0;
    for (std::size_t index = 0; index < current->size(); ++index) {
        const CoreTicks& now = (*current)[index];
        const CoreTicks& before = (*old)[index];
        // Equal counts do not prove equal cores: if core 2 goes offline while core 3 comes back,
        // the size stays the same but the index would pair different counters.
        if (now.core != before.core) {
            return;
        }
        const auto share = coreShare(before.ticks, now.ticks);
        if (!share) {
            return;
        }
        reading.perCore.append(*share);
        // A core in neither cluster still counts towards the total, but its presence rules out the
        // cluster means below.
        if (isIn(clusters.efficiency, now.core)) {
            efficiencySum += *share;
            ++efficiencyCount;
        } else if (isIn(clusters.performance, now.core)) {
            performanceSum += *share;
            ++performanceCount;
        }
    }
    double sum = 0;
    for (double share : reading.perCore) {
        sum += share;
    }
    reading.total = sum / static_cast<double>(reading.perCore.size());
    // The cluster means only hold when every core of both clusters took part, and no other.
    if (!clusters.isEmpty() && efficiencyCount == clusters.efficiency.size() &&
        performanceCount == clusters.performance.size() &&
        efficiencyCount + performanceCount == current->size()) {
        reading.efficiency = efficiencySum / static_cast<double>(efficiencyCount);
        reading.performance = performanceSum / static_cast<double>(performanceCount);
    }
    // The buffer is used again, as the ticks are already parsed out of it. A failure here costs
    // only the load averages.
    if (readKernelFile(m_loadAveragePath, text)) {
        if (const auto averages = parseLoadAverages(text)) {
            reading.loadAverage = LoadAverage{(*averages)[0], (*averages)[1], (*averages)[2]};
        }
    }
    snapshot.cpu = std::move(reading);
}

void CPUSource::invalidate() {
    std::lock_guard lock(m_lock);
    // Without this, the first sample after a pause would average the load over the whole pause.
    m_previous.reset();
}

} // namespace orvel
