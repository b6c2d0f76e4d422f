/*
 * Drives a deletion run and the engine's queue against in-memory operations, so no real file is
 * touched. makeRun wires a run to a manual scheduler and to a RunRecord that its callbacks fill,
 * and settle pumps that scheduler until the record shows what the test waits for. A gate inside
 * the fake operations holds one removal at a known point, which lets a test cancel or destroy the
 * owner while that path is under way. The gated tests depend on their order: start the work, wait
 * for arrival at the gate, act, and only then open it.
 */
#include "DirarIvezuzIri/DeletionRun.h"

#include "ForceDeleteFakes.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/BoundedWaits.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

const QUrl first = QUrl::fromLocalFile(QStringLiteral("/work/first"));
const QUrl second = QUrl::fromLocalFile(QStringLiteral("/work/second"));

// Removes everything; the removal of `gated` waits at the gate.
class GatedOperations final : public DeletionOperations {
public:
    // With the default empty URL no target of these tests matches, so each removal goes straight
    // through.
    explicit GatedOperations(QUrl gated = {})
        : m_gated(std::move(gated)) {}

    BoundedGate gate;

    bool unlock(const QUrl&) override { return true; }
    bool terminate(const HoldingProcess&, const TerminationStep&) override { return true; }
    bool detach(const MountInfo&) override { return true; }
    bool remount(const MountInfo&) override { return true; }
    PrivilegedRemoval removePrivileged(const QUrl&) override { return true; }
    bool exists(const QUrl&) override { return false; }
    std::expected<RemovalNotes, FileError> remove(const QUrl& url, DeletionMode) override {
        // The gate comes before the lock, so removed() can still be called while a removal waits,
        // and a URL enters the list only once it is past the gate.
        if (url == m_gated) {
            gate.pass();
        }
        const std::lock_guard lock(m_mutex);
        m_removed.append(url);
        return RemovalNotes{};
    }
    [[nodiscard]] QList<QUrl> removed() const {
        const std::lock_guard lock(m_mutex);
        return m_removed;
    }

private:
    QUrl m_gated;
    mutable std::mutex m_mutex;
    QList<QUrl> m_removed;
};

struct RunRecord {
    QStringList events;
    int ends = 0;
    // Sticky: one callback on another thread turns it false for the rest of the test.
    bool everyCallOnTheTestThread = true;
};

std::unique_ptr<DeletionRun> makeRun(ManualScheduler& scheduler,
                                     std::shared_ptr<DeletionOperations> operations,
                                     QList<QUrl> targets, RunRecord& record) {
    // Taken when the run is made, so makeRun has to be called on the thread that later pumps the
    // scheduler. The callbacks keep a reference to the record, which must outlive the run.
    const auto testThread = std::this_thread::get_id();
    // The empty script yields no blocker, so a path goes straight from started to progress and
    // finished.
    return std::make_unique<DeletionRun>(
        scheduler,
        std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{}),
        std::move(operations), std::move(targets), DeletionMode::force,
        TerminationPolicy::askThenForce,
        [&record, testThread](const DeletionEvent& event) {
            record.everyCallOnTheTestThread =
                record.everyCallOnTheTestThread && std::this_thread::get_id() == testThread;
            record.events.append(event.url.fileName() + u' ' + describe(event));
        },
        [&record, testThread] {
            record.everyCallOnTheTestThread =
                record.everyCallOnTheTestThread && std::this_thread::get_id() == testThread;
            ++record.ends;
        });
}

bool settle(ManualScheduler& scheduler, const std::function<bool()>& predicate) {
    return waitUntil([&] {
        // Callbacks sit in the scheduler until it is pumped, so pumping comes before each look at
        // the predicate; waiting alone would not change the record.
        scheduler.runPosted();
        return predicate();
    });
}

} // namespace

TEST(DeletionRun, DeletesEachPathInOrderAndReportsOnTheSchedulersThread) {
    ManualScheduler scheduler;
    auto operations = std::make_shared<GatedOperations>();
    RunRecord record;
    auto run = makeRun(scheduler, operations, {first, second}, record);
    run->start();
    EXPECT_TRUE(record.events.isEmpty()) << "reported before the scheduler ran";
    ASSERT_TRUE(settle(scheduler, [&] { return record.ends == 1; }));
    EXPECT_EQ(record.events,
              (QStringList{"first started", "first progress(1)", "first finished", "second started",
                           "second progress(1)", "second finished"}));
    EXPECT_TRUE(record.everyCallOnTheTestThread);
    EXPECT_EQ(operations->removed(), (QList<QUrl>{first, second}));

    // Nothing to delete: the run still ends, from the scheduler.
    RunRecord empty;
    auto nothing = makeRun(scheduler, operations, {}, empty);
    nothing->start();
    EXPECT_EQ(empty.ends, 0);
    scheduler.runPosted();
    EXPECT_EQ(empty.ends, 1);
}

TEST(DeletionRun, ACancelledRunEndsThePathUnderWayAndStartsNoOther) {
    ManualScheduler scheduler;
    auto operations = std::make_shared<GatedOperations>(first);
    RunRecord record;
    auto run = makeRun(scheduler, operations, {first, second}, record);
    run->start();
    scheduler.runPosted();
    ASSERT_TRUE(operations->gate.waitArrived());
    run->cancel();
    operations->gate.open();
    ASSERT_TRUE(settle(scheduler, [&] { return record.ends == 1; }));
    // The second path has no event at all, because the cancel came while the first was held; the
    // end is still reported.
    EXPECT_EQ(record.events.last(), QStringLiteral("first finished"));
    EXPECT_EQ(operations->removed(), QList<QUrl>{first});
}

// Closing force delete while an item is being deleted must neither freeze the interface until
// the deletion ends nor report it to a run that is gone.
TEST(DeletionRun, DestroyedWhileAPathIsUnderWayItNeitherWaitsNorReports) {
    ManualScheduler scheduler;
    auto operations = std::make_shared<GatedOperations>(first);
    RunRecord record;
    auto run = makeRun(scheduler, operations, {first, second}, record);
    run->start();
    scheduler.runPosted();
    ASSERT_TRUE(operations->gate.waitArrived());
    const int eventsBefore = static_cast<int>(record.events.size());
    run.reset();
    // Had reset() waited for the removal, only the gate's own time limit could have let it return,
    // since the gate is opened on the next line.
    EXPECT_FALSE(operations->gate.timedOut()) << "the run's destruction waited for the deletion";
    operations->gate.open();
    ASSERT_TRUE(operations->gate.waitPassed());
    // The deletion under way is carried to its end; the next one is never started.
    ASSERT_TRUE(waitUntil([&] { return operations->removed() == QList<QUrl>{first}; }));
    // Delivers anything posted since the destruction, so a late report would show in the counts
    // below.
    scheduler.runPosted();
    EXPECT_EQ(record.events.size(), eventsBefore);
    EXPECT_EQ(record.ends, 0);
}

TEST(DeletionEngine, DestroyingTheEngineLeavesItsQueuedDeletionsRunning) {
    auto operations = std::make_shared<GatedOperations>(first);
    // Lives outside the block because the done callbacks run after the engine is gone; atomic
    // since they may run on another thread.
    std::atomic<int> done = 0;
    {
        DeletionEngine engine(
            std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{}),
            operations);
        for (const QUrl& url : {first, second}) {
            engine.enqueue(
                url, DeletionMode::force, TerminationPolicy::askThenForce,
                [](const DeletionEvent&) {}, [&done] { ++done; });
        }
        // Makes sure the first deletion is held in remove(), with the second behind it, when the
        // block ends and destroys the engine.
        ASSERT_TRUE(operations->gate.waitArrived());
    }
    EXPECT_FALSE(operations->gate.timedOut()) << "the engine's destruction waited";
    operations->gate.open();
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(operations->removed(), (QList<QUrl>{first, second}));
}
