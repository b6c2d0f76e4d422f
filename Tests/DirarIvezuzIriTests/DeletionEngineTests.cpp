/*
 * Drives DeletionEngine with a scripted environment and recording operations, so no real file is
 * touched. The environment hands out one blocker per round; the engine reports it, tries a remedy
 * through the operations and looks again, until nothing is in the way and the removal runs, or the
 * run fails. The tests compare both sides of this: the events sent to the caller and the calls
 * made on the operations. Later tests cover remedies, process holders, mounted images, logging,
 * the queue and the fixed texts.
 */
#include "ForceDeleteFakes.h"

#include "DirarIvezuzIri/DeletionEngine.h"

#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace orvel;
using testsupport::describe;
using testsupport::RecordingOperations;
using testsupport::runEngine;
using testsupport::SequenceEnvironment;

namespace {

const QUrl item = QUrl::fromLocalFile(QStringLiteral("/home/u/item"));

// Unsaved work defaults to none; it is the field that decides how gently a holder is ended.
HoldingProcess process(std::int32_t pid, const char* name, UnsavedWork work = UnsavedWork::none) {
    return HoldingProcess{pid, QString::fromUtf8(name), std::nullopt, std::nullopt, work};
}

// The three flags are the exact opposite of those given to the network mounts below, which is how
// the two kinds of mount differ in these tests.
MountInfo imageAt(const QString& point) {
    return MountInfo{QUrl::fromLocalFile(point), true, false, true};
}

const DeletionBlocker locked = DeletionBlocker::locked({false, true});
const DeletionBlocker privilege = DeletionBlocker::needsPrivilege({0, false});

} // namespace

// A remedy is followed by a fresh look at the item, so a second blocker can surface after the
// first is cleared. At most six remedies are applied: with seven privilege blockers, six calls are
// made and the seventh is reported and then fails the run. A large entry count needs no remedy, so
// after six remedies it is reported and the removal still goes ahead.
TEST(DeletionEngine, RunsRoundsAndReportsEveryStep) {
    const QString lockedText = QStringLiteral("Kilitli");
    const struct {
        const char* name;
        // Blockers in the order the engine meets them, one per round. Once the list runs out
        // nothing blocks, so an empty list leads straight to the removal.
        std::vector<std::optional<DeletionBlocker>> script;
        // Changes the fake operations before the run; a row that leaves it empty gets operations
        // that succeed.
        std::function<void(RecordingOperations&)> arrange;
        QStringList events;
        // The calls are compared as well as the events, because different routes can give the same
        // events: a lock cleared by unlocking and one cleared by the helper both read
        // "cleared(Kilitli)".
        QStringList calls;
    } cases[] = {
        {"nothing blocks",
         {},
         [](RecordingOperations&) {},
         {"started", "progress(1)", "finished"},
         {"remove:1"}},
        {"nothing blocks, removal fails and the item stays",
         {},
         [](RecordingOperations& o) {
             // A failed removal is followed by a check that the item exists. Here it is still
             // there, so the system's own text becomes the failure.
             o.removalError = FileError{EIO, QStringLiteral("unlink x: I/O")};
         },
         {"started", "failed(unlink x: I/O)"},
         {"remove:1", "exists"}},
        {"removal fails but the item is gone",
         {},
         [](RecordingOperations& o) {
             // The error alone does not decide the outcome: with the item gone the goal is
             // reached, and the run ends as finished with progress(1).
             o.removalError = FileError{ENOENT, QStringLiteral("lstat x")};
             o.existsAfterFailure = false;
         },
         {"started", "progress(1)", "finished"},
         {"remove:1", "exists"}},
        {"protected",
         {DeletionBlocker::sipProtected()},
         [](RecordingOperations&) {},
         {"started", "failed(Sistem Bütünlüğü Koruması altında; araç bunu silmeyi reddediyor.)"},
         {}},
        {"many entries are reported, not remedied",
         {DeletionBlocker::manyChildren(50000)},
         [](RecordingOperations&) {},
         {"started", "blocked(50000 girdi)", "progress(1)", "finished"},
         {"remove:1"}},
        {"locked, unlocked",
         {locked},
         [](RecordingOperations&) {},
         {"started", "blocked(Kilitli)", "cleared(Kilitli)", "progress(1)", "finished"},
         {"unlock", "remove:1"}},
        {"locked, unlock fails, privileged removal works",
         {locked},
         [](RecordingOperations& o) { o.unlockSucceeds = false; },
         {"started", "blocked(Kilitli)", "cleared(Kilitli)", "progress(1)", "finished"},
         {"unlock", "removePrivileged", "remove:1"}},
        {"locked, neither works",
         {locked},
         [](RecordingOperations& o) {
             // Unlocking is tried first and the privileged helper second. When both fail, the
             // existence check comes last, and an item still present makes the run fail with the
             // blocker named.
             o.unlockSucceeds = false;
             o.privilegedSucceeds = false;
         },
         {"started", "blocked(Kilitli)", "failed(Engel kaldırılamadı: Kilitli)"},
         {"unlock", "removePrivileged", "exists"}},
        {"needs privilege, the helper refuses an item that is not the user's and says why",
         {privilege},
         [](RecordingOperations& o) {
             // A refusal that gives a reason replaces the general "Engel kaldırılamadı" text, so
             // the user learns why the helper said no.
             o.privilegedSucceeds = false;
             o.privilegedRefusal = PrivilegedRefusal::otherUsersItem;
         },
         {"started", "blocked(Yönetici izni gerekiyor)",
          "failed(Başka bir kullanıcıya ait; yönetici yetkisiyle yalnızca senin öğelerin "
          "silinir.)"},
         {"removePrivileged", "exists"}},
        {"needs privilege, then a locked entry",
         {privilege, locked},
         [](RecordingOperations&) {},
         {"started", "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Kilitli)", "cleared(Kilitli)", "progress(1)", "finished"},
         {"removePrivileged", "unlock", "remove:1"}},
        {"needs privilege, the helper's answer is lost but the item is gone",
         {privilege},
         [](RecordingOperations& o) {
             // The helper reports failure, yet the item no longer exists, so the blocker counts as
             // cleared. The next round finds nothing in the way and the ordinary removal is still
             // called.
             o.privilegedSucceeds = false;
             o.existsAfterFailure = false;
         },
         {"started", "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "progress(1)", "finished"},
         {"removePrivileged", "exists", "remove:1"}},
        {"unreachable network volume, remount fails",
         {DeletionBlocker::unreachableNetworkVolume(
             MountInfo{QUrl::fromLocalFile(QStringLiteral("/mnt/n")), false, true, false})},
         [](RecordingOperations& o) { o.remountSucceeds = false; },
         {"started", "blocked(Ulaşılamayan ağ diskinde)",
          "failed(Engel kaldırılamadı: Ulaşılamayan ağ diskinde)"},
         {"remount"}},
        {"seven times needing privilege",
         std::vector<std::optional<DeletionBlocker>>(7, privilege),
         [](RecordingOperations&) {},
         {"started", "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "failed(Engel kaldırılamadı: Yönetici izni gerekiyor)"},
         QStringList(6, QStringLiteral("removePrivileged"))},
        {"six remedies, then only many entries",
         {privilege, privilege, privilege, privilege, privilege, privilege,
          DeletionBlocker::manyChildren(60000)},
         [](RecordingOperations&) {},
         {"started", "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)",
          "blocked(Yönetici izni gerekiyor)", "cleared(Yönetici izni gerekiyor)", "progress(1)",
          "finished"},
         QStringList(6, QStringLiteral("removePrivileged")) << QStringLiteral("remove:1")},
    };
    for (const auto& testCase : cases) {
        // Each row gets its own environment and operations, since the script is used up and the
        // calls pile up during a run. The arrangement has to be made before the engine starts.
        auto environment = std::make_shared<SequenceEnvironment>(testCase.script);
        auto operations = std::make_shared<RecordingOperations>();
        testCase.arrange(*operations);
        const auto events = runEngine(environment, operations, item);
        EXPECT_EQ(describe(events), testCase.events) << testCase.name;
        EXPECT_EQ(operations->calls, testCase.calls) << testCase.name;
        for (const DeletionEvent& event : events) {
            // Whatever the outcome, an event names the item that was asked for, so a listener can
            // match it to its request.
            EXPECT_EQ(event.url, item) << testCase.name;
        }
    }
}

// The cleared event tells which remedy worked, not just which blocker went away. A lock therefore
// appears twice: unlocking gives clearedFlags, while a failed unlock falls back to the helper and
// gives removedWithPrivilege.
TEST(DeletionEngine, SaysHowEachBlockerWasClearedAndWhatTheRemovalLeftOut) {
    const MountInfo lost{QUrl::fromLocalFile(QStringLiteral("/mnt/n")), false, true, false};
    const struct {
        const char* name;
        DeletionBlocker blocker;
        bool unlockSucceeds;
        Remedy expected;
    } cases[] = {
        {"holders", DeletionBlocker::inUse({process(4, "a"), process(5, "b")}), true,
         Remedy::endedProcesses},
        {"flags", locked, true, Remedy::clearedFlags},
        {"flags the helper removed", locked, false, Remedy::removedWithPrivilege},
        {"privilege", privilege, true, Remedy::removedWithPrivilege},
        {"image", DeletionBlocker::mountedImage(imageAt(QStringLiteral("/home/u/item"))), true,
         Remedy::detachedImage},
        {"volume", DeletionBlocker::unreachableNetworkVolume(lost), true,
         Remedy::reconnectedVolume},
    };
    for (const auto& testCase : cases) {
        auto operations = std::make_shared<RecordingOperations>();
        operations->unlockSucceeds = testCase.unlockSucceeds;
        // A path the removal did not overwrite; it must come back unchanged in the finished event.
        operations->removalNotes.notOverwritten = {QStringLiteral("/home/u/item/linked")};
        const auto events =
            runEngine(std::make_shared<SequenceEnvironment>(
                          std::vector<std::optional<DeletionBlocker>>{testCase.blocker}),
                      operations, item);
        // Started, blocked, cleared, progress and finished make five events, which puts the
        // cleared one at index 2. The assertion stops the test before at(2) and back() could be
        // used on a shorter list.
        ASSERT_EQ(events.size(), 5U) << testCase.name;
        EXPECT_EQ(events.at(2), DeletionEvent::cleared(item, testCase.blocker, testCase.expected))
            << testCase.name;
        EXPECT_EQ(events.back(), DeletionEvent::finished(item, operations->removalNotes))
            << testCase.name;
    }
}

TEST(DeletionEngine, HoldersAreEndedInOrderAndTheFirstFailureStops) {
    // The two holders differ in unsaved work, which the second half of the test relies on.
    const DeletionBlocker held = DeletionBlocker::inUse(
        {process(11, "first", UnsavedWork::none), process(12, "second", UnsavedWork::unknown)});
    auto operations = std::make_shared<RecordingOperations>();
    operations->unkillable = {11};
    const auto events = runEngine(
        std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{held}),
        operations, item, DeletionMode::force, TerminationPolicy::forceImmediately);
    // Process 11 cannot be ended, so process 12 is left running: ending it would cost the user a
    // program without freeing the item.
    EXPECT_EQ(operations->calls, QStringList{QStringLiteral("terminate:11")});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), DeletionEvent::failed(item, DeletionFailure::blockerNotCleared(held)));

    // The same holders, both willing to end. Even under forceImmediately, the process whose
    // unsaved work is unknown is asked first and forced afterwards, with 5 as the step's value;
    // the one with none is forced at once.
    auto willing = std::make_shared<RecordingOperations>();
    runEngine(
        std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{held}),
        willing, item, DeletionMode::force, TerminationPolicy::forceImmediately);
    EXPECT_EQ(willing->steps, (std::vector<TerminationStep>{TerminationStep::force(),
                                                            TerminationStep::requestThenForce(5)}));
}

// Detaching an image only hides what is inside it: an item inside is removed for real or the
// run fails with the image as the reason; only the mount point itself is cleared by detaching.
TEST(DeletionEngine, AnItemInsideAMountedImageIsNeverReportedDeletedByDetaching) {
    // The same image blocks all the rows; what changes is whether the requested path lies inside
    // the mount point or is the mount point.
    const MountInfo image = imageAt(QStringLiteral("/media/u/disk"));
    const DeletionBlocker mounted = DeletionBlocker::mountedImage(image);
    const QUrl inside = QUrl::fromLocalFile(QStringLiteral("/media/u/disk/report.pdf"));
    // For an item inside, the image is reported but not detached, and the removal is tried
    // directly. For the mount point, detaching is the remedy and the removal follows. That row's
    // path ends in a slash while the image's does not, so the comparison must treat
    // "/media/u/disk/" and "/media/u/disk" as equal.
    const struct {
        const char* name;
        QUrl url;
        bool removalFails;
        QStringList events;
        QStringList calls;
    } cases[] = {
        {"inside, read-only image",
         inside,
         true,
         {"started", "blocked(Bağlı disk imajında)",
          "failed(Engel kaldırılamadı: Bağlı disk imajında)"},
         {"remove:1", "exists"}},
        {"inside, writable image",
         inside,
         false,
         {"started", "blocked(Bağlı disk imajında)", "progress(1)", "finished"},
         {"remove:1"}},
        {"the mount point itself",
         QUrl::fromLocalFile(QStringLiteral("/media/u/disk/")),
         false,
         {"started", "blocked(Bağlı disk imajında)", "cleared(Bağlı disk imajında)", "progress(1)",
          "finished"},
         {"detach", "remove:1"}},
    };
    for (const auto& testCase : cases) {
        auto operations = std::make_shared<RecordingOperations>();
        if (testCase.removalFails) {
            // The read-only error is not what the user sees: the expected failure names the
            // mounted image, which is the cause they can act on.
            operations->removalError = FileError{EROFS, QStringLiteral("unlink: read-only")};
        }
        const auto events = runEngine(std::make_shared<SequenceEnvironment>(
                                          std::vector<std::optional<DeletionBlocker>>{mounted}),
                                      operations, testCase.url);
        EXPECT_EQ(describe(events), testCase.events) << testCase.name;
        EXPECT_EQ(operations->calls, testCase.calls) << testCase.name;
    }
}

TEST(DeletionEngine, TheRefusalOfAProtectedPathIsItsOnlyLogLine) {
    // The capture has to exist before the engine runs. The second run, with a lock that gets
    // cleared, shows that an ordinary blocker adds no line of its own.
    testsupport::LogCapture log;
    runEngine(std::make_shared<SequenceEnvironment>(
                  std::vector<std::optional<DeletionBlocker>>{DeletionBlocker::sipProtected()}),
              std::make_shared<RecordingOperations>(), item);
    runEngine(
        std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{locked}),
        std::make_shared<RecordingOperations>(), item);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral(
                                  "com.qelvoran.Orvel.forcedelete: SIP korumalı yol reddedildi")});
}

TEST(DeletionEngine, QueuedDeletionsRunOneAfterAnotherOffTheCallingThread) {
    auto environment =
        std::make_shared<SequenceEnvironment>(std::vector<std::optional<DeletionBlocker>>{});
    auto operations = std::make_shared<RecordingOperations>();
    // Unlike the tests above, this one uses the engine's queue directly, with an empty script so
    // that each item goes through without a blocker.
    DeletionEngine engine(environment, operations);
    std::mutex mutex;
    QStringList seen;
    std::atomic<int> done{0};
    // Remembered here so the callbacks can tell whether they run on the thread that queued the
    // work.
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> ranElsewhere{true};
    // The callbacks capture the locals by reference, so the queue must have drained before the
    // results are read and the locals go out of scope.
    for (const char* name : {"/a", "/b", "/c"}) {
        engine.enqueue(
            QUrl::fromLocalFile(QString::fromUtf8(name)), DeletionMode::trash,
            TerminationPolicy::askThenForce,
            [&](const DeletionEvent& event) {
                // Keeps the earlier answer in the expression, so a single event on the calling
                // thread leaves it false for good.
                ranElsewhere = ranElsewhere && std::this_thread::get_id() != caller;
                std::lock_guard lock(mutex);
                // The path in front of each event exposes overlap: if two deletions ran together,
                // "/b started" could come before "/a finished".
                seen.append(event.url.path() + u' ' + describe(event));
            },
            [&] { ++done; });
    }
    // The completion callback runs once per deletion, so the count must be 3 by the time the
    // engine is idle.
    ASSERT_TRUE(engine.waitForIdle(10'000));
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(ranElsewhere);
    EXPECT_EQ(seen, (QStringList{"/a started", "/a progress(1)", "/a finished", "/b started",
                                 "/b progress(1)", "/b finished", "/c started", "/c progress(1)",
                                 "/c finished"}));
}

TEST(DeletionEngine, ModesAndFailureMessages) {
    // Force is the default although it cannot be undone; of the three modes, just trash is
    // reversible. The array comparison also fixes the order of the modes.
    EXPECT_EQ(defaultDeletionMode, DeletionMode::force);
    EXPECT_EQ(allDeletionModes,
              (std::array{DeletionMode::trash, DeletionMode::force, DeletionMode::secure}));
    EXPECT_TRUE(isReversible(DeletionMode::trash));
    EXPECT_FALSE(isReversible(DeletionMode::force));
    EXPECT_FALSE(isReversible(DeletionMode::secure));
    EXPECT_EQ(title(DeletionMode::trash), QStringLiteral("Çöp kutusuna at"));
    EXPECT_EQ(title(DeletionMode::force), QStringLiteral("Zorla sil"));
    EXPECT_EQ(title(DeletionMode::secure), QStringLiteral("Güvenli sil"));
    // The text contains "%@" and "50%" on purpose: used as a format string it could come out
    // altered.
    EXPECT_EQ(DeletionFailure::fileSystem(QStringLiteral("unlinkat /x: Busy (%@ 50%)")).message(),
              QStringLiteral("unlinkat /x: Busy (%@ 50%)"))
        << "the system's text is shown unchanged";
    EXPECT_EQ(DeletionFailure::cancelled().message(), QStringLiteral("İptal edildi."));
    // The blocker's description is the same one the events use, so 7 entries read "7 girdi" after
    // the general prefix.
    EXPECT_EQ(DeletionFailure::blockerNotCleared(DeletionBlocker::manyChildren(7)).message(),
              QStringLiteral("Engel kaldırılamadı: 7 girdi"));
}
