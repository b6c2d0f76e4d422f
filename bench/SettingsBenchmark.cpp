// One accepted settings change on the file-backed domain (every key, written atomically and
// synchronized) against a bare QSaveFile writing the same bytes, in the same run.

#include "OrvelCore/SettingsStore.h"

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

// Commit renames a temporary file over the target, so the path holds either the old bytes or the
// new. The bytes are returned to give the caller a value to keep.
QByteArray bareWrite(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.commit();
    return bytes;
}

// The benchmark's own time covers both writes of a pass, so read the counters for the separate
// costs.
void settingsWriteAgainstSaveFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString domainPath = folder.filePath(QStringLiteral("Orvel/com.qelvoran.Orvel.cbor"));
    const QString barePath = folder.filePath(QStringLiteral("bare.cbor"));
    FileUserDefaults defaults(domainPath);
    SettingsStore store(defaults);
    store.set(&Settings::clipboardExcludedBundleIDs,
              QStringList{QStringLiteral("com.agilebits.onepassword"),
                          QStringLiteral("org.keepassxc.KeePassXC")});
    // Needed before the read below, which takes the domain's bytes from disk.
    defaults.synchronize();
    QFile written(domainPath);
    written.open(QIODevice::ReadOnly);
    // Taken once: the bare write repeats this snapshot while the domain's notch value keeps
    // changing.
    const QByteArray bytes = written.readAll();

    Clock::duration storeTime{};
    Clock::duration bareTime{};
    bool notch = true;
    for (auto _ : state) {
        // Alternating keeps both measurements under the same disk conditions.
        const auto start = Clock::now();
        // The first pass stores false, the next true, so each differs from the one before and is a
        // real change.
        notch = !notch;
        store.set(&Settings::notchEnabled, notch);
        defaults.synchronize();
        // Ends the store's span and begins the bare write's, so nothing falls between them.
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(bareWrite(barePath, bytes));
        const auto end = Clock::now();
        storeTime += middle - start;
        bareTime += end - middle;
    }
    // Mean per pass, valid once the loop has ended: 6000 µs over 20 passes gives 300.
    const auto micros = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["settings_us"] = micros(storeTime);
    state.counters["savefile_us"] = micros(bareTime);
    // Above 1 means the store is slower: 600 µs against 400 gives 1.5.
    state.counters["ratio"] = micros(storeTime) / micros(bareTime);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The in-process part of a change: encoding the record and updating the domain in memory.
void settingsChangeInMemory(benchmark::State& state) {
    // No file behind this domain and no synchronize in the loop, so disk time stays out.
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    bool notch = true;
    for (auto _ : state) {
        notch = !notch;
        store.set(&Settings::notchEnabled, notch);
    }
}

void settingsLoad(benchmark::State& state) {
    InProcessUserDefaults defaults;
    // A temporary store leaves one change in the domain before timing; the loop then loads
    // straight from the domain through the codec.
    SettingsStore(defaults).set(&Settings::notchEnabled, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsCodec::load(defaults));
    }
}

} // namespace

BENCHMARK(settingsChangeInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(settingsLoad)->Unit(benchmark::kMicrosecond);
// At least three seconds of passes, to even out varying disk times.
BENCHMARK(settingsWriteAgainstSaveFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
