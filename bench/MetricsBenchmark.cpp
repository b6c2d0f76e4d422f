// One sampling pass of the processor, memory and disk sources (parsing, the snapshot copy and
// two statvfs calls included) against bare open/read/close of the /proc files that the pass
// reads, in the same run.

#include "SystemMetrics/CPUSource.h"
#include "SystemMetrics/DiskSource.h"
#include "SystemMetrics/MemorySource.h"
#include "SystemMetrics/MetricsSampler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* passFiles[] = {"/proc/stat", "/proc/loadavg", "/proc/meminfo",
                                     "/proc/pressure/memory"};

std::size_t bareRead(const char* path) {
    static char buffer[64 * 1024];
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return 0;
    }
    std::size_t total = 0;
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
    TimeInterval now = 0;
    sampler.tick(now, demand, MetricPace::detail); // the processor's baseline, the disk's label
    Clock::duration passTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        // Alternating keeps both measurements under the same load.
        now += 60;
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
    const auto micros = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["pass_us"] = micros(passTime);
    state.counters["bare_read_us"] = micros(bareTime);
    state.counters["ratio"] = micros(passTime) / micros(bareTime);
}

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

} // namespace

BENCHMARK(samplingPassAgainstBareReads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(processorSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(memorySample)->Unit(benchmark::kMicrosecond);
BENCHMARK(diskSample)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
