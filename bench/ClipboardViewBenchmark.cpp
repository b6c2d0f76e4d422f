// The clipboard views with a very large copied text in the history: painting one card, and
// rebuilding the focused view (as every search keystroke and selection change does) with one
// 2 MB clip among 1,000 ordinary ones.

#include "ClipboardKit/ClipboardRecorder.h"
#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// A long text made of ordinary sentences with line breaks, `bytes` characters long.
QString largeText(qsizetype characters) {
    const QString sentence =
        QStringLiteral("İstanbul'da toplantı notları: yarın çalışma raporu gönderilecek.\n");
    QString text;
    text.reserve(characters + sentence.size());
    while (text.size() < characters) {
        text += sentence;
    }
    text.truncate(characters);
    return text;
}

ClipItem textClip(const QString& text, double copiedAt) {
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = ClipKind::text;
    item.preview = text;
    item.inlineText = text;
    item.copiedAt = Date(copiedAt);
    item.byteCount = text.toUtf8().size();
    return item;
}

// The history over `store`, its store's work and its reads done at once on this thread; what they
// answer comes back when `scheduler` runs its posted work.
ClipboardRecorder inlineRecorder(std::shared_ptr<ClipboardStore> store,
                                 InProcessPasteboard& pasteboard, ManualScheduler& scheduler) {
    const BackgroundExecutor here = [](std::function<void()> job) { job(); };
    return ClipboardRecorder(
        openedClipboardStore(std::move(store)), pasteboard,
        std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
        [] { return Date(800'000'000); }, {}, here, here);
}

// state.range(0): the clip's size in MiB of characters.
void cardPaint(benchmark::State& state) {
    const ClipItem item = textClip(largeText(state.range(0) * 1024 * 1024), 800'000'000);
    ClipCard card(item, false, {}, {}, [] { return Date(800'000'060); });
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        card.paint(painter);
    }
}

// One 2 MB clip among 1,000; each iteration changes the query (a keystroke, state.range(0) = 0)
// or moves the selection (an arrow key, 1) and draws the view again.
void focusedViewRebuild(benchmark::State& state) {
    QTemporaryDir folder;
    auto store = ClipboardStore::open(folder.path(), true);
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int index = 0; index < 999; ++index) {
        (*store)->insert(textClip(QStringLiteral("kısa not %1").arg(index), 700'000'000 + index));
    }
    (*store)->insert(textClip(largeText(2 * 1024 * 1024), 800'000'000));
    InProcessPasteboard pasteboard;
    ManualScheduler scheduler;
    ClipboardRecorder recorder = inlineRecorder(std::move(*store), pasteboard, scheduler);
    ClipboardViewModel model(
        recorder, pasteboard, [] { return true; },
        [](const Keystroke&, const QString&) { return true; });
    scheduler.runPosted();
    ClipboardFocusedView view(model, {}, [] { return Date(800'000'060); });
    view.resize(1060, 300);
    view.show();
    QCoreApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        // An empty query and one every clip's text holds: the same thousand cards each time.
        if (state.range(0) == 0) {
            model.setQuery(flip ? QStringLiteral("") : QStringLiteral(" "));
        } else {
            model.moveSelection(flip ? -1 : 1);
        }
        flip = !flip;
        benchmark::DoNotOptimize(view.cards().size());
        // New parts are shown and laid out by posted events, as the event loop would.
        QCoreApplication::sendPostedEvents();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A new copy with one 2 MB clip among 1,000 (the default budget, so each copy prunes one): the
// store records it and the view model follows.
void copyIntoLargeHistory(benchmark::State& state) {
    QTemporaryDir folder;
    auto store = ClipboardStore::open(folder.path(), true);
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    (*store)->insert(textClip(largeText(2 * 1024 * 1024), 900'000'000));
    for (int index = 0; index < 999; ++index) {
        (*store)->insert(textClip(QStringLiteral("kısa not %1").arg(index), 700'000'000 + index));
    }
    std::shared_ptr<ClipboardStore> held = std::move(*store);
    InProcessPasteboard pasteboard;
    ManualScheduler scheduler;
    ClipboardRecorder recorder = inlineRecorder(held, pasteboard, scheduler);
    ClipboardViewModel model(
        recorder, pasteboard, [] { return true; },
        [](const Keystroke&, const QString&) { return true; });
    scheduler.runPosted();
    double seconds = 800'000'000;
    for (auto _ : state) {
        model.applyInsertion(held->record(textClip(QStringLiteral("yeni"), seconds += 1)));
        benchmark::DoNotOptimize(model.items().size());
    }
}

} // namespace

BENCHMARK(copyIntoLargeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(cardPaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(focusedViewRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
