// Searching 10,000 clips with the Turkish-aware folding against a plain case-insensitive
// substring scan of the same texts, in the same run, and opening and inserting into the store.

#include "ClipboardKit/ClipboardSearch.h"
#include "ClipboardKit/ClipboardStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

// A history like a Turkish-speaking user's: sentences with Turkish letters, English texts,
// links kept with their full address, colours and file paths.
QList<ClipItem> sampleHistory(int count) {
    const QStringList words{
        QStringLiteral("İstanbul"),   QStringLiteral("toplantı"), QStringLiteral("Şubat"),
        QStringLiteral("çalışma"),    QStringLiteral("ÖZET"),     QStringLiteral("ığdır"),
        QStringLiteral("günlük"),     QStringLiteral("rapor"),    QStringLiteral("meeting"),
        QStringLiteral("notes"),      QStringLiteral("Deploy"),   QStringLiteral("kahve"),
        QStringLiteral("soğuk"),      QStringLiteral("fatura"),   QStringLiteral("invoice"),
        QStringLiteral("release"),    QStringLiteral("Ankara"),   QStringLiteral("yarın"),
        QStringLiteral("değişiklik"), QStringLiteral("build")};
    QRandomGenerator random(20261212);
    QList<ClipItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.copiedAt = Date(700'000'000.0 + i);
        QStringList sentence;
        const int length = random.bounded(4, 16);
        for (int w = 0; w < length; ++w) {
            sentence.append(words[random.bounded(words.size())]);
        }
        switch (i % 5) {
        case 0:
            item.kind = ClipKind::link;
            item.preview = QStringLiteral("example.com/") + sentence.first();
            item.inlineText = QStringLiteral("https://example.com/%1?q=%2")
                                  .arg(sentence.first(), sentence.join(u'+'));
            break;
        case 1:
            item.kind = ClipKind::file;
            item.preview = sentence.last() + QStringLiteral(".pdf");
            item.inlineText = QStringLiteral("/home/ayşe/Belgeler/") + item.preview;
            break;
        default:
            item.kind = ClipKind::text;
            item.preview = sentence.join(u' ');
            item.inlineText = QStringLiteral("  ") + item.preview + QStringLiteral("\n");
            break;
        }
        items.append(item);
    }
    return items;
}

QList<ClipItem> plainScan(const QList<ClipItem>& items, const QString& query) {
    QList<ClipItem> results;
    for (const ClipItem& item : items) {
        if (item.preview.contains(query, Qt::CaseInsensitive) ||
            (item.inlineText && item.inlineText->contains(query, Qt::CaseInsensitive))) {
            results.append(item);
        }
    }
    std::ranges::stable_sort(results, [](const ClipItem& lhs, const ClipItem& rhs) {
        return lhs.copiedAt > rhs.copiedAt;
    });
    return results;
}

double medianMilliseconds(std::vector<Clock::duration>& samples) {
    std::ranges::sort(samples);
    return std::chrono::duration<double, std::milli>(samples[samples.size() / 2]).count();
}

// state.range(0) picks the query: a rare word, a common one, and one that matches nothing
// (every clip's inline text is folded too).
void searchAgainstPlainScan(benchmark::State& state) {
    const QList<ClipItem> items = sampleHistory(10'000);
    const std::array queries{QStringLiteral("IGDIR"), QStringLiteral("kahve"),
                             QStringLiteral("zeytinyağı")};
    const QString query = queries[static_cast<std::size_t>(state.range(0))];
    std::vector<Clock::duration> folded;
    std::vector<Clock::duration> plain;
    std::size_t foldedMatches = 0;
    std::size_t plainMatches = 0;
    for (auto _ : state) {
        // Alternating keeps both measurements under the same conditions.
        const auto start = Clock::now();
        const QList<ClipItem> results = clipboardResults(items, query, std::nullopt);
        const auto middle = Clock::now();
        const QList<ClipItem> scanned = plainScan(items, query);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(results.size());
        benchmark::DoNotOptimize(scanned.size());
        folded.push_back(middle - start);
        plain.push_back(end - middle);
        foldedMatches = static_cast<std::size_t>(results.size());
        plainMatches = static_cast<std::size_t>(scanned.size());
    }
    const double foldedMedian = medianMilliseconds(folded);
    const double plainMedian = medianMilliseconds(plain);
    state.counters["folded_ms"] = foldedMedian;
    state.counters["plain_ms"] = plainMedian;
    state.counters["ratio"] = foldedMedian / plainMedian;
    state.counters["folded_hits"] = static_cast<double>(foldedMatches);
    state.counters["plain_hits"] = static_cast<double>(plainMatches);
}

// Inserting one text clip into a store of 1,000 (the default budget, so each insert prunes).
void storeInsertAtBudget(benchmark::State& state) {
    QTemporaryDir folder;
    auto store = ClipboardStore::open(folder.path(), false);
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (const ClipItem& item : sampleHistory(1'000)) {
        (*store)->insert(item);
    }
    QList<ClipItem> more = sampleHistory(1);
    double seconds = 800'000'000;
    for (auto _ : state) {
        ClipItem item = more.first();
        item.id = QUuid::createUuid();
        item.copiedAt = Date(seconds += 1);
        benchmark::DoNotOptimize((*store)->insert(item));
    }
}

} // namespace

BENCHMARK(searchAgainstPlainScan)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(storeInsertAtBudget)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
