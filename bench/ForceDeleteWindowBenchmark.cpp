// A force-delete run over hundreds of items with the window open: the model, its engine and the
// view on the application's scheduler, against environment and operations that answer at once,
// so what is timed is the window following the run (one refresh per engine event it is shown).
//
//   build/bench/ForceDeleteWindowBenchmark [--benchmark_filter=...]
//
// The time per item should stay flat as the list grows: an event rebuilds the row of its item,
// not every row.
#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "ForceDeleteUI/ForceDeleteModel.h"
#include "ForceDeleteUI/ForceDeleteRow.h"
#include "ForceDeleteUI/ForceDeleteView.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/PrivilegedIPC/HelperRegistration.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace orvel;

namespace {

// Nothing blocks any item.
class QuietEnvironment final : public FileEnvironment {
public:
    [[nodiscard]] std::vector<HoldingProcess> holdingProcesses(const QUrl&) const override {
        return {};
    }
    [[nodiscard]] FileFlags flags(const QUrl&) const override { return FileFlags::none; }
    [[nodiscard]] std::optional<LockedEntry> lockedDescendant(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<MountInfo> mountPoint(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] Ownership ownership(const QUrl&) const override { return {1000, true}; }
    [[nodiscard]] bool isSIPProtected(const QUrl&) const override { return false; }
    [[nodiscard]] std::int64_t childCount(const QUrl&) const override { return 0; }
};

// Empty answers keep related files from adding rows, which the check of view.rows() against the
// item count depends on.
class NoRelatedFiles final : public RelatedFileEnvironment {
public:
    [[nodiscard]] std::optional<ApplicationIdentity> application(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] QList<QUrl> children(const QUrl&) const override { return {}; }
    [[nodiscard]] std::optional<std::int64_t> byteSize(const QUrl&) const override {
        return std::nullopt;
    }
    [[nodiscard]] LeftoverFolders leftoverFolders() const override { return {}; }
};

// Every removal succeeds at once.
class InstantOperations final : public DeletionOperations {
public:
    bool unlock(const QUrl&) override { return true; }
    bool terminate(const HoldingProcess&, const TerminationStep&) override { return true; }
    bool detach(const MountInfo&) override { return true; }
    bool remount(const MountInfo&) override { return true; }
    PrivilegedRemoval removePrivileged(const QUrl&) override { return true; }
    // The item paths are only names, never created on disk, so false agrees with what remove
    // reports.
    [[nodiscard]] bool exists(const QUrl&) override { return false; }
    std::expected<RemovalNotes, FileError> remove(const QUrl&, DeletionMode) override {
        return RemovalNotes{};
    }
};

// Drives the event loop until done holds. There is no time limit, so a condition that never comes
// true hangs the benchmark.
void runUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass handles events still queued when done became true, so that the view can catch
    // up before its rows are read. It falls within the timed span.
    QCoreApplication::processEvents();
}

void windowFollowsARun(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    QList<QUrl> urls;
    for (int index = 0; index < count; ++index) {
        urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/orvel-bench/item-%1").arg(index)));
    }
    for (auto _ : state) {
        // Each iteration starts from new objects, because a run uses up its items. The order
        // matters: later objects are given references to earlier ones, and destruction goes in
        // reverse.
        QtScheduler scheduler;
        PrivilegedHelperClient helper(scheduler,
                                      std::make_shared<ipc::InProcessHelperRegistration>(),
                                      {QStringLiteral("/nonexistent/helper.sock"), 1000});
        ForceDeleteModel model(scheduler, std::make_shared<QuietEnvironment>(),
                               std::make_shared<NoRelatedFiles>(),
                               std::make_shared<InstantOperations>(), helper);
        ForceDeleteView view(model, {});
        model.add(urls);
        // Diagnosis and the related-file scans start with add; waiting for both here keeps them
        // out of the timing.
        runUntil([&] {
            return !model.isDiagnosing() &&
                   std::none_of(model.items().begin(), model.items().end(),
                                [](const ForceDeleteItem& item) { return item.isScanningRelated; });
        });

        const auto start = std::chrono::steady_clock::now();
        model.run();
        // Both flags are needed: a model that has stopped running but is still finishing would
        // otherwise stop the clock early.
        runUntil([&] { return !model.isRunning() && !model.isFinishing(); });
        const auto end = std::chrono::steady_clock::now();
        // Every item must be counted as done and still have its row, so a run that dropped items
        // cannot pass as a fast one.
        if (model.summary().done != count || view.rows().size() != count) {
            state.SkipWithError("the run did not delete every item");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["items"] = count;
    // The rate divides items handled by the total manual time, and inverting it gives seconds per
    // item. With 300 items over 3 iterations taking 0.9 s in all, 900 / 0.9 is 1000 per second,
    // shown as 0.001 s.
    state.counters["per item"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Compare the "per item" counter across the three sizes, not the milliseconds: from 100 to 600
// items the total grows sixfold even at a flat cost. If every event rebuilt all rows, the cost per
// item would itself climb towards six times.
BENCHMARK(windowFollowsARun)
    ->Name("window follows a run")
    ->Arg(100)
    ->Arg(300)
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
