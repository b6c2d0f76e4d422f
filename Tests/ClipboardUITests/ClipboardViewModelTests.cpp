/*
 * Drives a clipboard view model against a real store and an in-process pasteboard, and checks the
 * list, selection, pinboards, paste stack and pause state it shows. Two fixtures share the
 * pattern: change the store or the model, let the manual scheduler deliver posted answers, then
 * compare what the model shows with what the store holds. In the first, store work runs at once
 * and only the answers wait for runPosted(). In the second, store work also waits on a held lane,
 * so a test can look at the model between a request and its saving. The last test checks image
 * type detection by itself.
 */
#include "ClipboardUITestSupport.h"

#include <limits>

#include "ClipboardKit/PastePayload.h"
#include "ClipboardUI/ClipboardViewModel.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RefusingStore.h"

#include <QFile>
#include <QSignalSpy>

namespace orvel {
namespace {

using cliptest::clip;
using cliptest::previews;

// The one text type counted as the text representation in the checks below; the tests read text
// clips back under it.
const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// Members are destroyed in reverse order, so the model goes first, then the recorder it refers to,
// then the scheduler; the store and pasteboard of the base class outlive them all. Keep a new
// member that the model or recorder uses above them.
class ClipboardViewModelTest : public cliptest::StoreFixture {
protected:
    // The base class opens the store, so it has to run before the recorder is built over it.
    void SetUp() override {
        StoreFixture::SetUp();
        recorder = cliptest::inlineRecorder(store, pasteboard, scheduler);
        // The trust answer is a callback that reads the fixture's field at each call, so a test
        // can change `trusted` after the model exists.
        model = std::make_unique<ClipboardViewModel>(
            *recorder, pasteboard, [this] { return trusted; }, recordingSender());
        // Delivers the model's first reading; without it that answer would still be queued when
        // the test body starts.
        scheduler.runPosted();
    }
    // A second model over the same history, as read now.
    std::unique_ptr<ClipboardViewModel> freshModel() {
        auto fresh = std::make_unique<ClipboardViewModel>(
            *recorder, pasteboard, [] { return true; }, recordingSender());
        scheduler.runPosted();
        return fresh;
    }

    // Records every keystroke in `sent` and answers `sendSucceeds`.
    ClipboardViewModel::KeystrokeSending recordingSender() {
        // Reads `sendSucceeds` when a key is sent, not when the sender is made, so a test can make
        // a later keystroke fail.
        return [this](const Keystroke& keystroke, const QString& target) {
            sent.append({keystroke, target});
            return sendSucceeds;
        };
    }

    // Stores the clips (oldest first) and reloads.
    void add(std::initializer_list<ClipItem> clips) {
        // Goes straight to the store, behind the model's back; the model learns of the clips only
        // through the reload that follows.
        for (const ClipItem& item : clips) {
            store->insert(item);
        }
        model->reload();
        // The reload's answer is posted, so the list is current only after this.
        scheduler.runPosted();
    }

    ManualScheduler scheduler;
    std::unique_ptr<ClipboardRecorder> recorder;
    bool trusted = true;
    bool sendSucceeds = true;
    QList<std::pair<Keystroke, QString>> sent;
    std::unique_ptr<ClipboardViewModel> model;
};

// Following each recorded clip from what it changed gives the list a fresh load reads: new
// clips before older ones and after none of equal date, clips without a date last, pruned clips
// gone, pinned ones kept, a clip that could not be saved not shown.
TEST_F(ClipboardViewModelTest, FollowingInsertionsMatchesAFreshLoad) {
    // Four clips and 1,000,000 bytes: the unpinned clips below outnumber the budget, so later
    // rounds prune as well as insert.
    store->setBudget({4, 1'000'000});
    const Pinboard board = store->createPinboard(QStringLiteral("İş"), {1, 0, 0, 1});
    model->reload();
    scheduler.runPosted();
    // The oldest date of all, so pruning by age alone would drop it; its pinboard is what has to
    // keep it.
    ClipItem pinned = clip(QStringLiteral("pinned"), -100);
    pinned.pinboardID = board.id;
    ClipItem undated = clip(QStringLiteral("undated"));
    // NaN is neither less than, greater than nor equal to any number, so an ordering by plain
    // comparison would have no fixed place for this clip.
    undated.copiedAt = Date(std::numeric_limits<double>::quiet_NaN());
    const ClipItem early = clip(QStringLiteral("early"), 1);
    const QList<ClipItem> inserts{
        pinned,
        early,
        clip(QStringLiteral("middle"), 5),
        undated,
        clip(QStringLiteral("same time"), 5),
        clip(QStringLiteral("late"), 9),
        ClipItem{}, // stands for the newest stored clip, recorded again: not saved
        clip(QStringLiteral("back in time"), 3),
        clip(QStringLiteral("big"), 10),
    };
    for (qsizetype index = 0; index < inserts.size(); ++index) {
        ClipItem item = inserts[index];
        // Index 6 is the empty placeholder in the list above. It is replaced here because the
        // newest clip is known only once the earlier rounds have run.
        if (index == 6) {
            item = model->items().first();
        }
        if (item.preview == QStringLiteral("big")) {
            item.byteCount = 1'000'001; // over the whole budget: pruned as soon as it is stored
        }
        // Puts the selection on the last row, where a pruned clip would leave it past the end. In
        // the first round the list is empty and this sets -1.
        model->setSelection(model->items().size() - 1);
        // Recorded in the store directly; the returned insertion is all the model is given to
        // follow the change, with no reload.
        const ClipboardInsertion insertion = store->record(item);
        EXPECT_EQ(insertion.saved, index != 6) << index;
        model->applyInsertion(insertion);
        // Built after the insertion, so its list is what the store holds now and serves as the
        // expected result for the model.
        const std::unique_ptr<ClipboardViewModel> fresh = freshModel();
        EXPECT_EQ(previews(model->items()), previews(fresh->items())) << index;
        // Undated clips never compare equal as values, so the lists are compared by id.
        const auto ids = [](const QList<ClipItem>& items) {
            QList<QUuid> result;
            for (const ClipItem& item : items) {
                result.append(item.id);
            }
            return result;
        };
        // Previews alone would not tell two clips with the same text apart; ids also prove that
        // the same records stand in the same order.
        EXPECT_EQ(ids(model->items()), ids(fresh->items())) << index;
        // The bound is at least 1, so that selection 0 passes on an empty list.
        EXPECT_LT(model->selection(), std::max<qint64>(model->results().size(), 1)) << index;
    }
    EXPECT_FALSE(previews(model->items()).contains(QStringLiteral("big")));
    EXPECT_TRUE(previews(model->items()).contains(QStringLiteral("pinned")));
}

TEST_F(ClipboardViewModelTest, StartsEmptyUnpausedAndLoadsTheStoreAtConstruction) {
    // The fixture's own model has already done its reading, so only a model made after this
    // insertion can show loading at construction.
    store->insert(clip(QStringLiteral("kept"), 1));
    const std::unique_ptr<ClipboardViewModel> fresh = freshModel();
    EXPECT_EQ(previews(fresh->items()), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(fresh->query().isEmpty());
    EXPECT_FALSE(fresh->selectedPinboard());
    EXPECT_EQ(fresh->selection(), 0);
    EXPECT_FALSE(fresh->isPaused());
    EXPECT_TRUE(fresh->stack().isEmpty());
    EXPECT_TRUE(fresh->stackSummary().isEmpty());
}

TEST_F(ClipboardViewModelTest, AssigningTheSameQueryOrPinboardStillResetsTheSelectionQuietly) {
    add({clip(QStringLiteral("a"), 1), clip(QStringLiteral("b"), 2), clip(QStringLiteral("c"), 3)});
    // Done before the spies are attached, so this assignment is not counted.
    model->setQuery(QStringLiteral(""));
    model->setSelection(2);
    QSignalSpy queries(model.get(), &ClipboardViewModel::queryChanged);
    QSignalSpy pinboards(model.get(), &ClipboardViewModel::selectedPinboardChanged);
    QSignalSpy selections(model.get(), &ClipboardViewModel::selectionChanged);

    // The query is equal to the one already set, so there is no query signal, yet the selection
    // goes from 2 to 0 and says so once.
    model->setQuery(QString());
    EXPECT_EQ(model->selection(), 0);
    EXPECT_EQ(queries.count(), 0);
    EXPECT_EQ(selections.count(), 1);

    model->setSelection(1);
    model->setSelectedPinboard(std::nullopt);
    EXPECT_EQ(model->selection(), 0);
    EXPECT_EQ(pinboards.count(), 0);

    // Already at 0: nothing to announce for the selection.
    selections.clear();
    // A query that does change: three results become one, but the selection was already 0 after
    // the pinboard assignment, so only the query is announced.
    model->setQuery(QStringLiteral("b"));
    EXPECT_EQ(queries.count(), 1);
    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(previews(model->results()), QStringList{QStringLiteral("b")});
}

TEST_F(ClipboardViewModelTest, MovingTheSelectionStaysWithinTheResults) {
    // `start` may lie outside the list. From 1 by 10 among three clips would be 11 and stops at 2,
    // the last row; from 5 by -1 with no clips ends at 0, not 4 or -1.
    struct Case {
        int clips;
        qint64 start;
        qint64 step;
        qint64 expected;
    };
    const Case cases[] = {
        {3, 0, -1, 0},  {3, 2, 1, 2}, {3, 0, 1, 1},  {3, 1, 10, 2},
        {3, 2, -10, 0}, {0, 0, 1, 0}, {0, 5, -1, 0},
    };
    for (const Case& c : cases) {
        // The cases share one store, so the clips of the case before have to go first.
        store->removeAll();
        for (int index = 0; index < c.clips; ++index) {
            store->insert(clip(QStringLiteral("clip %1").arg(index), index));
        }
        model->reload();
        scheduler.runPosted();
        model->setSelection(c.start);
        model->moveSelection(c.step);
        EXPECT_EQ(model->selection(), c.expected)
            << c.clips << " clips, from " << c.start << " by " << c.step;
    }
}

TEST_F(ClipboardViewModelTest, DeletingTheSelectedLastResultMovesTheSelectionBack) {
    add({clip(QStringLiteral("old"), 1), clip(QStringLiteral("mid"), 2),
         clip(QStringLiteral("new"), 3)});
    // The list is newest first, so row 2 of three is the oldest clip.
    model->setSelection(2);
    ASSERT_EQ(model->selectedItem()->preview, QStringLiteral("old"));
    model->deleteItem(*model->selectedItem());
    EXPECT_EQ(previews(model->items()),
              (QStringList{QStringLiteral("new"), QStringLiteral("mid")}));
    // Row 2 no longer exists with two clips left, so the selection falls back to the new last row,
    // 1. The deletion shows without a reload or a run of the scheduler.
    EXPECT_EQ(model->selection(), 1);

    // Index 0 both times, because the remaining clip moves up after the first deletion.
    model->deleteItem(model->items().at(0));
    model->deleteItem(model->items().at(0));
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->selection(), 0);
    EXPECT_FALSE(model->selectedItem());
}

TEST_F(ClipboardViewModelTest, SelectedItemIsNoneOutsideTheResults) {
    EXPECT_FALSE(model->selectedItem());
    add({clip(QStringLiteral("one"), 1)});
    EXPECT_EQ(model->selectedItem()->preview, QStringLiteral("one"));
    // With one result the only valid row is 0. The selection can be set to the row just past the
    // end or to -1, so callers must expect no item rather than the nearest one.
    model->setSelection(1);
    EXPECT_FALSE(model->selectedItem());
    model->setSelection(-1);
    EXPECT_FALSE(model->selectedItem());
}

TEST_F(ClipboardViewModelTest, AssignFilesTheSelectedClipOnlyForAValidPinboard) {
    cliptest::UsageRecorder usage;
    const Pinboard work = store->createPinboard(QStringLiteral("İş"), {1, 0, 0, 1});
    add({clip(QStringLiteral("a"), 1), clip(QStringLiteral("b"), 2)});

    // The argument is the position of a pinboard, not of a clip; the clip filed is the selected
    // one. A usage event would betray an assignment that should not have happened.
    model->assign(1); // only one pinboard
    model->assign(-1);
    EXPECT_TRUE(usage.events().isEmpty());

    model->setQuery(QStringLiteral("nothing matches"));
    model->assign(0); // no selected clip
    EXPECT_TRUE(usage.events().isEmpty());

    model->setQuery(QString());
    // Row 1 is "a", the older clip, so the checks below also show that the newer clip at row 0 is
    // left alone.
    model->setSelection(1);
    model->assign(0);
    EXPECT_EQ(usage.events(), QList<UsageEvent>{UsageEvent::clipboardPinned});
    const QList<ClipItem> items = model->items();
    EXPECT_EQ(items.at(1).preview, QStringLiteral("a"));
    EXPECT_EQ(items.at(1).pinboardID, work.id);
    EXPECT_FALSE(items.at(0).pinboardID);

    model->setSelectedPinboard(work.id);
    EXPECT_EQ(previews(model->results()), QStringList{QStringLiteral("a")});
}

// What each kind of clip puts back: exactly one representation, marked as our own copy.
TEST_F(ClipboardViewModelTest, CopyToPasteboardWritesOneRepresentationPerKind) {
    const QString existing = folder.filePath(QStringLiteral("report.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pdf");
    }
    // The PNG signature followed by filler, as the type is told from the leading bytes. A hex
    // escape runs on through any hex digits after it, so take care when changing the character
    // that follows one.
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n-png-bytes");
    // The literal macro takes its length from the array, so the zero byte inside the TIFF
    // signature is kept; building from a plain character pointer would stop there.
    const QByteArray tiff = QByteArrayLiteral("II*\0-tiff-bytes");

    // For a single file the inline text holds the plain path, while the preview is only its last
    // part.
    auto fileClip = [](const QString& path) {
        ClipItem item = clip(path.section(u'/', -1), 0, ClipKind::file);
        item.inlineText = path;
        return item;
    };
    auto imageClip = [](std::optional<QString> inlineText) {
        ClipItem item = clip(QStringLiteral("Görsel"), 0, ClipKind::image);
        item.inlineText = std::move(inlineText);
        return item;
    };
    struct Case {
        const char* name;
        ClipItem item;
        std::optional<QByteArray> payload;
        QString type;
        QByteArray bytes;
    };
    // The fallbacks go in steps: a file that no longer exists comes back as its path in text, and
    // an image without payload as its inline text, or as its preview when it has none either.
    const Case cases[] = {
        {"text", clip(QStringLiteral("merhaba dünya")), {}, utf8Text, "merhaba dünya"},
        {"existing file",
         fileClip(existing),
         {},
         QStringLiteral("text/uri-list"),
         QUrl::fromLocalFile(existing).toEncoded() + "\r\n"},
        {"missing file",
         fileClip(QStringLiteral("/no/such/file.txt")),
         {},
         utf8Text,
         "/no/such/file.txt"},
        {"png image", imageClip(std::nullopt), png, QStringLiteral("image/png"), png},
        {"tiff image", imageClip(std::nullopt), tiff, QStringLiteral("image/tiff"), tiff},
        {"image without payload", imageClip(std::nullopt), {}, utf8Text, "Görsel"},
        {"image without payload, inline text",
         imageClip(QStringLiteral("ekran.png")),
         {},
         utf8Text,
         "ekran.png"},
    };
    for (const Case& c : cases) {
        // The payload is handed to the store apart from the clip, so the copy is made from the
        // clip that insert returns, not from the one in the table.
        const ClipItem stored = store->insert(c.item, c.payload);
        model->copyToPasteboard(stored);
        // Writes pile up over the cases, so the last one belongs to this case.
        const PasteboardContents& written = pasteboard.writes().constLast();
        EXPECT_EQ(written.data(c.type), c.bytes) << c.name;
        EXPECT_TRUE(written.hasType(ClipboardOwnCopy::mimeType)) << c.name;
        const bool isImage = written.hasType(QStringLiteral("image/png")) ||
                             written.hasType(QStringLiteral("image/tiff"));
        const bool isFile = written.hasType(QStringLiteral("text/uri-list"));
        const bool isText = written.hasType(utf8Text);
        // The sum has to be exactly 1: an image that also offered its name as text would give 2,
        // and a copy with nothing usable 0.
        EXPECT_EQ(int(isImage) + int(isFile) + int(isText), 1) << c.name;
    }
}

TEST_F(ClipboardViewModelTest, AnExistingFileGoesBackAsAFileAFileManagerAccepts) {
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    // Opening for writing creates the file, and it has to exist, since a missing one goes back as
    // text.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ClipItem item = clip(QStringLiteral("notes.txt"), 0, ClipKind::file);
    item.inlineText = path;
    model->copyToPasteboard(item);
    // This format is a line with the action, then the URLs, with no line break at the end.
    EXPECT_EQ(pasteboard.contents().data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(path).toEncoded());
}

// A list of files goes back as one list of the files that are still there.
TEST_F(ClipboardViewModelTest, AFileListGoesBackWithEveryFileStillThere) {
    QStringList paths;
    // The second name has spaces and a non-ASCII letter, so the check also covers URL encoding.
    for (const char* name : {"clip.png", "notlar ayşe.txt"}) {
        paths.append(folder.filePath(QString::fromUtf8(name)));
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Never created, so it stands for a file deleted after it was copied.
    const QString gone = folder.filePath(QStringLiteral("silindi.txt"));
    ClipItem item =
        clip(QStringLiteral("clip.png, notlar ayşe.txt, silindi.txt"), 0, ClipKind::file);
    QStringList urls;
    for (const QString& path : paths + QStringList{gone}) {
        urls.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    }
    // Several files are kept as encoded URLs, one to a line, unlike the plain path of a single
    // file.
    item.inlineText = urls.join(u'\n');
    model->copyToPasteboard(item);
    const QByteArray first = QUrl::fromLocalFile(paths[0]).toEncoded();
    const QByteArray second = QUrl::fromLocalFile(paths[1]).toEncoded();
    // In the URI list each entry ends with CRLF, the last included; in the GNOME format below,
    // line feeds only separate the entries.
    EXPECT_EQ(pasteboard.contents().data(QStringLiteral("text/uri-list")),
              first + "\r\n" + second + "\r\n");
    EXPECT_EQ(pasteboard.contents().data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + first + "\n" + second);
}

TEST_F(ClipboardViewModelTest, TrustDecidesTheHintAndCapabilityAtEveryRead) {
    EXPECT_EQ(model->pasteHint(), QStringLiteral("yapıştır"));
    EXPECT_EQ(model->capability(), PasteStackCapability::sequentialPaste);
    // No reload and no signal comes between the reads, so a cached answer would fail here.
    trusted = false;
    EXPECT_EQ(model->pasteHint(), QStringLiteral("panoya al"));
    EXPECT_EQ(model->capability(), PasteStackCapability::copyOnly);
}

TEST_F(ClipboardViewModelTest, PasteStackPastesInOrderAndReportsExhaustion) {
    const ClipItem first = clip(QStringLiteral("first"), 1);
    const ClipItem second = clip(QStringLiteral("second"), 2);
    QSignalSpy stackChanges(model.get(), &ClipboardViewModel::stackChanged);

    // An empty stack gives false and must leave the pasteboard untouched.
    EXPECT_FALSE(model->advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_TRUE(pasteboard.writes().isEmpty());

    model->pushToStack(first);
    model->pushToStack(second);
    EXPECT_EQ(stackChanges.count(), 2);
    EXPECT_EQ(model->stackSummary(), QStringLiteral("Yığında 2 öğe · ") +
                                         explanation(PasteStackCapability::sequentialPaste));

    // Trusted, with a target: the clip goes on the pasteboard and the paste key follows at once.
    EXPECT_TRUE(model->advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "first");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, Keystroke::paste);
    EXPECT_EQ(sent[0].second, QStringLiteral("org.gnome.TextEditor"));

    // The sender's failure is passed on.
    sendSucceeds = false;
    // A failed keystroke still uses up the clip: it is on the pasteboard and off the stack, so the
    // next call finds nothing and the write count stays at 2.
    EXPECT_FALSE(model->advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "second");

    EXPECT_FALSE(model->advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(pasteboard.writes().size(), 2);
    // A stack that has run out still has a summary, with a count of 0; only clearing it makes the
    // summary empty.
    EXPECT_EQ(model->stackSummary(), QStringLiteral("Yığında 0 öğe · ") +
                                         explanation(PasteStackCapability::sequentialPaste));

    model->clearStack();
    EXPECT_TRUE(model->stackSummary().isEmpty());
    EXPECT_TRUE(model->stack().isEmpty());
}

TEST_F(ClipboardViewModelTest, WithoutTrustTheStackOnlyCopies) {
    trusted = false;
    model->pushToStack(clip(QStringLiteral("only copied"), 1));
    // A target is given, so it is the missing trust alone that holds the key back. True here means
    // the clip was copied, not that it was pasted.
    EXPECT_TRUE(model->advanceStack(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_EQ(pasteboard.contents().data(utf8Text), "only copied");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(model->stackSummary().endsWith(explanation(PasteStackCapability::copyOnly)));
}

TEST_F(ClipboardViewModelTest, WithoutATargetTheStackOnlyCopies) {
    model->pushToStack(clip(QStringLiteral("no target"), 1));
    // The reverse case: trust is there but no target, and the copy again counts as success.
    EXPECT_TRUE(model->advanceStack(std::nullopt));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ClipboardViewModelTest, PauseToggleAlwaysAnnounces) {
    QSignalSpy paused(model.get(), &ClipboardViewModel::pausedChanged);
    model->togglePaused();
    model->togglePaused();
    EXPECT_EQ(paused.count(), 2);
    // Two toggles have brought the model back to unpaused, so this sets the value it already has
    // and announces nothing.
    model->setPaused(false);
    EXPECT_EQ(paused.count(), 2);
}

// The model over a store on disk whose work runs on a lane the test drives, each job on a thread
// of its own; the test's thread stands for the interface thread.
class ClipboardViewModelLaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        auto opened = ClipboardStore::open(folder.path(), false);
        ASSERT_TRUE(opened.has_value());
        store = std::move(*opened);
        // Stored before the recorder and the model exist, so their first reading finds both clips
        // and the pinboard.
        store->insert(clip(QStringLiteral("older"), 1));
        store->insert(clip(QStringLiteral("newer"), 2));
        board = store->createPinboard(QStringLiteral("İş"), {1, 0, 0, 1});
        // The clock stands at 3 seconds, after both stored clips, so a copy recorded in a test
        // becomes the newest. Pasteboard reads run at once; only the store's work goes to the held
        // lane.
        recorder = std::make_unique<ClipboardRecorder>(
            openedClipboardStore(store), pasteboard,
            std::make_shared<InProcessPasteboardReader>(pasteboard), scheduler,
            [] { return Date(cliptest::epoch + 3); }, ClipSourceQuery{}, cliptest::inlineLane(),
            lane.executor());
        // Nothing is run afterwards, so each test starts with the first reading still waiting and
        // settles the lane when it wants the list.
        model = std::make_unique<ClipboardViewModel>(
            *recorder, pasteboard, [] { return true; },
            [](const Keystroke&, const QString&) { return true; });
    }
    void TearDown() override {
        // Nothing left for the model's end to wait for.
        lane.settle(scheduler);
    }
    // Makes the store file refuse one kind of change from now on, as a full disk would.
    void refuse(const QString& statement) {
        // The change is made to the store's file, which is why this fixture opens the store on
        // disk and not in memory.
        testsupport::refuseClipChanges(folder.filePath(QStringLiteral("Clipboard.store")),
                                       statement);
    }

    // Declared first so that it is destroyed last: the folder must outlive the store whose files
    // lie in it.
    QTemporaryDir folder;
    std::shared_ptr<ClipboardStore> store;
    Pinboard board;
    ManualScheduler scheduler;
    // Declared before the recorder and the model, so the lane their work goes to is still there
    // while they are destroyed.
    testsupport::HeldJobs lane{testsupport::HeldJobs::RunOn::ownThread};
    InProcessPasteboard pasteboard;
    std::unique_ptr<ClipboardRecorder> recorder;
    std::unique_ptr<ClipboardViewModel> model;
};

// The history is read on the lane; a deletion and a pinboard show at once and are saved when the
// lane gets to them, in the order asked; a record shows once it is saved. Nothing reads the
// whole history again.
TEST_F(ClipboardViewModelLaneTest, FollowsEachChangeWithoutWaitingForTheStore) {
    EXPECT_TRUE(model->items().isEmpty()) << "nothing is read on the interface thread";
    lane.settle(scheduler);
    ASSERT_EQ(previews(model->items()),
              (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    ASSERT_EQ(model->pinboards().size(), 1);

    const ClipItem newer = model->items().first();
    model->deleteItem(newer);
    // With "newer" gone from the list, row 0 is "older", the clip that the pinboard is then given
    // to.
    model->setSelection(0);
    model->assign(0);
    EXPECT_EQ(previews(model->items()), QStringList{QStringLiteral("older")});
    EXPECT_EQ(model->items().first().pinboardID, board.id);
    EXPECT_EQ(lane.pending(), 2u) << "both changes wait for the lane";
    // Asked of the store directly: it still has both clips while the model already shows one.
    EXPECT_EQ(store->allItems().size(), 2);

    recorder->start();
    pasteboard.copy(cliptest::textCopy(QStringLiteral("newest")));
    // Runs posted work only, not the lane, so the new copy has been noticed but not yet saved.
    scheduler.runPosted();
    EXPECT_EQ(model->items().size(), 1) << "a record shows once it is saved";
    lane.settle(scheduler);
    EXPECT_EQ(previews(model->items()),
              (QStringList{QStringLiteral("newest"), QStringLiteral("older")}));
    // Whole clips are compared, so the changes shown early have to agree with what was saved in
    // the end.
    EXPECT_EQ(model->items(), store->allItems());
    EXPECT_FALSE(model->saveProblem().has_value());
}

// A reading of the history asked before a change of the model comes back out of date: it does
// not bring back a clip deleted meanwhile.
TEST_F(ClipboardViewModelLaneTest, AReadAskedBeforeADeletionDoesNotUndoIt) {
    lane.settle(scheduler);
    // Queued ahead of the deletion, so this reading still finds the clip that is about to go.
    model->reload();
    model->deleteItem(model->items().first());
    lane.settle(scheduler);
    EXPECT_EQ(previews(model->items()), QStringList{QStringLiteral("older")});
    EXPECT_EQ(model->items(), store->allItems());
}

// A change the store refuses is not dropped in silence: the model says why (the store logs it)
// and shows again what the store kept.
TEST_F(ClipboardViewModelLaneTest, ARefusedDeletionIsReportedAndTheClipShownAgain) {
    // The first reading has to be in before the refusal starts, so that there is a clip to delete.
    lane.settle(scheduler);
    refuse(QStringLiteral("DELETE"));
    testsupport::LogCapture log;
    QSignalSpy problems(model.get(), &ClipboardViewModel::saveProblemChanged);
    model->deleteItem(model->items().first());
    // The deletion shows at once, before the store has refused it; the clip returns only when the
    // lane has run.
    EXPECT_EQ(model->items().size(), 1);
    lane.settle(scheduler);
    EXPECT_EQ(previews(model->items()),
              (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    ASSERT_TRUE(model->saveProblem().has_value());
    EXPECT_TRUE(model->saveProblem()->contains(QStringLiteral("refused by the test")));
    EXPECT_EQ(problems.count(), 1);
    EXPECT_EQ(log.count(QStringLiteral("pano geçmişi kaydedilemiyor")), 1);
}

TEST(ClipboardImageType, RecognisesPngAndTiffBySignature) {
    EXPECT_EQ(imageMimeType(QByteArrayLiteral("\x89PNG\r\n\x1a\nrest")),
              QStringLiteral("image/png"));
    // TIFF has two signatures, one for each byte order: "II" for little-endian and "MM" for
    // big-endian, with the number after it stored to match.
    EXPECT_EQ(imageMimeType(QByteArrayLiteral("II*\0rest")), QStringLiteral("image/tiff"));
    EXPECT_EQ(imageMimeType(QByteArrayLiteral("MM\0*rest")), QStringLiteral("image/tiff"));
    EXPECT_FALSE(imageMimeType(QByteArrayLiteral("GIF89a")));
    // Empty data has no leading bytes to look at and must give no type, just like an unrecognised
    // format.
    EXPECT_FALSE(imageMimeType(QByteArray()));
}

} // namespace
} // namespace orvel
