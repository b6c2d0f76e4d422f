// One sampling pass of the processor, memory and disk sources (parsing, the snapshot copy and
// two statvfs calls included) against bare open/read/close of the /proc files that the pass
// reads, in the same run; and one pass of the process source over a /proc-like tree of 2,000
// processes against listing that tree and reading its stat files bare.

#include "SystemMetrics/CPUSource.h"
#include "SystemMetrics/DiskSource.h"
#include "SystemMetrics/MemorySource.h"
#include "SystemMetrics/MetricsSampler.h"
#include "SystemMetrics/ProcessSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

// This list has to match what the sources open. If a source starts or stops reading a file, the
// ratio compares unequal work until the list follows.
constexpr const char* passFiles[] = {"/proc/stat", "/proc/loadavg", "/proc/meminfo",
                                     "/proc/pressure/memory"};

// Returns the number of bytes read, or 0 if the file cannot be opened. The buffer is static and
// shared by all calls, so this must not run on several threads at once.
std::size_t bareRead(const char* path) {
    static char buffer[64 * 1024];
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return 0;
    }
    std::size_t total = 0;
    // A read from /proc may return less than the file holds, so only a count of 0 marks the end.
    // An error ends the loop too, and the bytes read so far are returned.
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        total += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    return total;
}

MetricsSamplerCore makeSampler() {
    return MetricsSamplerCore({std::make_shared<CPUSource>(), std::make_shared<MemorySource>(),
                               std::make_shared<DiskSource>()});
}

void samplingPassAgainstBareReads(benchmark::State& state) {
    MetricsSamplerCore sampler = makeSampler();
    const MetricDemand demand = MetricDemand::cpu | MetricDemand::memory | MetricDemand::disk;
    // Virtual time handed to tick(): each iteration moves it on by 60 seconds without waiting.
    TimeInterval now = 0;
    sampler.tick(now, demand, MetricPace::detail); // the processor's baseline, the disk's label
    Clock::duration passTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        // Alternating keeps both measurements under the same load.
        now += 60;
        // Three clock readings split the iteration: start to middle is the sampling pass, middle
        // to end the bare reads.
        const auto start = Clock::now();
        benchmark::DoNotOptimize(sampler.tick(now, demand, MetricPace::detail));
        const auto middle = Clock::now();
        for (const char* path : passFiles) {
            benchmark::DoNotOptimize(bareRead(path));
        }
        const auto end = Clock::now();
        passTime += middle - start;
        bareTime += end - middle;
    }
    // Average per iteration, to be called only after the loop, when the iteration count is final:
    // 10 ms over 200 iterations gives 50.
    const auto micros = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    // The benchmark's own time column covers the pass and the bare reads together, so these
    // counters are the figures to read.
    state.counters["pass_us"] = micros(passTime);
    state.counters["bare_read_us"] = micros(bareTime);
    state.counters["ratio"] = micros(passTime) / micros(bareTime);
}

// This and the next two benchmarks call one source directly, without MetricsSamplerCore, to show
// its share of a pass. The source and the snapshot are reused across iterations, so their
// construction is not timed.
void processorSample(benchmark::State& state) {
    CPUSource source;
    MetricsSnapshot snapshot;
    for (auto _ : state) {
        source.sample(snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}

void memorySample(benchmark::State& state) {
    MemorySource source;
    MetricsSnapshot snapshot;
    for (auto _ : state) {
        source.sample(snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}

void diskSample(benchmark::State& state) {
    DiskSource source;
    MetricsSnapshot snapshot;
    for (auto _ : state) {
        source.sample(snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}

// 2,000 processes as /proc shows them: one stat file each, a tenth of them with names the kernel
// cut to 15 bytes.
class ProcessTree {
public:
    static constexpr int count = 2000;

    ProcessTree() {
        for (int pid = 1; pid <= count; ++pid) {
            const QString folder = procRoot() + u'/' + QString::number(pid);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/stat"));
            file.open(QIODevice::WriteOnly);
            // Every tenth pid, 200 in all, gets the 15-byte name. The others repeat after 97 pids,
            // so 1 and 98 are both "worker 1", and their names contain a space, so splitting the
            // line at spaces alone would shift the fields.
            const QByteArray name = pid % 10 == 0 ? QByteArray("kworker/u16:3-e")
                                                  : "worker " + QByteArray::number(pid % 97);
            // The two computed numbers are the user and system ticks, fields 14 and 15 of a stat
            // line: pid 10 gets 30 and 10. The files are written once, so the ticks stay the same
            // from pass to pass.
            file.write(QByteArray::number(pid) + " (" + name +
                       ") S 1 1 1 0 -1 4194560 1234 5678 0 0 " + QByteArray::number(pid * 3) + " " +
                       QByteArray::number(pid) +
                       " 0 0 20 0 4 0 12345 1234567890 4321 18446744073709551615 1 1 0 0 0 0 0 "
                       "4096 17663 0 0 0 17 3 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
        }
    }
    [[nodiscard]] QString procRoot() const { return m_root.path() + QStringLiteral("/proc"); }

private:
    // Deletes the whole tree when the object goes, so a ProcessTree must outlive whatever reads
    // from it.
    QTemporaryDir m_root;
};

// What the pass cannot do without: list the folder and read every stat file.
std::size_t bareProcessReads(const QByteArray& procRoot) {
    DIR* folder = ::opendir(procRoot.constData());
    if (folder == nullptr) {
        return 0;
    }
    std::size_t total = 0;
    QByteArray path;
    while (const dirent* entry = ::readdir(folder)) {
        // Process folders have numeric names, so testing the first character is enough to skip "."
        // and "..".
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        // The path is built before the next readdir(), which may overwrite the entry.
        path = procRoot + '/' + entry->d_name + "/stat";
        total += bareRead(path.constData());
    }
    ::closedir(folder);
    return total;
}

void processPassAgainstBareReads(benchmark::State& state) {
    // Declared before the source, so it is destroyed after it and the files exist for as long as
    // the source does.
    const ProcessTree tree;
    const QByteArray procRoot = QFile::encodeName(tree.procRoot());
    ProcessSource source(SystemStatsRoots{tree.procRoot(), {}, {}});
    MetricsSnapshot snapshot;
    TimeInterval now = 0;
    // The baseline, then the first pass with readings (and the names looked up once).
    for (int pass = 0; pass < 2; ++pass) {
        snapshot.timestamp = now += 3;
        source.sample(snapshot);
    }
    // A pass that listed fewer processes would look cheaper than it is, so the benchmark stops
    // with an error instead of reporting a ratio.
    if (snapshot.processes.size() != ProcessTree::count) {
        state.SkipWithError("the pass did not list every process");
        return;
    }
    Clock::duration passTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        // Set ahead of the first clock reading. The two passes above used 3 and 6, so the timed
        // ones continue from 9 in the same steps.
        snapshot.timestamp = now += 3;
        const auto start = Clock::now();
        source.sample(snapshot);
        benchmark::DoNotOptimize(snapshot);
        const auto middle = Clock::now();
        // Lists and reads the same 2,000 files the pass has just read, so both halves work on
        // files already in the page cache.
        benchmark::DoNotOptimize(bareProcessReads(procRoot));
        const auto end = Clock::now();
        passTime += middle - start;
        bareTime += end - middle;
    }
    const auto micros = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["pass_us"] = micros(passTime);
    state.counters["bare_read_us"] = micros(bareTime);
    state.counters["ratio"] = micros(passTime) / micros(bareTime);
}

} // namespace

BENCHMARK(samplingPassAgainstBareReads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(processorSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(memorySample)->Unit(benchmark::kMicrosecond);
BENCHMARK(diskSample)->Unit(benchmark::kMicrosecond);
// Only the time column is in milliseconds here; pass_us and bare_read_us stay in microseconds.
BENCHMARK(processPassAgainstBareReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
