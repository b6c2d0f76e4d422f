// A drop of 200 real files (in a temporary folder, reached through a linked folder so that every
// path has a link to resolve) on the file shelf.
//
// BM_DropOnTheInterfaceThread: the interface thread's share: `add` (which hands the paths to the
// shelf's lane) plus placing the answer when it comes back; the lane's own work is not timed.
// BM_CanonicalisingEveryPathThere: the same drop resolved path by path on the calling thread, as
// the shelf did before its lane.

#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "NotchModules/Shelf/ShelfModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Workspace/InProcessFileRevealer.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace orvel {
namespace {

constexpr int droppedFiles = 200;

struct DropFolder {
    DropFolder() {
        QDir(folder.path()).mkpath(QStringLiteral("belgeler"));
        QFile::link(folder.filePath(QStringLiteral("belgeler")),
                    folder.filePath(QStringLiteral("bağlı")));
        for (int index = 0; index < droppedFiles; ++index) {
            const QString name = QStringLiteral("dosya-%1.pdf").arg(index);
            QFile file(folder.filePath(QStringLiteral("belgeler/") + name));
            file.open(QIODevice::WriteOnly);
            file.write("raf");
            urls.append(QUrl::fromLocalFile(folder.filePath(QStringLiteral("bağlı/") + name)));
        }
    }
    QTemporaryDir folder;
    QList<QUrl> urls;
};

void BM_DropOnTheInterfaceThread(benchmark::State& state) {
    const DropFolder drop;
    ManualScheduler scheduler;
    ShelfModule::Services services;
    services.workspace = std::make_shared<InProcessWorkspace>();
    services.revealer = std::make_shared<InProcessFileRevealer>();
    services.desktop = std::make_shared<LocalShelfDesktop>();
    services.icon = [](const QString&) { return QIcon(); };
    for (auto _ : state) {
        ShelfModule shelf(scheduler, {}, services);
        bool placed = false;
        const auto start = std::chrono::steady_clock::now();
        shelf.add(drop.urls, [&placed](ShelfModule::Drop) { placed = true; });
        auto spent = std::chrono::steady_clock::now() - start;
        // The lane works meanwhile; only the answer's placing is the interface thread's again.
        while (!placed) {
            const auto before = std::chrono::steady_clock::now();
            scheduler.runPosted();
            if (placed) {
                spent += std::chrono::steady_clock::now() - before;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        if (shelf.items().size() != ShelfModule::defaultCapacity) {
            state.SkipWithError("the drop did not fill the shelf");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}
BENCHMARK(BM_DropOnTheInterfaceThread)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

void BM_CanonicalisingEveryPathThere(benchmark::State& state) {
    const DropFolder drop;
    for (auto _ : state) {
        for (const QUrl& url : drop.urls) {
            benchmark::DoNotOptimize(ShelfItem::canonicalID(url));
        }
    }
}
BENCHMARK(BM_CanonicalisingEveryPathThere)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvel
