/*
 * Measures how much processor time each process used between two samples. A sample takes the old
 * baseline out of the shared state, reads every listed process without holding the lock, and
 * stores the new baseline at the end. Names and the kernel thread answer travel from one baseline
 * to the next, so that the costlier lookups are not repeated for a process that stays.
 */
#include "SystemMetrics/ProcessSource.h"

#include "Platform/SystemStats/ProcessStats.h"
#include "SystemMetrics/NetworkSource.h"

namespace orvel {

namespace {

// Whole seconds and the remainder are converted apart, because ticks times 1,000,000,000 would
// overflow 64 bits beyond about 18 billion ticks. At 100 ticks per second, 250 ticks give
// 2,000,000,000 + 500,000,000 ns.
std::uint64_t ticksToNanoseconds(std::uint64_t ticks) {
    const std::uint64_t perSecond = clockTicksPerSecond();
    return ticks / perSecond * 1'000'000'000ULL + ticks % perSecond * 1'000'000'000ULL / perSecond;
}

} // namespace

ProcessSource::ProcessSource(const SystemStatsRoots& roots)
    : m_procRoot(roots.proc)
    , m_files(std::make_unique<ProcessFiles>(roots.proc)) {}

// Defined here because the header only forward-declares ProcessFiles, and unique_ptr needs the
// complete type to delete it.
ProcessSource::~ProcessSource() = default;

TimeInterval ProcessSource::interval(MetricPace pace) const {
    return pace == MetricPace::detail ? 3 : 120;
}

void ProcessSource::sample(MetricsSnapshot& snapshot) {
    const TimeInterval now = sampleInstant(snapshot);
    // A pass that cannot list the processes leaves the baseline and the snapshot as they were.
    const auto pids = listProcessIDs(m_procRoot);
    if (!pids) {
        return;
    }
    std::unordered_map<std::int32_t, Seen> old;
    std::optional<TimeInterval> elapsed;
    {
        std::lock_guard lock(m_lock);
        // Moves the map out rather than copying it; the shared one stays empty until the new
        // baseline is stored below.
        old = std::exchange(m_previous, {});
        if (m_previousInstant) {
            elapsed = now - *m_previousInstant;
        }
    }
    const std::uint64_t pageSize = memoryPageSize();
    std::unordered_map<std::int32_t, Seen> seen;
    seen.reserve(pids->size());
    QList<ProcessReading> readings;
    if (elapsed) {
        readings.reserve(static_cast<qsizetype>(pids->size()));
    }
    for (const std::int32_t pid : *pids) {
        if (pid < 1 || !m_files->readStat(pid)) {
            continue; // ended since the listing
        }
        const auto stat = parseProcessStat(m_files->contents());
        if (!stat || stat->pid != pid) {
            continue;
        }
        // Recorded before the checks below, so a process that is new or is skipped this time still
        // has a baseline for the next sample.
        Seen& current = seen[pid];
        current.cpuNanoseconds = ticksToNanoseconds(stat->userTicks + stat->systemTicks);
        current.startTicks = stat->startTicks;
        if (!elapsed) {
            continue;
        }
        const auto before = old.find(pid);
        // A different start time means the pid now belongs to another process, whose counter
        // cannot be compared with the old one.
        if (before == old.end() || before->second.startTicks != current.startTicks) {
            continue;
        }
        const auto share =
            processCPUShare(before->second.cpuNanoseconds, current.cpuNanoseconds, *elapsed);
        if (!share) {
            continue;
        }
        // Kernel threads (no resident memory and no command line) are not programs; what was
        // found out about a process stays with it.
        current.isKernelThread = before->second.isKernelThread;
        // Tests whether the answer is known, not what it is. The command line is looked up only
        // for a process with no resident pages.
        if (!current.isKernelThread) {
            current.isKernelThread = stat->residentPages == 0 && !m_files->hasCommandLine(pid);
        }
        if (*current.isKernelThread) {
            continue;
        }
        // A changed kernel name, as after an exec, forces a new lookup. If that finds nothing, the
        // process is shown as, for example, "pid 123".
        if (!before->second.name.isEmpty() && before->second.command == stat->command) {
            current.command = before->second.command;
            current.name = before->second.name;
        } else {
            current.command = stat->command.toByteArray();
            current.name =
                m_files->name(pid, stat->command).value_or(QStringLiteral("pid %1").arg(pid));
        }
        readings.append(ProcessReading{pid, current.name, std::nullopt, *share,
                                       stat->residentPages * pageSize});
    }
    {
        std::lock_guard lock(m_lock);
        m_previous = std::move(seen);
        m_previousInstant = now;
    }
    // An empty result, as on the first sample, must not wipe a list the snapshot already carries.
    if (!readings.isEmpty()) {
        snapshot.processes = std::move(readings);
    }
}

void ProcessSource::invalidate() {
    std::lock_guard lock(m_lock);
    m_previous.clear();
    m_previousInstant.reset();
}

} // namespace orvel
