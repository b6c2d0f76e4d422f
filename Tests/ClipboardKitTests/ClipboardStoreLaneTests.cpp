#include "ClipboardKit/ClipboardStoreLane.h"

#include "ClipFixtures.h"
#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RefusingStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvel;
using orvel::testing::clip;
using orvel::testing::previews;

namespace {

using namespace std::chrono_literals;

// A store on disk worked through a lane of the pool, as the application does; the test's thread
// stands for the interface thread.
class ClipboardStoreLaneTest : public ::testing::Test {
protected:
    std::shared_ptr<ClipboardStore> openStore() {
        auto opened = ClipboardStore::open(base(), false);
        EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message.toStdString());
        return opened ? std::shared_ptr<ClipboardStore>(std::move(*opened)) : nullptr;
    }
    QString base() const { return m_dir.filePath(QStringLiteral("Orvel")); }
    QStringList payloadFiles() const {
        return QDir(base() + QStringLiteral("/Clipboard")).entryList(QDir::Files);
    }
    // Another connection to the store file, as a second process would have, to make the store's
    // changes fail.
    void refuse(const QString& statement) {
        testsupport::refuseClipChanges(base() + QStringLiteral("/Clipboard.store"), statement);
    }

    QTemporaryDir m_dir;
    ManualScheduler scheduler;
};

struct OrderCase {
    const char* name;
    std::int64_t maximumItems;
    // Recorded in this order, "a" the oldest; then the clips named here are deleted.
    QStringList recorded;
    QStringList deleted;
    QStringList kept;
};

// Changes asked one after the other are made in that order on the lane, off the asking thread
// and all on one thread: a clip deleted right after it was recorded is gone (with its payload),
// and the pruning that follows a record sees every record asked before it.
TEST_F(ClipboardStoreLaneTest, ChangesAreMadeOffTheAskingThreadInTheOrderAsked) {
    const OrderCase cases[] = {
        {"record then delete", 1000, {"a"}, {"a"}, {}},
        {"record, record, delete the first", 1000, {"a", "b"}, {"a"}, {"b"}},
        {"prune after each record", 2, {"a", "b", "c", "d"}, {}, {"d", "c"}},
        {"delete after a prune", 2, {"a", "b", "c"}, {"c"}, {"b"}},
    };
    for (const OrderCase& each : cases) {
        SCOPED_TRACE(each.name);
        QDir(base()).removeRecursively();
        std::shared_ptr<ClipboardStore> store = openStore();
        ASSERT_TRUE(store);
        ClipboardStoreLane lane(store, scheduler);
        QList<ClipItem> clips;
        QSet<Qt::HANDLE> threads;
        std::mutex threadsMutex;
        const auto noteThread = [&] {
            const std::lock_guard lock(threadsMutex);
            threads.insert(QThread::currentThreadId());
        };
        lane.run([budget = ClipboardBudget::forMaximumItems(each.maximumItems)](
                     ClipboardStore& target) { target.setBudget(budget); });
        for (qsizetype index = 0; index < each.recorded.size(); ++index) {
            ClipItem item = clip(each.recorded.at(index), static_cast<double>(index));
            item.kind = ClipKind::image;
            clips.append(item);
            lane.run([item, noteThread](ClipboardStore& target) {
                noteThread();
                return target.record(item, QByteArray(64 * 1024, 'x'));
            });
        }
        for (const ClipItem& item : clips) {
            if (each.deleted.contains(item.preview)) {
                lane.run([item, noteThread](ClipboardStore& target) {
                    noteThread();
                    return target.deleteItem(item);
                });
            }
        }
        ASSERT_TRUE(lane.flush(30s));
        EXPECT_FALSE(threads.contains(QThread::currentThreadId()));
        EXPECT_EQ(threads.size(), 1) << "the store's work stays on one thread";
        EXPECT_EQ(previews(store->allItems()), each.kept);
        EXPECT_EQ(payloadFiles().size(), each.kept.size()) << "every payload goes with its clip";
        EXPECT_FALSE(store->saveProblem().has_value());
    }
}

// What the lane answers comes back through the scheduler, in the order the jobs were given;
// once the lane is gone, a job already given still makes its change, and its answer is dropped.
TEST_F(ClipboardStoreLaneTest, AnswersComeBackInOrderAndAJobGivenBeforeTheEndStillRuns) {
    std::shared_ptr<ClipboardStore> store = openStore();
    ASSERT_TRUE(store);
    testsupport::HeldJobs held(testsupport::HeldJobs::RunOn::ownThread);
    QStringList answers;
    {
        ClipboardStoreLane lane(store, scheduler, held.executor(), 0ms);
        lane.run([](ClipboardStore& target) { return target.record(clip(QStringLiteral("a"))); },
                 [&](const ClipboardInsertion& done) { answers.append(done.stored.preview); });
        lane.run([](ClipboardStore& target) { return target.allItems().size(); },
                 [&](qsizetype count) { answers.append(QString::number(count)); });
        held.runAll();
        EXPECT_TRUE(answers.isEmpty()) << "answers come back on the scheduler's thread only";
        scheduler.runPosted();
        EXPECT_EQ(answers, (QStringList{QStringLiteral("a"), QStringLiteral("1")}));

        lane.run([](ClipboardStore& target) { return target.record(clip(QStringLiteral("b"))); },
                 [&](const ClipboardInsertion&) { answers.append(QStringLiteral("late")); });
        EXPECT_TRUE(lane.isBusy());
    }
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(answers.size(), 2) << "no answer to a lane that is gone";
    EXPECT_EQ(previews(store->allItems()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

// A copy recorded just before the application quits is in the history at the next start: the
// lane's end waits for it, the store goes, and a new one opened over the same folder lists it.
TEST_F(ClipboardStoreLaneTest, ACopyRecordedJustBeforeTheEndIsThereAtTheNextStart) {
    ClipItem image = clip(QStringLiteral("screenshot"));
    image.kind = ClipKind::image;
    const QByteArray large(4 * 1024 * 1024, 'p');
    {
        std::shared_ptr<ClipboardStore> store = openStore();
        ASSERT_TRUE(store);
        ClipboardStoreLane lane(store, scheduler, {}, 30s);
        lane.run([image, large](ClipboardStore& target) { return target.record(image, large); });
        lane.run([text = clip(QStringLiteral("last words"), 1)](ClipboardStore& target) {
            return target.record(text);
        });
    }
    std::shared_ptr<ClipboardStore> reopened = openStore();
    ASSERT_TRUE(reopened);
    const QList<ClipItem> items = reopened->allItems();
    ASSERT_EQ(previews(items),
              (QStringList{QStringLiteral("last words"), QStringLiteral("screenshot")}));
    QFile payload(*reopened->payloadURL(items.at(1)));
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    EXPECT_EQ(payload.size(), large.size());
}

// A change the store refuses is said in the log and through saveProblem, whichever change it
// is; the clip refused keeps no payload, and a clip whose deletion was refused stays listed.
TEST_F(ClipboardStoreLaneTest, ARefusedChangeIsLoggedAndKeptAsTheSaveProblem) {
    struct Case {
        const char* statement;
        bool recordSaved;
        bool deleteSaved;
        bool pinSaved;
    };
    for (const Case& each : {Case{"INSERT", false, true, true}, Case{"DELETE", true, false, true},
                             Case{"UPDATE", true, true, false}}) {
        SCOPED_TRACE(each.statement);
        QDir(base()).removeRecursively();
        std::shared_ptr<ClipboardStore> store = openStore();
        ASSERT_TRUE(store);
        const ClipItem kept = clip(QStringLiteral("kept"));
        store->insert(kept);
        refuse(QString::fromLatin1(each.statement));
        testsupport::LogCapture log;
        ClipboardStoreLane lane(store, scheduler);
        std::optional<ClipboardInsertion> recorded;
        std::optional<bool> deleted;
        std::optional<bool> pinned;
        ClipItem image = clip(QStringLiteral("new"), 1);
        image.kind = ClipKind::image;
        lane.run([image](ClipboardStore& target) { return target.record(image, QByteArray("i")); },
                 [&](ClipboardInsertion done) { recorded = std::move(done); });
        lane.run([kept](ClipboardStore& target) { return target.deleteItem(kept); },
                 [&](bool saved) { deleted = saved; });
        lane.run(
            [image](ClipboardStore& target) {
                return target.setPinboard(QUuid::createUuid(), image);
            },
            [&](bool saved) { pinned = saved; });
        ASSERT_TRUE(lane.flush(30s));
        scheduler.runPosted();
        ASSERT_TRUE(recorded && deleted && pinned);
        EXPECT_EQ(recorded->saved, each.recordSaved);
        EXPECT_EQ(*deleted, each.deleteSaved);
        EXPECT_EQ(*pinned, each.pinSaved);
        // Each case refuses one change: one line, with the store's reason.
        EXPECT_EQ(log.count(QStringLiteral("pano geçmişi kaydedilemiyor")), 1);
        EXPECT_EQ(log.count(QStringLiteral("refused by the test")), 1);
        if (!each.recordSaved) {
            ASSERT_TRUE(recorded->saveProblem.has_value());
            EXPECT_TRUE(recorded->saveProblem->contains(QStringLiteral("refused by the test")));
            EXPECT_TRUE(payloadFiles().isEmpty()) << "no payload outlives a refused clip";
        }
        if (!each.deleteSaved) {
            EXPECT_TRUE(previews(store->allItems()).contains(QStringLiteral("kept")));
        }
        // The last change decides whether saving works now.
        EXPECT_EQ(store->saveProblem().has_value(), !each.pinSaved);
    }
}

} // namespace

// A lane given an opening opens the store with its first job, on the lane's thread: nothing of
// the store exists before, the opening is told before that job's answer, and every later job
// works on the same store, on the same thread (a copy recorded, then read back).
TEST_F(ClipboardStoreLaneTest, TheFirstJobOpensTheStoreOnTheLane) {
    Qt::HANDLE openedOn = nullptr;
    std::vector<Qt::HANDLE> workedOn;
    const ClipboardStoreOpening opening = clipboardStoreOpening(base());
    std::vector<QString> heard;
    std::shared_ptr<ClipboardStore> told;
    {
        ClipboardStoreLane lane(
            [&openedOn, opening] {
                openedOn = QThread::currentThreadId();
                return opening();
            },
            [&](const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>& opened) {
                heard.push_back(QStringLiteral("opened"));
                told = opened.value_or(nullptr);
            },
            scheduler);
        EXPECT_FALSE(QFileInfo::exists(base())) << "nothing is opened while the lane is made";
        lane.run(
            [&workedOn](ClipboardStore& target) {
                workedOn.push_back(QThread::currentThreadId());
                return target.record(clip(QStringLiteral("a")));
            },
            [&](const ClipboardInsertion& done) {
                heard.push_back(done.saved ? QStringLiteral("saved") : QStringLiteral("lost"));
            });
        lane.run(
            [&workedOn](ClipboardStore& target) {
                workedOn.push_back(QThread::currentThreadId());
                return previews(target.allItems());
            },
            [&](const QStringList& read) { heard.push_back(read.join(u',')); });
        ASSERT_TRUE(lane.flush(30s));
        scheduler.runPosted();
    }
    EXPECT_NE(openedOn, nullptr);
    EXPECT_NE(openedOn, QThread::currentThreadId());
    EXPECT_EQ(workedOn, (std::vector<Qt::HANDLE>{openedOn, openedOn}));
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("opened"), QStringLiteral("saved"),
                                           QStringLiteral("a")}));
    ASSERT_TRUE(told);
    EXPECT_EQ(told->storeFilePath(), base() + QStringLiteral("/Clipboard.store"));
    EXPECT_EQ(previews(openStore()->allItems()), QStringList{QStringLiteral("a")})
        << "the copy is on disk for the next start";
}

// A store that cannot be opened is logged and told once; the jobs then neither run nor answer,
// and the opening is not tried again for each of them.
TEST_F(ClipboardStoreLaneTest, AStoreThatCannotBeOpenedIsToldOnceAndTheJobsDoNothing) {
    testsupport::LogCapture log;
    int openings = 0;
    std::vector<QString> told;
    int answers = 0;
    int ran = 0;
    {
        ClipboardStoreLane lane(
            [&openings]() -> std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError> {
                ++openings;
                return std::unexpected(ClipboardStoreError{QStringLiteral("cannot create it")});
            },
            [&](const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>& opened) {
                told.push_back(opened ? QStringLiteral("store") : opened.error().message);
            },
            scheduler);
        for (int index = 0; index < 3; ++index) {
            lane.run(
                [&ran](ClipboardStore&) {
                    ++ran;
                    return true;
                },
                [&answers](bool) { ++answers; });
        }
        ASSERT_TRUE(lane.flush(30s));
        scheduler.runPosted();
    }
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(told, std::vector<QString>{QStringLiteral("cannot create it")});
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(log.count(QStringLiteral("clipboard history unavailable: cannot create it")), 1);
}
