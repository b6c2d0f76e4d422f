// Removing a tree of 100,000 files (100 folders of 1,000 empty files) in the force mode: the
// whole engine run (diagnosis, which reports the folder's size, then removal) and the removal
// alone, against `rm -rf` of an identical tree. Each iteration builds a fresh tree untimed.
//
//   build/bench/ForceDeleteBenchmark [--benchmark_filter=...]
//
// The engine run should take at most 1.5 times as long as rm -rf.
#include "DirarIvezuzIri/DeletionEngine.h"
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "DirarIvezuzIri/SystemFileEnvironment.h"
#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/ProcessControl.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace orvel;

namespace {

constexpr int folders = 100;
constexpr int filesPerFolder = 1000;

// Creates every folder and file directly under base and returns the root's path. It ends with a
// sync, so that writing out the new entries is not left to overlap with the removal that
// timeRemoval measures next.
QString buildTree(const QString& base) {
    const QString root = base + QStringLiteral("/tree");
    const QByteArray encoded = QFile::encodeName(root);
    ::mkdir(encoded.constData(), 0755);
    for (int folder = 0; folder < folders; ++folder) {
        const QByteArray folderPath = encoded + "/d" + QByteArray::number(folder);
        ::mkdir(folderPath.constData(), 0755);
        for (int file = 0; file < filesPerFolder; ++file) {
            const QByteArray path = folderPath + "/f" + QByteArray::number(file);
            const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }
    ::sync();
    return root;
}

// Remove takes the tree's path and returns whether it succeeded. Only that call lies between the
// two clock readings, so building the tree and the clean-up by QTemporaryDir stay out of the
// reported time. This needs UseManualTime on each registration.
template <typename Remove> void timeRemoval(benchmark::State& state, Remove remove) {
    for (auto _ : state) {
        QTemporaryDir base;
        const QString tree = buildTree(base.path());
        const auto start = std::chrono::steady_clock::now();
        const bool removed = remove(tree);
        const auto end = std::chrono::steady_clock::now();
        // A remover's own claim of success is not enough: the root must be gone too. Returning
        // here ends the benchmark, and base's destructor clears what is left.
        if (!removed || QFile::exists(tree)) {
            state.SkipWithError("the tree was not removed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["files"] = folders * filesPerFolder;
}

void rmRf(benchmark::State& state) {
    timeRemoval(state, [](const QString& tree) {
        const QByteArray path = QFile::encodeName(tree);
        // posix_spawnp takes an array of non-const char pointers ending in a null one, hence the
        // local arrays and the const_cast.
        char rm[] = "rm";
        char flags[] = "-rf";
        char* arguments[] = {rm, flags, const_cast<char*>(path.constData()), nullptr};
        pid_t child = 0;
        if (::posix_spawnp(&child, "rm", nullptr, nullptr, arguments, environ) != 0) {
            return false;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // An rm killed by a signal fails the first test, so only a normal exit with code 0 counts
        // as removed.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
}

void engineForce(benchmark::State& state) {
    timeRemoval(state, [](const QString& tree) {
        // The engine and its operations are built inside the timed call, so their construction
        // counts towards the result.
        DeletionEngine engine(
            std::make_shared<SystemFileEnvironment>(),
            std::make_shared<SystemDeletionOperations>(
                PrivilegedRemover{},
                SystemDeletionServices{&ProcessControl::system(), &DiskImages::system()}));
        bool finished = false;
        engine.deleteItem(QUrl::fromLocalFile(tree), DeletionMode::force,
                          TerminationPolicy::askThenForce, [&](const DeletionEvent& event) {
                              // Overwritten by each event, so it ends up true only if the last one
                              // was Finished. It is read as soon as deleteItem returns, which
                              // relies on the events arriving during that call.
                              finished =
                                  std::holds_alternative<DeletionEvent::Finished>(event.value);
                          });
        return finished;
    });
}

void removalAlone(benchmark::State& state) {
    timeRemoval(state, [](const QString& tree) { return removeTree(tree).has_value(); });
}

} // namespace

// The fixed count bounds the untimed work: five iterations build 500,000 files per benchmark.
BENCHMARK(rmRf)->Name("rm -rf")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(engineForce)
    ->Name("engine, force mode")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(removalAlone)
    ->Name("removeTree")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
