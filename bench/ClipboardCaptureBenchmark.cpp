// What a 4 MB copy costs the interface thread when the clipboard module reads it on its read lane
// and saves it on the store's lane, against the same capture run whole on one thread.

#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardKit/PastePayload.h"
#include "ClipboardKit/PasteboardReading.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "ClipboardUI/InProcessClipboardDesktop.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <deque>

using namespace orvel;

namespace {

constexpr qsizetype copySize = 4 * 1024 * 1024;

PasteboardContents largeCopy(int variant) {
    const QString sentence =
        QStringLiteral("İstanbul'da toplantı notları: yarın çalışma raporu gönderilecek. %1\n")
            .arg(variant);
    QString text;
    text.reserve(copySize + sentence.size());
    while (text.size() < copySize) {
        text += sentence;
    }
    text.truncate(copySize);
    PasteboardContents contents;
    contents.set(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    contents.set(QStringLiteral("text/plain"), text.toUtf8());
    return contents;
}

struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<ClipboardStore> store;
    InProcessPasteboard pasteboard;
    ManualScheduler scheduler;
    std::deque<std::function<void()>> lane;
    std::deque<std::function<void()>> storeLane;
    std::unique_ptr<ClipboardModule> module;

    Setup() {
        // On disk, as the application keeps it: what the store's lane takes is the real cost.
        store = std::move(*ClipboardStore::open(folder.path(), false));
        auto desktop = std::make_shared<InProcessClipboardDesktop>();
        desktop->setCopySource(FrontApplication{QStringLiteral("org.gnome.TextEditor"),
                                                QStringLiteral("TextEditor"), 4242});
        module = std::make_unique<ClipboardModule>(
            openedClipboardStore(store), pasteboard,
            std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
            [] { return Date(800'000'000); }, desktop,
            [this](std::function<void()> job) { lane.push_back(std::move(job)); },
            [this](std::function<void()> job) { storeLane.push_back(std::move(job)); });
        runStoreLane();
        scheduler.runPosted();
        module->setEnabled(true);
        module->activate();
    }
    static void run(std::deque<std::function<void()>>& jobs) {
        while (!jobs.empty()) {
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
    void runLane() { run(lane); }
    void runStoreLane() { run(storeLane); }
};

// The interface thread's share: the announcement that starts the read, handing what came back to
// the store's lane, and the history's update once it is saved. The lanes' work is not timed.
void interfaceThread(benchmark::State& state) {
    Setup setup;
    std::vector<PasteboardContents> copies{largeCopy(1), largeCopy(2)};
    int index = 0;
    for (auto _ : state) {
        setup.pasteboard.copy(copies[std::size_t(index++ % 2)]);
        state.PauseTiming();
        setup.runLane();
        state.ResumeTiming();
        setup.scheduler.runPosted();
        state.PauseTiming();
        setup.runStoreLane();
        state.ResumeTiming();
        setup.scheduler.runPosted();
    }
    if (setup.module->viewModel().items().size() < 1) {
        state.SkipWithError("nothing was recorded");
    }
}
BENCHMARK(interfaceThread)
    ->Name("ClipboardCapture/4MB/InterfaceThread")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The announcement alone: what the interface thread spends before the copy is read.
void announcement(benchmark::State& state) {
    Setup setup;
    std::vector<PasteboardContents> copies{largeCopy(1), largeCopy(2)};
    int index = 0;
    for (auto _ : state) {
        setup.pasteboard.copy(copies[std::size_t(index++ % 2)]);
        state.PauseTiming();
        setup.runLane();
        setup.scheduler.runPosted();
        setup.runStoreLane();
        setup.scheduler.runPosted();
        state.ResumeTiming();
    }
}
BENCHMARK(announcement)
    ->Name("ClipboardCapture/4MB/Announcement")
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// The lane's work: reading the copy up to the capture decision.
void lane(benchmark::State& state) {
    Setup setup;
    std::vector<PasteboardContents> copies{largeCopy(1), largeCopy(2)};
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.pasteboard.copy(copies[std::size_t(index++ % 2)]);
        state.ResumeTiming();
        setup.runLane();
        state.PauseTiming();
        setup.scheduler.runPosted();
        setup.runStoreLane();
        setup.scheduler.runPosted();
        state.ResumeTiming();
    }
}
BENCHMARK(lane)->Name("ClipboardCapture/4MB/Lane")->Iterations(20)->Unit(benchmark::kMillisecond);

// The store's lane: saving the copy and pruning to the budget.
void storeLane(benchmark::State& state) {
    Setup setup;
    std::vector<PasteboardContents> copies{largeCopy(1), largeCopy(2)};
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.pasteboard.copy(copies[std::size_t(index++ % 2)]);
        setup.runLane();
        setup.scheduler.runPosted();
        state.ResumeTiming();
        setup.runStoreLane();
        state.PauseTiming();
        setup.scheduler.runPosted();
        state.ResumeTiming();
    }
    if (setup.store->allItems().size() < 1) {
        state.SkipWithError("nothing was saved");
    }
}
BENCHMARK(storeLane)
    ->Name("ClipboardCapture/4MB/StoreLane")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The whole capture on one thread, as the interface thread used to run it once the owner had
// sent the copy: reading, the decision, the inline text and the store's insert.
void wholeOnOneThread(benchmark::State& state) {
    QTemporaryDir folder;
    std::unique_ptr<ClipboardStore> store = std::move(*ClipboardStore::open(folder.path(), true));
    InProcessPasteboard pasteboard;
    std::vector<PasteboardContents> copies{largeCopy(1), largeCopy(2)};
    int index = 0;
    for (auto _ : state) {
        pasteboard.copy(copies[std::size_t(index++ % 2)]);
        const PasteboardReading reading = readPasteboard(
            pasteboard, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("TextEditor"));
        const ClipboardCaptureDecision decision = captureDecision(reading.snapshot, {}, false);
        ClipItem clip;
        clip.id = QUuid::createUuid();
        clip.kind = decision.kind;
        clip.preview = decision.preview;
        clip.inlineText = clipboardInlineText(decision.kind, reading.snapshot);
        clip.copiedAt = Date(800'000'000);
        benchmark::DoNotOptimize(store->record(clip, std::nullopt));
    }
}
BENCHMARK(wholeOnOneThread)
    ->Name("ClipboardCapture/4MB/WholeOnOneThread")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
