/*
 * Exercises the clipboard store by calling it directly on the test's thread, with its files under
 * a temporary folder that is new for each test. Clips go in through insert or record, and the
 * results are checked from several sides: the returned clip, the newest-first list, the payload
 * files on disk and the captured log. Where lasting storage matters, the store is released and
 * another is opened over the same folder, so what is then read cannot come from the first object's
 * memory. Stores opened in memory serve where the records need not reach the disk.
 */
#include "ClipboardKit/ClipboardStore.h"

#include "ClipboardKit/ClipboardSearch.h"

#include "ClipFixtures.h"
#include "OrvelCore/Settings.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::clip;
using orvel::testing::previews;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one;
// compare the result with non-empty bytes.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ClipboardStoreTest : public ::testing::Test {
protected:
    // A failed open marks the test as failed and returns null without ending it: ASSERT needs a
    // function returning void, so EXPECT is used here. Calling it again after the previous store
    // is released opens the same folder anew.
    std::unique_ptr<ClipboardStore> openStore(bool inMemory = false) {
        auto opened = ClipboardStore::open(base(), inMemory);
        EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message.toStdString());
        return opened ? std::move(*opened) : nullptr;
    }
    // Only names the folder and does not create it, so whatever is found below it after an open
    // was made by the store.
    QString base() const { return m_dir.filePath(QStringLiteral("Orvel")); }
    // Counts plain files and leaves out directories; a missing folder gives an empty list too.
    QStringList payloadFiles() const {
        return QDir(base() + QStringLiteral("/Clipboard")).entryList(QDir::Files);
    }

    // A fixture member outlives the stores that the tests hold as locals, so the folder and its
    // contents are removed after they have gone.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ClipboardStoreTest, OpensAFreshFolderAndFailsWhereThePayloadFolderCannotBe) {
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/Clipboard")).isDir());
    EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("/Clipboard.store")));
    EXPECT_TRUE(store->allItems().isEmpty());
    EXPECT_TRUE(store->pinboards().isEmpty());

    // A base folder that is a file leaves no place for the payload folder.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    // Opening for writing is enough to create the file, and its path is then taken by something
    // that cannot hold subfolders.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(ClipboardStore::open(blocked, false).has_value());
}

// The temporary home has to exist before the default folder is asked for, because both the path
// and the open without arguments are expected to land below it.
TEST_F(ClipboardStoreTest, TheDefaultFolderIsOrvelInTheDataFolder) {
    testsupport::TemporaryHome home;
    EXPECT_EQ(ClipboardStore::defaultDirectory(), home.dataHome() + QStringLiteral("/Orvel"));
    auto store = ClipboardStore::open();
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ((*store)->storeFilePath(),
              home.dataHome() + QStringLiteral("/Orvel/Clipboard.store"));
}

TEST_F(ClipboardStoreTest, InsertsWithAndWithoutPayloadAndReadsEveryFieldBack) {
    auto store = openStore();
    ClipItem text = clip(QStringLiteral("İstanbul"), 10, 7);
    text.inlineText = QStringLiteral(" İstanbul\n");
    text.sourceBundleID = QStringLiteral("org.kde.kate");
    text.sourceAppName = QStringLiteral("Kate");
    text.pinboardID = QUuid::createUuid();
    EXPECT_EQ(store->insert(text), text) << "without a payload the clip is stored unchanged";

    // The 99 bytes and the earlier payload name are there to be replaced: storing "abc" must give
    // a count of 3 and a file named after the clip's id.
    ClipItem image = clip(QStringLiteral("Görsel"), 20, 99);
    image.kind = ClipKind::image;
    image.payloadFile = QStringLiteral("önceki");
    const ClipItem stored = store->insert(image, QByteArray("abc"));
    const QString name = upperCaseUuidText(image.id);
    EXPECT_EQ(stored.payloadFile, name);
    EXPECT_EQ(stored.byteCount, 3);
    EXPECT_EQ(contentsOf(base() + QStringLiteral("/Clipboard/") + name), QByteArray("abc"));
    EXPECT_EQ(store->payloadURL(stored), base() + QStringLiteral("/Clipboard/") + name);
    EXPECT_EQ(store->payloadURL(text), std::nullopt);

    // The first store is released before the second opens, so the comparison of whole clips proves
    // that each field went through the disk.
    store.reset();
    store = openStore();
    EXPECT_EQ(store->allItems(), (QList<ClipItem>{stored, text}));

    store->insert(clip(QStringLiteral("İstanbul"), 10));
    EXPECT_EQ(previews(store->allItems()), (QStringList{"Görsel", "İstanbul", "İstanbul"}))
        << "equal content is stored again";
}

// The clips go in at 0, 300 and 60 seconds, so the expected order can come from their times but
// not from the order of insertion.
TEST_F(ClipboardStoreTest, ListsNewestFirstAndPinboardsByOrder) {
    auto store = openStore(true);
    store->insert(clip("10:00", 0));
    store->insert(clip("10:05", 300));
    store->insert(clip("10:01", 60));
    EXPECT_EQ(previews(store->allItems()), (QStringList{"10:05", "10:01", "10:00"}));

    // Names and colour components are taken as given: an empty name, no components at all and five
    // of them all come back equal.
    const Pinboard first = store->createPinboard(QStringLiteral("İş"), {1, 0, 0, 1});
    const Pinboard second = store->createPinboard(QString(), {});
    const Pinboard third = store->createPinboard(QStringLiteral("Ev"), {0.1, 0.2, 0.3, 0.4, 0.5});
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(third.order, 2);
    EXPECT_EQ(store->pinboards(), (QList<Pinboard>{first, second, third}));
    // Only the order is checked here, since NaN is unequal to itself and comparing the whole
    // pinboard would fail.
    EXPECT_EQ(store->createPinboard(QStringLiteral("Dört"), {std::nan("")}).order, 3);
}

// Pinned clips count towards the item limit but are passed over when pruning. The pinned clip and
// two images fill the limit of 3; "text 3" makes four, and "image 1" goes although "pinned" is
// older.
TEST_F(ClipboardStoreTest, PruningKeepsTheBudgetWithPayloadsAndLogsOnlyWhenItRemoves) {
    auto store = openStore();
    store->setBudget({3, 1000});
    const QUuid board = QUuid::createUuid();
    ClipItem pinned = clip("pinned", 0, 0, board);
    store->insert(pinned, QByteArray("pin"));
    testsupport::LogCapture log;
    for (int i = 1; i <= 2; ++i) {
        ClipItem image = clip(QStringLiteral("image %1").arg(i), i);
        image.kind = ClipKind::image;
        store->insert(image, QByteArray("data"));
    }
    EXPECT_EQ(log.count(QStringLiteral("pano budandı")), 0);
    EXPECT_EQ(payloadFiles().size(), 3);

    store->insert(clip("text 3", 3));
    EXPECT_EQ(previews(store->allItems()), (QStringList{"text 3", "image 2", "pinned"}));
    EXPECT_EQ(log.count(QStringLiteral("clipboard.store: pano budandı: 1 öğe")), 1);
    EXPECT_EQ(payloadFiles().size(), 2) << "the pruned clip's payload goes with it";

    // The list is newest first, so its last entry is the pinned clip from time 0.
    store->deleteItem(store->allItems().last());
    EXPECT_EQ(previews(store->allItems()), (QStringList{"text 3", "image 2"}))
        << "deleting removes a pinned clip";
    store->removeAll();
    EXPECT_TRUE(store->allItems().isEmpty());
    EXPECT_TRUE(payloadFiles().isEmpty());
}

// Recording says what it did, so the history's views need not read it all again.
TEST_F(ClipboardStoreTest, RecordingReportsTheSavedClipAndThePrunedIds) {
    auto store = openStore();
    store->setBudget({2, 100});
    const ClipItem first = clip("first", 1, 10);
    const ClipItem second = clip("second", 2, 10);
    ClipboardInsertion insertion = store->record(first);
    EXPECT_TRUE(insertion.saved);
    EXPECT_EQ(insertion.stored.id, first.id);
    EXPECT_TRUE(insertion.pruned.isEmpty());
    store->record(second);

    // A third clip exceeds the limit of 2, so the oldest is pruned and its id reported.
    insertion = store->record(clip("third", 3, 10));
    EXPECT_TRUE(insertion.saved);
    EXPECT_EQ(insertion.pruned, QList<QUuid>{first.id});

    // Over the byte budget: both older ones go at once.
    insertion = store->record(clip("large", 4, 95));
    // With "large" the total is 95 + 10 + 10 = 115 bytes against a limit of 100. Removing "second"
    // still leaves 105, so "third" has to go as well.
    EXPECT_EQ(insertion.pruned.size(), 2);
    EXPECT_TRUE(insertion.pruned.contains(second.id));
    EXPECT_EQ(previews(store->allItems()), QStringList{"large"});

    // The same clip again is not saved a second time.
    insertion = store->record(store->allItems().first());
    // A clip already in the store is turned away, and a record that saves nothing prunes nothing.
    EXPECT_FALSE(insertion.saved);
    EXPECT_TRUE(insertion.pruned.isEmpty());
    EXPECT_EQ(store->allItems().size(), 1);
}

// Of four clips the two newest remain, and a setting for the number of items leaves the byte limit
// at its default.
TEST_F(ClipboardStoreTest, TheChosenNumberOfClipsInTheSettingsLimitsTheHistory) {
    auto store = openStore(true);
    Settings settings;
    settings.clipboardMaximumItems = 2;
    store->applySettings(settings);
    for (int i = 0; i < 4; ++i) {
        store->insert(clip(QString::number(i), i));
    }
    EXPECT_EQ(previews(store->allItems()), (QStringList{"3", "2"}));
    EXPECT_EQ(store->budget().maximumBytes, ClipboardBudget::defaultMaximumBytes);
}

TEST_F(ClipboardStoreTest, FilingDeletingAndMissingClips) {
    auto store = openStore(true);
    ClipItem image = clip("image", 1);
    // The returned clip replaces the local one because it carries the payload's name, which
    // payloadURL needs further down.
    image = store->insert(image, QByteArray("x"));
    const ClipItem stranger = clip("stranger", 2);

    const QUuid nowhere = QUuid::createUuid();
    store->setPinboard(nowhere, image);
    EXPECT_EQ(store->allItems().first().pinboardID, nowhere)
        << "an unknown pinboard is accepted as it is";
    store->setPinboard(std::nullopt, image);
    EXPECT_FALSE(store->allItems().first().isPinned());
    // Filing or deleting a clip that was never inserted must neither add it nor disturb the one
    // that is there.
    store->setPinboard(nowhere, stranger);
    store->deleteItem(stranger);
    EXPECT_EQ(store->allItems().size(), 1);

    ASSERT_TRUE(QFile::remove(*store->payloadURL(image)));
    store->deleteItem(image);
    EXPECT_TRUE(store->allItems().isEmpty()) << "a missing payload does not keep its record";
    EXPECT_TRUE(store->payloadURL(image).has_value()) << "the path is given even when gone";
}

// In-memory mode concerns the records alone: payloads are still written to the folder, and a later
// store does not list them as clips.
TEST_F(ClipboardStoreTest, InMemoryRecordsEndWithTheStoreWhilePayloadsStay) {
    auto store = openStore(true);
    EXPECT_TRUE(store->storeFilePath().isEmpty());
    const ClipItem stored = store->insert(clip("image", 1), QByteArray("bytes"));
    store.reset();
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("/Clipboard.store")));
    EXPECT_EQ(payloadFiles(), QStringList{*stored.payloadFile});
    store = openStore(true);
    EXPECT_TRUE(store->allItems().isEmpty());
}

TEST_F(ClipboardStoreTest, AFailedPayloadWriteStoresTheClipWithoutPayload) {
    auto store = openStore(true);
    const ClipItem image = clip("image", 1, 5);
    // A folder where the payload file would go makes the write fail.
    ASSERT_TRUE(
        QDir().mkpath(base() + QStringLiteral("/Clipboard/") + upperCaseUuidText(image.id)));
    testsupport::LogCapture log;
    // The clip comes back unchanged, so its byte count stays 5 instead of becoming the 3 of the
    // payload that was not written.
    EXPECT_EQ(store->insert(image, QByteArray("abc")), image);
    EXPECT_EQ(log.count(QStringLiteral("pano yükü yazılamadı: ")), 1);
    EXPECT_EQ(store->allItems(), QList<ClipItem>{image});
}

// Both ways a clip leaves the store (recorded, read back) carry its texts folded for search,
// so the search never folds them on the thread that asks.
TEST_F(ClipboardStoreTest, RecordedAndReadClipsCarryTheirSearchFolds) {
    auto store = openStore();
    ClipItem link = clip(QStringLiteral("ÖRNEK.com/Ara"), 1);
    link.kind = ClipKind::link;
    link.inlineText = QStringLiteral("https://ÖRNEK.com/Ara?kelime=KAHVE");
    const ClipItem plain = clip(QStringLiteral("İstanbul Çay"), 2);
    // An ASSERT inside the lambda leaves only the lambda, so the loops below go on to the next
    // clip; it also guards the dereferences that follow.
    const auto carriesFolds = [](const ClipItem& item) {
        ASSERT_TRUE(item.searchFolds) << item.preview.toStdString();
        EXPECT_EQ(item.searchFolds->foldedPreview, clipboardFolded(item.preview));
        // A folded inline text must be there exactly when the clip has an inline text, so a clip
        // without one does not carry an empty fold.
        EXPECT_EQ(item.searchFolds->foldedInline.has_value(), item.inlineText.has_value());
        if (item.inlineText) {
            EXPECT_EQ(*item.searchFolds->foldedInline, clipboardFolded(*item.inlineText));
        }
    };
    for (const ClipItem& item : {link, plain}) {
        const ClipboardInsertion insertion = store->record(item);
        ASSERT_TRUE(insertion.saved);
        carriesFolds(insertion.stored);
    }
    const QList<ClipItem> read = store->allItems();
    ASSERT_EQ(read.size(), 2);
    for (const ClipItem& item : read) {
        carriesFolds(item);
    }
}
