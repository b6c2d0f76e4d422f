/*
 * Drives ForceDeleteModel over fake environments and fake operations, from adding URLs through
 * diagnosis, related files and selection to running, cancelling and destruction. Results reach the
 * model through the ManualScheduler, so a test sees the state straight after a call and then lets
 * settleUntil bring the rest in. The fakes decide what blocks each URL and which removals fail or
 * are held up, and record what was removed. RecordedUsage counts the events sent on the way. A
 * test should settle before it reads blockers, related files or outcomes.
 */
#include "ForceDeleteTestSupport.h"
#include "ForceDeleteUI/ForceDeleteModel.h"
#include "TestSupport/BoundedWaits.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// Each URL stands for one condition that SetUp gives it in the fakes; plain has none and is the
// item that simply gets deleted.
const QUrl locked = fileAt(QStringLiteral("/tmp/work/locked"));
const QUrl plain = fileAt(QStringLiteral("/tmp/work/plain.txt"));
const QUrl system = fileAt(QStringLiteral("/usr/lib/libc.so"));
const QUrl held = fileAt(QStringLiteral("/tmp/work/held.log"));
const QUrl owned = fileAt(QStringLiteral("/tmp/work/root-owned"));
const QUrl large = fileAt(QStringLiteral("/tmp/work/large"));
const QUrl notes = fileAt(QStringLiteral("/tmp/apps/org.sample.Notes.desktop"));

class ForceDeleteModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment->setLocked(locked, true);
        environment->setProtected(system);
        environment->setHolders(held, {HoldingProcess{42, QStringLiteral("editor"), std::nullopt,
                                                      std::nullopt, UnsavedWork::none}});
        environment->setNeedsPrivilege(owned);
        // The threshold itself is already enough: a folder with exactly this many children is
        // reported as large.
        environment->setChildCount(large, forceDeleteManyChildrenThreshold);
        // The application has an identifier and a plain name. Two of the entries below carry the
        // identifier and one only the name, which decides whether they start selected.
        related->addApplication(notes,
                                {QStringLiteral("org.sample.Notes"), QStringLiteral("notes")});
        related->addEntry(QStringLiteral("/tmp/fake-home/.config"),
                          QStringLiteral("org.sample.Notes"), 2048);
        related->addEntry(QStringLiteral("/tmp/fake-home/.cache"),
                          QStringLiteral("org.sample.Notes"), std::nullopt);
        related->addEntry(QStringLiteral("/tmp/fake-home/.local/share"), QStringLiteral("notes"),
                          10);
    }

    // Returns once both the diagnosis and the related scan are in. A timeout fails the test but
    // returns only from this helper.
    void addAndSettle(const QList<QUrl>& urls) {
        model->add(urls);
        ASSERT_TRUE(settleUntil(scheduler, [&] { return isSettled(); }));
    }

    // Diagnosis and the related scan end separately, so both are checked. An empty list counts as
    // settled.
    bool isSettled() const {
        return !model->isDiagnosing() &&
               std::none_of(model->items().begin(), model->items().end(),
                            [](const ForceDeleteItem& item) { return item.isScanningRelated; });
    }

    // Waits for isFinishing too, because run() does nothing while an earlier run is still ending
    // its item.
    void runAndSettle() {
        model->run();
        ASSERT_TRUE(
            settleUntil(scheduler, [&] { return !model->isRunning() && !model->isFinishing(); }));
    }

    // Looks the item up by its exact URL. The reference belongs to the model's list, so look the
    // item up again after any call that may change that list. It throws because a fatal gtest
    // assertion cannot be used in a function that returns a value.
    [[nodiscard]] const ForceDeleteItem& item(const QUrl& url) const {
        for (const ForceDeleteItem& listed : model->items()) {
            if (listed.url == url) {
                return listed;
            }
        }
        throw std::runtime_error("not listed");
    }

    // The order matters: operations is built from environment, and model from the scheduler, the
    // fakes and the helper's client. Being last, model is also destroyed first, while all it was
    // given still exists.
    ManualScheduler scheduler;
    std::shared_ptr<FakeFileEnvironment> environment = std::make_shared<FakeFileEnvironment>();
    std::shared_ptr<FakeRelatedEnvironment> related = std::make_shared<FakeRelatedEnvironment>();
    std::shared_ptr<FakeOperations> operations = std::make_shared<FakeOperations>(environment);
    RecordedUsage usage;
    TestHelper helper;
    std::unique_ptr<ForceDeleteModel> model = std::make_unique<ForceDeleteModel>(
        scheduler, environment, related, operations, helper.client);
};

// Three URLs with one repeated give two rows, in the order of their first appearance.
TEST_F(ForceDeleteModelTest, AddingListsEachURLOnceAndDiagnosesItOffTheInterfaceThread) {
    model->add({plain, locked, plain});
    // Listed at once, before any diagnosis has come back.
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_TRUE(model->items().at(0).isDiagnosing);
    EXPECT_TRUE(model->items().at(0).isScanningRelated);
    ASSERT_TRUE(settleUntil(scheduler, [&] { return isSettled(); }));
    EXPECT_EQ(item(plain).blocker, std::nullopt);
    EXPECT_EQ(item(locked).blocker, DeletionBlocker::locked({true, false}));

    // Adding a listed URL again neither adds a row nor reports its blocker a second time.
    model->add({locked});
    EXPECT_EQ(model->items().size(), 2);
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteBlockerFound), 1);
}

// The two URLs differ only in the final slash, so they compare unequal and both are listed.
// Removal goes by path instead: removing one takes the other with it, and three rows become one.
TEST_F(ForceDeleteModelTest, TwoURLsOfOnePathAreBothListedAndRemovedTogether) {
    const QUrl withSlash(QStringLiteral("file:///tmp/work/folder/"));
    const QUrl withoutSlash(QStringLiteral("file:///tmp/work/folder"));
    addAndSettle({withSlash, withoutSlash, plain});
    ASSERT_EQ(model->items().size(), 3);
    model->remove(model->items().at(0));
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items().at(0).url, plain);
}

// Four items give three events: system is refused, held and large are reported as found, and plain
// sends nothing.
TEST_F(ForceDeleteModelTest, DiagnosisSendsOneEventPerBlockedItem) {
    addAndSettle({system, held, large, plain});
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRefusedSIP), 1);
    // A large folder is reported as found, though it blocks nothing.
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteBlockerFound), 2);
    EXPECT_TRUE(item(system).isRefused());
    EXPECT_FALSE(item(held).isRefused());
}

// The first add comes before the helper has failed and reports nothing. Once the client's status
// is unavailable, even an empty add reports it, so the check does not depend on the list of URLs.
TEST_F(ForceDeleteModelTest, AddingReportsAnUnavailableHelperEvenWithNothingToAdd) {
    model->add({});
    EXPECT_EQ(usage.count(UsageEvent::privilegedHelperUnavailable), 0);
    helper.settle(ipc::HelperUnitState::missing);
    ASSERT_EQ(helper.client.status().state, PrivilegedHelperStatus::State::unavailable);
    model->add({});
    EXPECT_EQ(usage.count(UsageEvent::privilegedHelperUnavailable), 1);
    EXPECT_EQ(model->helperWarning(), helper.client.status().failure->message());
}

// Adding an item that needs privilege makes the model enable the helper when it was never
// registered or settled as disabled. It leaves a ready helper alone, and also one whose unit is
// missing.
TEST_F(ForceDeleteModelTest, RegistersTheHelperOnlyWhileItIsNotRegistered) {
    struct Case {
        const char* name;
        std::optional<ipc::HelperUnitState> settledAs; // none: never registered
        int enableCallsAfterAdding;
    };
    const Case cases[] = {
        {"not registered", std::nullopt, 1},
        {"ready", ipc::HelperUnitState::enabled, 0},
        {"awaiting approval", ipc::HelperUnitState::disabled, 1},
        {"unavailable", ipc::HelperUnitState::missing, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TestHelper local;
        ForceDeleteModel fresh(scheduler, environment, related, operations, local.client);
        if (test.settledAs) {
            local.settle(*test.settledAs);
        }
        // Puts the registration in the same state for every case, so the cases differ only in
        // whether and how the client was settled before.
        local.registration->setState(ipc::HelperUnitState::disabled);
        fresh.add({owned, plain});
        ASSERT_TRUE(settleUntil(scheduler, [&] { return !fresh.isDiagnosing(); }));
        EXPECT_TRUE(fresh.needsPrivilegedHelper());
        // The enable call may arrive after the diagnosis, so the count is read only once a call
        // was seen or the wait has run out. The result is ignored because the cases that expect 0
        // always use up the whole wait.
        testsupport::waitUntil([&] { return local.registration->enableCalls() > 0; }, 300);
        EXPECT_EQ(local.registration->enableCalls(), test.enableCallsAfterAdding);
    }
}

// The entries named org.sample.Notes start selected. The one named notes matches by name alone and
// could belong to something else, so it is offered unselected.
TEST_F(ForceDeleteModelTest, OnlyLeftoversCarryingTheIdentifierStartSelected) {
    addAndSettle({notes});
    const ForceDeleteItem& application = item(notes);
    ASSERT_EQ(application.related.size(), 3);
    EXPECT_EQ(application.selectedRelated.size(), 2);
    const QUrl preferences = application.related.at(0).url;
    const QUrl data = application.related.at(1).url;
    const QUrl cache = application.related.at(2).url;
    EXPECT_EQ(application.related.at(1).kind, RelatedFileKind::applicationSupport);
    EXPECT_FALSE(application.selectedRelated.contains(data));
    // The chosen related files come before the item itself, and the unselected data folder is left
    // out.
    EXPECT_EQ(application.deletionTargets(), (QList<QUrl>{preferences, cache, notes}));
    // Only preferences adds to the sum: the cache is selected but its size is unknown, and data
    // has 10 bytes but is not selected.
    EXPECT_EQ(application.selectedRelatedSize(), 2048);
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRelatedFound), 1);
}

// Only switching a single file off sends the deselected event. Switching it on again, or changing
// all at once, leaves the count at 1.
TEST_F(ForceDeleteModelTest, SelectingRelatedFiles) {
    addAndSettle({notes});
    // A copy, so it stays usable while the toggles below change the model's item.
    const RelatedFile preferences = item(notes).related.at(0);
    model->toggleRelated(preferences, item(notes));
    EXPECT_FALSE(item(notes).selectedRelated.contains(preferences.url));
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRelatedDeselected), 1);
    model->toggleRelated(preferences, item(notes));
    EXPECT_TRUE(item(notes).selectedRelated.contains(preferences.url));
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRelatedDeselected), 1);

    model->setAllRelated(true, item(notes));
    EXPECT_EQ(item(notes).selectedRelated.size(), 3);
    model->setAllRelated(false, item(notes));
    EXPECT_TRUE(item(notes).selectedRelated.isEmpty());
    // With nothing selected the size is absent, not zero.
    EXPECT_EQ(item(notes).selectedRelatedSize(), std::nullopt);
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRelatedDeselected), 1);
}

// The item is removed while its scan is still out. The late result must find no item to write to
// and must not bring the row back.
TEST_F(ForceDeleteModelTest, AScanThatDeliversAfterItsItemWasRemovedChangesNothing) {
    model->add({notes});
    model->removeAll();
    // With the list empty, the event is the sign that the scan has delivered, so the check below
    // cannot pass merely by coming too early.
    ASSERT_TRUE(settleUntil(scheduler,
                            [&] { return usage.count(UsageEvent::forceDeleteRelatedFound) == 1; }));
    EXPECT_TRUE(model->items().isEmpty());
}

// Builds the items by hand and needs no run, since forceDeleteSummary works on a plain list.
TEST_F(ForceDeleteModelTest, SummaryCountsEachKindOfItem) {
    ForceDeleteItem refused(system, DeletionBlocker::sipProtected(), ForceDeleteOutcome::pending());
    refused.selectedRelated = {plain};
    ForceDeleteItem blocked(held, DeletionBlocker::inUse({}), ForceDeleteOutcome::pending());
    blocked.selectedRelated = {locked};
    ForceDeleteItem done(plain, std::nullopt, ForceDeleteOutcome::done());
    done.selectedRelated = {notes};
    ForceDeleteItem failed(owned, std::nullopt,
                           ForceDeleteOutcome::failed(DeletionFailure::cancelled()));
    ForceDeleteItem many(large, DeletionBlocker::manyChildren(60000),
                         ForceDeleteOutcome::pending());

    // Read as three items, one each refused, blocked and done, none failed, and one related file.
    // Each item has one related file selected, yet only one is counted, so the last number is not
    // the plain sum of the selections.
    const ForceDeleteSummary summary = forceDeleteSummary({refused, blocked, done});
    EXPECT_EQ(summary, (ForceDeleteSummary{3, 1, 1, 1, 0, 1}));
    EXPECT_TRUE(summary.hasDeletableItems());
    // A large folder adds to the total but not to the blocked items; the failed item has its own
    // place.
    EXPECT_EQ(forceDeleteSummary({many, failed}), (ForceDeleteSummary{2, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(forceDeleteSummary({refused, done}).hasDeletableItems());
    EXPECT_FALSE(forceDeleteSummary({}).hasDeletableItems());
}

// The refused system file is passed over and stays pending, while the other three are removed in
// list order, each with the mode set before the run.
TEST_F(ForceDeleteModelTest, ARunSkipsRefusedAndDoneItemsAndClearsBlockers) {
    addAndSettle({system, locked, held, plain});
    model->setMode(DeletionMode::trash);
    model->setPolicy(TerminationPolicy::forceImmediately);
    runAndSettle();
    EXPECT_EQ(operations->removed(), (QList<QUrl>{locked, held, plain}));
    EXPECT_EQ(operations->modes(), QList<DeletionMode>(3, DeletionMode::trash));
    // Only held has a process to end, and forceImmediately goes straight to force without asking
    // first.
    EXPECT_EQ(operations->steps(), QList<TerminationStep>{TerminationStep::force()});
    EXPECT_TRUE(item(locked).outcome.is<ForceDeleteOutcome::Done>());
    EXPECT_EQ(item(locked).blocker, std::nullopt);
    EXPECT_EQ(item(system).outcome, ForceDeleteOutcome::pending());
    // One event for the lock and one for the process; plain had nothing to clear.
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteBlockerCleared), 2);
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRun), 1);
    EXPECT_FALSE(model->activity().has_value());

    runAndSettle();
    EXPECT_EQ(operations->removed().size(), 3); // done items are never run again
}

// A run clears the item's blocker, so what stood in the way survives only in cleared, paired with
// the remedy used. Notes from the removal itself, such as files not overwritten, are kept
// separately on the item.
TEST_F(ForceDeleteModelTest, AnItemKeepsWhatItsRunDid) {
    addAndSettle({held, plain});
    operations->noteRemoval(plain, RemovalNotes{{QStringLiteral("/tmp/work/plain.txt")}});
    runAndSettle();
    ASSERT_EQ(item(held).cleared.size(), 1);
    EXPECT_EQ(item(held).cleared.front().remedy, Remedy::endedProcesses);
    EXPECT_TRUE(item(held).cleared.front().blocker.is<DeletionBlocker::InUse>());
    EXPECT_TRUE(item(plain).cleared.isEmpty());
    EXPECT_EQ(item(plain).removalNotes.notOverwritten,
              QStringList{QStringLiteral("/tmp/work/plain.txt")});
}

// A related file that fails does not stop the rest: the cache fails, yet the item itself is still
// tried after it. A second run then takes up both failures again.
TEST_F(ForceDeleteModelTest, AFailedItemIsRunAgainWithItsRelatedFiles) {
    addAndSettle({notes});
    const QUrl preferences = item(notes).related.at(0).url;
    const QUrl cache = item(notes).related.at(2).url;
    operations->failRemoval(notes, QStringLiteral("Aygıt meşgul"));
    operations->failRemoval(cache, QStringLiteral("Erişim engellendi"));
    runAndSettle();
    const ForceDeleteItem& failed = item(notes);
    const auto* failure = failed.outcome.as<ForceDeleteOutcome::Failed>();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->failure.message(), QStringLiteral("Aygıt meşgul"));
    EXPECT_EQ(failed.relatedDone, QSet<QUrl>{preferences});
    EXPECT_EQ(failed.relatedFailures.value(cache).message(), QStringLiteral("Erişim engellendi"));
    // Events count each failed target, here the item and its cache, while the summary counts items
    // and so says 1.
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteFailed), 2);
    EXPECT_EQ(model->summary().failed, 1);

    operations->succeedRemoval(notes);
    operations->succeedRemoval(cache);
    runAndSettle();
    EXPECT_TRUE(item(notes).outcome.is<ForceDeleteOutcome::Done>());
    EXPECT_TRUE(item(notes).relatedFailures.isEmpty());
    // The preferences removed in the first run are still listed as done, and the cache joins them
    // in the second.
    EXPECT_EQ(item(notes).relatedDone, (QSet<QUrl>{preferences, cache}));
}

// The model counts as running as soon as run() returns, even with only a refused item listed. A
// second run() in that time is ignored, so one run is reported; the end arrives through the
// scheduler.
TEST_F(ForceDeleteModelTest, ARunWithNothingToDoEndsByItself) {
    addAndSettle({system});
    model->run();
    EXPECT_TRUE(model->isRunning());
    model->run();
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRun), 1);
    ASSERT_TRUE(settleUntil(scheduler, [&] { return !model->isRunning(); }));
    EXPECT_FALSE(model->isFinishing());
}

// Cancelling ends isRunning at once but cannot stop a removal already under way. Until that item
// ends, isFinishing is true and run() is refused.
TEST_F(ForceDeleteModelTest, ANewRunWaitsUntilTheCancelledOneHasEndedItsItem) {
    addAndSettle({plain, locked});
    operations->hold();
    model->run();
    // The cancel must come after plain has begun. Earlier, the run might end without touching any
    // item.
    ASSERT_TRUE(settleUntil(scheduler, [&] { return operations->removalsBegun() == 1; }));
    model->cancel();
    EXPECT_FALSE(model->isRunning());
    EXPECT_FALSE(model->activity().has_value());
    EXPECT_TRUE(model->isFinishing());

    // Started now, a second engine would remove the item under way a second time.
    model->run();
    EXPECT_FALSE(model->isRunning());
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteRun), 1);

    operations->release();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return !model->isFinishing(); }));
    // The item under way keeps its real outcome despite the cancel, and the one not yet begun
    // stays pending for the next run.
    EXPECT_TRUE(item(plain).outcome.is<ForceDeleteOutcome::Done>());
    EXPECT_EQ(item(locked).outcome, ForceDeleteOutcome::pending());
    EXPECT_EQ(operations->removed(), QList<QUrl>{plain});

    runAndSettle();
    EXPECT_EQ(operations->removed(), (QList<QUrl>{plain, locked}));
}

// Closing the window while an item is being deleted must not freeze the interface until the
// deletion ends: the deletion goes on by itself and reports to nothing.
TEST_F(ForceDeleteModelTest, DestroyingTheModelDuringADeletionDoesNotWaitForIt) {
    addAndSettle({plain});
    operations->hold();
    model->run();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return operations->removalsBegun() == 1; }));
    {
        // If the destructor does wait for the held deletion, the watchdog releases it, so the test
        // fails instead of hanging.
        testsupport::Watchdog watchdog([&] { operations->release(); });
        model.reset();
        EXPECT_FALSE(watchdog.fired()) << "the model's destruction waited for the deletion";
    }
    operations->release();
    // The deletion ends without the model, so this waits for the fake's own record instead of the
    // scheduler.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return operations->removed() == QList<QUrl>{plain}; }));
    // Runs whatever the orphaned deletion posted, which must not reach into the destroyed model.
    scheduler.runPosted();
}

// If an idle cancel set isFinishing, no run would be there to end it and later runs would be
// refused.
TEST_F(ForceDeleteModelTest, CancellingWhileIdleChangesNothing) {
    model->cancel();
    EXPECT_FALSE(model->isRunning());
    EXPECT_FALSE(model->isFinishing());
    EXPECT_FALSE(model->activity().has_value());
}

// The lock is set behind the model's back after the first diagnosis found nothing, so the new
// blocker can only come from rediagnose().
TEST_F(ForceDeleteModelTest, RediagnosisRefreshesPendingItems) {
    addAndSettle({plain});
    environment->setLocked(plain, true);
    model->rediagnose();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return item(plain).blocker.has_value(); }));
    EXPECT_EQ(item(plain).blocker, DeletionBlocker::locked({true, false}));
}

} // namespace
} // namespace orvel::testing
