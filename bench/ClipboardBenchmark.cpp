// Searching 10,000 clips with the Turkish-aware folding against a plain case-insensitive
// substring scan of the same texts, in the same run; the same search with several texts of
// megabytes among the clips; and opening and inserting into the store.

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

// A copied text of about `megabytes` MB (UTF-8) of Turkish and English sentences.
QString largeText(int megabytes, int seed) {
    const QList<ClipItem> sentences = sampleHistory(64);
    QString text;
    QRandomGenerator random(static_cast<quint32>(seed));
    while (text.size() < qsizetype(megabytes) * 1'000'000) {
        text += sentences[random.bounded(sentences.size())].preview;
        text += random.bounded(8) == 0 ? u'\n' : u' ';
    }
    return text;
}

// 10,000 ordinary clips and four texts of 2 to 4 MB, searched as the clipboard's view searches:
// through its cache, the query a word that only the large texts hold, one that every sort of
// clip holds, and one that matches nothing. state.range(0): 1 with each clip's texts folded
// where it was recorded (as the store gives them), 0 with none (each clip folded by the search
// itself, as at a query's first keystroke with a fresh cache); state.range(1) picks the query.
// `plain_ms` is the same run's search over the 10,000 ordinary clips alone, folded by the
// search: the time the large texts are held to.
void searchWithLargeClips(benchmark::State& state) {
    const bool recordedFolds = state.range(0) == 1;
    const QList<ClipItem> ordinary = sampleHistory(10'000);
    QList<ClipItem> items = ordinary;
    for (int i = 0; i < 4; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.copiedAt = Date(710'000'000.0 + i);
        item.preview = largeText(2 + i % 3, i) + QStringLiteral(" sonbahar");
        item.inlineText = item.preview;
        items.insert(i * 2'500, item);
    }
    if (recordedFolds) {
        for (ClipItem& item : items) {
            foldForSearch(item);
        }
    }
    const std::array queries{QStringLiteral("SONBAHAR"), QStringLiteral("kahve"),
                             QStringLiteral("zeytinyağı")};
    const QString query = queries[static_cast<std::size_t>(state.range(1))];
    std::vector<Clock::duration> large;
    std::vector<Clock::duration> plain;
    std::size_t hits = 0;
    ClipboardSearchCache kept;
    for (auto _ : state) {
        const auto start = Clock::now();
        ClipboardSearchCache fresh;
        const QList<ClipItem> results = (recordedFolds ? kept : fresh).results(items, query, {});
        const auto middle = Clock::now();
        const QList<ClipItem> ordinaryResults = clipboardResults(ordinary, query, std::nullopt);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(ordinaryResults.size());
        large.push_back(middle - start);
        plain.push_back(end - middle);
        hits = static_cast<std::size_t>(results.size());
    }
    state.counters["large_ms"] = medianMilliseconds(large);
    state.counters["plain_ms"] = medianMilliseconds(plain);
    state.counters["hits"] = static_cast<double>(hits);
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
BENCHMARK(searchWithLargeClips)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"carried", "query"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(storeInsertAtBudget)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
