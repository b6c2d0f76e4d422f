// A store file that the store did not write as it is (damaged, truncated, crafted) and saves
// that fail: the store keeps every clip with its payload, leaves no orphan payload, and never
// touches anything outside its folder.

#include "ClipboardKit/ClipboardStore.h"

#include "ClipFixtures.h"
#include "FilePermissions.h"

#include "TestSupport/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvel;
using orvel::testing::clip;

namespace {

// Gives each test a temporary folder with a store folder in it. The usual course is to write a
// healthy store, let it close, change its files from outside, open it again through openStore()
// and compare clips, payload files and what was set aside.
class ClipboardStoreDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file beside the store that a crafted payload name points at.
        QFile victim(victimPath());
        // The folder has to exist first, as QFile creates a file but not the folders above it.
        ASSERT_TRUE(QDir().mkpath(base()));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("kurban");
    }

    QString base() const { return m_dir.filePath(QStringLiteral("Orvel")); }
    QString storeFile() const { return base() + QStringLiteral("/Clipboard.store"); }
    QString victimPath() const { return base() + QStringLiteral("/victim"); }
    // Names only, without hidden files; a missing payload folder gives an empty list too.
    QStringList payloadFiles() const {
        return QDir(base() + QStringLiteral("/Clipboard")).entryList(QDir::Files);
    }
    // QDir::System is needed for the pipe that one test plants: without it QDir leaves out entries
    // that are neither files, folders nor links to them. The pattern does not match a payload
    // folder set aside, whose name lacks ".store".
    QStringList setAsideFiles() const {
        return QDir(base()).entryList({QStringLiteral("Clipboard.store.unreadable-*")},
                                      QDir::AllEntries | QDir::System | QDir::Hidden);
    }

    // Returns null after recording a failure. It uses EXPECT because ASSERT works only in
    // functions that return void, so a test that cannot go on without a store asserts the pointer
    // itself.
    std::unique_ptr<ClipboardStore> openStore() {
        auto opened = ClipboardStore::open(base(), false);
        EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message.toStdString());
        return opened ? std::move(*opened) : nullptr;
    }

    // Runs statements on the store file through a connection of its own, as another process
    // would.
    void tamper(const QStringList& statements) {
        // The connection has a name of its own so that it does not replace the default connection
        // or another one in this process.
        const QString name = QStringLiteral("tamper");
        {
            // The inner scope ends the life of db before removeDatabase() is called, and each
            // query dies within its round of the loop. Qt wants no object to be using a connection
            // when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(storeFile());
            ASSERT_TRUE(db.open());
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                ASSERT_TRUE(query.exec(statement))
                    << statement.toStdString() << ": " << query.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A store file holding two image clips, closed.
    void writeStoreWithTwoImages() {
        // The store is destroyed when this pointer goes out of scope, so callers change files that
        // no open store is working on.
        auto store = openStore();
        store->insert(clip(QStringLiteral("bir"), 1), QByteArray("1"));
        store->insert(clip(QStringLiteral("iki"), 2), QByteArray("2"));
    }

    // Deletes the whole tree when the fixture goes. GoogleTest builds a new fixture for each test,
    // so tests share no files.
    QTemporaryDir m_dir;
};

} // namespace

// Each round builds a healthy store with two images, damages the file in one way and opens it
// again. The old file and its payloads must move away together, and the new store must start empty
// and take clips.
TEST_F(ClipboardStoreDamageTest, AnUnreadableStoreFileIsSetAsideAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const std::vector<Case> cases{
        {"garbage",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(9000, 'x'));
         }},
        {"truncated",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // More than one page of SQLite's default size of 4096 bytes, so that the cut below
             // takes away whole pages and not just part of the first.
             ASSERT_GT(file.size(), 4096);
             // The extra 100 bytes make the cut fall inside a page. A file of 40,960 bytes, for
             // example, ends at 20,580, which is five whole pages and 100 bytes of the sixth.
             ASSERT_TRUE(file.resize(file.size() / 2 + 100));
         }},
        {"header only",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Shorter than the 100-byte header that starts every SQLite database.
             ASSERT_TRUE(file.resize(60));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the folder also removes what the round before set aside, so the count of one
        // below holds in each round. It takes the victim file along, which is why SetUp() is
        // called again by hand.
        QDir(base()).removeRecursively();
        SetUp();
        writeStoreWithTwoImages();
        // Enough rows to span several pages, so that cutting the file loses some.
        tamper({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 400) INSERT INTO pinboards SELECT printf('%036d', i), "
                               "hex(randomblob(40)), x'', i FROM n")});
        // The 400 rows hold at least 36 + 80 characters each, about 46,000 bytes together, so half
        // the file is far more than one page.
        c.damage(storeFile());

        auto store = openStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->setAsidePath().has_value());
        EXPECT_EQ(setAsideFiles().size(), 1);
        EXPECT_TRUE(store->allItems().isEmpty());
        store->insert(clip(QStringLiteral("yeni"), 3));
        EXPECT_EQ(store->allItems().size(), 1) << "the fresh store works";
        EXPECT_TRUE(QFileInfo::exists(victimPath()));
        EXPECT_TRUE(payloadFiles().isEmpty());
        // The payload folder must carry the same suffix as the store file. Taking the length of
        // the store path off the set-aside path leaves, say, ".unreadable-X", which gives
        // "Clipboard.unreadable-X".
        const QString keptPayloads =
            base() + QStringLiteral("/Clipboard") + store->setAsidePath()->mid(storeFile().size());
        EXPECT_EQ(QDir(keptPayloads).entryList(QDir::Files).size(), 2)
            << "the payloads go aside with their store";
    }
}

// Seen from the payload folder, "../victim" is the victim file beside the store. One such name
// found at opening is enough to set the whole file aside, so the healthy clip "iki" is not listed
// either.
TEST_F(ClipboardStoreDamageTest, ACraftedPayloadNameSetsTheFileAsideAndReachesNothingOutside) {
    writeStoreWithTwoImages();
    tamper({QStringLiteral("UPDATE clips SET payloadFile = '../victim' WHERE preview = 'bir'")});

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setAsidePath().has_value());
    EXPECT_TRUE(store->allItems().isEmpty());
    // Even deleting everything must not follow the crafted name to the victim.
    store->removeAll();
    EXPECT_TRUE(QFileInfo::exists(victimPath()));
}

// Here the name changes while the store is open, so the check made at opening cannot catch it. The
// clip stays listed but without a payload, and no way of deleting may reach the victim.
TEST_F(ClipboardStoreDamageTest, APayloadNameNotInTheStoresFormCountsAsNoPayload) {
    auto store = openStore();
    // Room for a single clip, so that the insert near the end has to push the first one out once
    // it is no longer pinned.
    store->setBudget({1, 1000});
    ClipItem pinned = clip(QStringLiteral("iğne"), 1, 0, QUuid::createUuid());
    pinned = store->insert(pinned, QByteArray("pin"));
    // Changed behind the open store's back, as another process could.
    for (const char* name : {"../victim", "..", "/etc/passwd", "Clipboard/../../victim"}) {
        SCOPED_TRACE(name);
        tamper(
            {QStringLiteral("UPDATE clips SET payloadFile = '%1'").arg(QString::fromLatin1(name))});
        const QList<ClipItem> listed = store->allItems();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_FALSE(listed.first().payloadFile.has_value());

        // The name can also come from the caller and not from the file, so payloadURL() has to
        // check the item it is handed.
        ClipItem crafted = listed.first();
        crafted.payloadFile = QString::fromLatin1(name);
        EXPECT_FALSE(store->payloadURL(crafted).has_value());
    }
    // Clearing the pinboard makes the clip open to pruning while it still carries the crafted
    // name. With a budget of one, the newer clip then forces its deletion.
    tamper({QStringLiteral("UPDATE clips SET payloadFile = '../victim', pinboardID = NULL")});
    store->insert(clip(QStringLiteral("yeni"), 5)); // prunes the older clip
    EXPECT_EQ(store->allItems().size(), 1);
    // This clip was never stored. Together with the pruning above and removeAll() below, it takes
    // the crafted name through three separate ways of deleting.
    ClipItem crafted = clip(QStringLiteral("sahte"), 1);
    crafted.payloadFile = QStringLiteral("../victim");
    store->deleteItem(crafted);
    store->removeAll();
    EXPECT_TRUE(QFileInfo::exists(victimPath()));
}

// Triggers make SQLite refuse inserts and deletes while reading goes on working. Rows and payload
// files must stay in step on both sides: no file without its clip after a refused insert, no clip
// without its file after a refused deletion.
TEST_F(ClipboardStoreDamageTest, AFailedSaveKeepsClipsWithTheirPayloadsAndLeavesNoOrphan) {
    auto store = openStore();
    store->setBudget({2, 1000});
    const ClipItem first = store->insert(clip(QStringLiteral("bir"), 1), QByteArray("1"));
    const ClipItem second = store->insert(clip(QStringLiteral("iki"), 2), QByteArray("2"));
    tamper({QStringLiteral("CREATE TRIGGER refuseInsert BEFORE INSERT ON clips "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            QStringLiteral("CREATE TRIGGER refuseDelete BEFORE DELETE ON clips "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")});

    const ClipItem refused = store->insert(clip(QStringLiteral("üç"), 3), QByteArray("3"));
    EXPECT_FALSE(refused.payloadFile.has_value());
    EXPECT_EQ(payloadFiles().size(), 2) << "the payload of a clip that was not saved is removed";

    // Two clips are stored, so a budget of one makes "bir" due for pruning. The calls that follow
    // try the three ways of deleting, and the trigger refuses each.
    store->setBudget({1, 1000});
    store->prune();
    store->deleteItem(first);
    store->removeAll();
    // The list runs newest first, so the clip timed 2 comes before the one timed 1.
    ASSERT_EQ(store->allItems(), (QList<ClipItem>{second, first}));
    for (const ClipItem& item : store->allItems()) {
        EXPECT_TRUE(QFileInfo::exists(*store->payloadURL(item)))
            << "a clip whose deletion was not saved keeps its payload";
    }
}

// What decides is the form of the name. An upper-case UUID that no clip refers to is swept, with
// or without the six-character suffix; a lower-case one is not in the store's form and stays, like
// the text file.
TEST_F(ClipboardStoreDamageTest, OrphanPayloadsAreSweptAtOpeningAndOtherFilesLeftAlone) {
    writeStoreWithTwoImages();
    const QString folder = base() + QStringLiteral("/Clipboard/");
    const QString orphan = upperCaseUuidText(QUuid::createUuid());
    for (const QString& name : {orphan, orphan + QStringLiteral(".aB3xYz"),
                                QStringLiteral("notlar.txt"), orphan.toLower()}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto store = openStore();
    QStringList expected{QStringLiteral("notlar.txt"), orphan.toLower()};
    for (const ClipItem& item : store->allItems()) {
        // Both stored clips are images, so each has a payload name to read.
        expected.append(*item.payloadFile);
    }
    QStringList files = payloadFiles();
    // Both lists are sorted the same way, as the order QDir lists names in need not be that of
    // QStringList.
    files.sort();
    expected.sort();
    EXPECT_EQ(files, expected);
}

// An image clip whose payload file is gone (removed by hand, lost with a restored folder) would
// show a missing image: it is dropped at opening, for good, and the other clips stay.
TEST_F(ClipboardStoreDamageTest, AClipWhosePayloadIsGoneIsDroppedAtOpening) {
    // Filled in the order the store lists, with falling times 3 and 1, so that it can be compared
    // with allItems() as it is.
    QList<ClipItem> kept;
    QString lost;
    {
        auto store = openStore();
        kept.append(store->insert(clip(QStringLiteral("metin"), 3)));
        const ClipItem gone = store->insert(clip(QStringLiteral("kayıp"), 2), QByteArray("2"));
        kept.append(store->insert(clip(QStringLiteral("görsel"), 1), QByteArray("1")));
        // The path has to be asked for while the store is open; the file is removed only after the
        // store has closed.
        lost = *store->payloadURL(gone);
    }
    ASSERT_TRUE(QFile::remove(lost));
    // Capturing starts after the first store is gone, so the count covers the opening that finds
    // the payload missing.
    testsupport::LogCapture log;
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->allItems(), kept);
        EXPECT_EQ(log.count(QStringLiteral("payload file is gone")), 1);
    }
    // A second opening tells a deleted record from one that was merely filtered out of the list.
    auto store = openStore();
    EXPECT_EQ(store->allItems(), kept) << "the record was deleted, not hidden";
    EXPECT_EQ(payloadFiles(), QStringList{*kept.last().payloadFile});
}

// The second insert changes nothing: neither the new preview nor the new bytes replace what is
// stored under the id.
TEST_F(ClipboardStoreDamageTest, AnInsertWithAStoredIdKeepsTheStoredPayload) {
    auto store = openStore();
    const ClipItem stored = store->insert(clip(QStringLiteral("bir"), 1), QByteArray("önce"));
    // The copy keeps the id and the payload name of the stored clip, so a store that wrote first
    // and looked later would overwrite the image.
    ClipItem again = stored;
    again.preview = QStringLiteral("tekrar");
    store->insert(again, QByteArray("sonra"));
    ASSERT_EQ(store->allItems(), QList<ClipItem>{stored});
    QFile file(*store->payloadURL(stored));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("önce"));
}

// What is not a store file at all (a pipe would hold the opening for good, a device would be
// read without end) is set aside unopened, and a fresh store starts.
TEST_F(ClipboardStoreDamageTest, WhatIsNoRegularFileIsSetAsideUnopened) {
    struct Case {
        const char* name;
        // Puts the odd thing at the store's path and tells whether that worked.
        std::function<bool(const QString&)> plant;
    };
    const std::vector<Case> cases{
        {"a named pipe",
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"a link to an endless device",
         [](const QString& at) { return QFile::link(QStringLiteral("/dev/zero"), at); }},
        {"a folder", [](const QString& at) { return QDir().mkpath(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an empty folder, so that what the round before set aside is not
        // counted again; SetUp() then brings the folder and the victim back.
        QDir(base()).removeRecursively();
        SetUp();
        ASSERT_TRUE(c.plant(storeFile()));
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setAsidePath().has_value());
        // Exactly one entry is moved, whatever its type: the pipe, the link itself or the folder.
        EXPECT_EQ(setAsideFiles().size(), 1);
        store->insert(clip(QStringLiteral("yeni"), 3));
        EXPECT_EQ(store->allItems().size(), 1);
    }
}

// A file where the payload folder belongs is set aside and the store opens with a new folder.
TEST_F(ClipboardStoreDamageTest, AFileWhereThePayloadFolderBelongsIsSetAside) {
    writeStoreWithTwoImages();
    const QString folder = base() + QStringLiteral("/Clipboard");
    // The folder has to go before a plain file can take its name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("engel");
    // Closing writes out the buffered bytes, so the file is complete when the store moves it and
    // its content can be compared below.
    blocker.close();

    testsupport::LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The pattern has no ".store", so it finds the blocking file and not a store file set aside.
    const QStringList kept = QDir(base()).entryList({QStringLiteral("Clipboard.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(base() + u'/' + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), "engel");
    EXPECT_EQ(log.count(QStringLiteral("was not a folder")), 1);
    EXPECT_TRUE(store->allItems().isEmpty()) << "their images are gone, and so are the clips";
    store->insert(clip(QStringLiteral("üç"), 3), QByteArray("3"));
    EXPECT_EQ(payloadFiles().size(), 1);
}

// A store file this user may not read is not damaged: it stays where it is, untouched, and the
// opening says why the history is unavailable.
TEST_F(ClipboardStoreDamageTest, AStoreFileThatMayNotBeReadIsLeftAndTheReasonGiven) {
    writeStoreWithTwoImages();
    // Leaves the owner the right to write but not to read.
    ASSERT_TRUE(QFile::setPermissions(storeFile(), QFileDevice::WriteOwner));
    // Set only when the opening fails, so an empty value after the run means that the store
    // opened.
    std::optional<QString> error;
    const bool ran = orvel::testing::runBoundByFilePermissions([&] {
        auto opened = ClipboardStore::open(base(), false);
        if (!opened) {
            error = opened.error().message;
        }
    });
    if (!ran) {
        GTEST_SKIP() << "file permissions cannot be made to bind here";
    }
    ASSERT_TRUE(error.has_value()) << "the store opened";
    EXPECT_TRUE(error->contains(QStringLiteral("Permission denied"))) << error->toStdString();
    EXPECT_TRUE(error->contains(storeFile())) << error->toStdString();
    EXPECT_TRUE(setAsideFiles().isEmpty());
    // Reading is allowed again before the second opening, which shows that the file was left
    // whole: both clips are still there.
    ASSERT_TRUE(
        QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->allItems().size(), 2) << "nothing was lost";
}

// A read-only store file shows its history; each new clip is not saved, and that is said once
// (in the log and through saveProblem) until saving works again.
TEST_F(ClipboardStoreDamageTest, AReadOnlyStoreSaysOnceThatNewClipsAreNotSaved) {
    writeStoreWithTwoImages();
    ASSERT_TRUE(QFile::setPermissions(storeFile(), QFileDevice::ReadOwner));
    testsupport::LogCapture log;
    // Minus one cannot be a count, so a value that was never filled in does not pass for an empty
    // history.
    qsizetype listed = -1;
    qsizetype afterInserts = -1;
    std::optional<QString> problem;
    bool opened = false;
    const bool ran = orvel::testing::runBoundByFilePermissions([&] {
        auto store = ClipboardStore::open(base(), false);
        if (!store) {
            return;
        }
        opened = true;
        listed = (*store)->allItems().size();
        (*store)->insert(clip(QStringLiteral("üç"), 3), QByteArray("3"));
        (*store)->insert(clip(QStringLiteral("dört"), 4));
        afterInserts = (*store)->allItems().size();
        problem = (*store)->saveProblem();
    });
    if (!ran) {
        GTEST_SKIP() << "file permissions cannot be made to bind here";
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(setAsideFiles().isEmpty());
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(afterInserts, 2);
    ASSERT_TRUE(problem.has_value());
    // Two inserts were refused, but the message appears once.
    EXPECT_EQ(log.count(QStringLiteral("pano geçmişi kaydedilemiyor")), 1);
    EXPECT_EQ(payloadFiles().size(), 2) << "no payload is left for a clip that was not saved";

    // The store from the run above is closed by now. The one opened next may write, and its first
    // successful insert leaves no problem to report.
    ASSERT_TRUE(
        QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    auto store = openStore();
    ASSERT_TRUE(store);
    store->insert(clip(QStringLiteral("beş"), 5));
    EXPECT_FALSE(store->saveProblem().has_value());
    // The two old clips and "beş". The refused clips "üç" and "dört" are not kept back to be saved
    // later.
    EXPECT_EQ(store->allItems().size(), 3);
}

namespace {

// A history of three clips, one of them an image, as the store lists them.
const QStringList threeClips{QStringLiteral("üç"), QStringLiteral("iki"), QStringLiteral("bir")};

// Inserts from oldest to newest, so the store lists them in the reverse order, which is that of
// threeClips. Only "iki" has a payload.
void writeThreeClips(const QString& base) {
    auto opened = ClipboardStore::open(base, false);
    ASSERT_TRUE(opened.has_value());
    (*opened)->insert(clip(QStringLiteral("bir"), 1));
    (*opened)->insert(clip(QStringLiteral("iki"), 2), QByteArray("görsel"));
    (*opened)->insert(clip(QStringLiteral("üç"), 3));
}

} // namespace

// A full disk says nothing about the history on it: the store opens for reading with every clip
// and its image, says that the disk is full, saves nothing meanwhile, and saves again once there
// is room. Run in a mount namespace of its own, on a small file system filled to the last block.
TEST_F(ClipboardStoreDamageTest, AHealthyStoreOnAFullDiskKeepsEveryClip) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "unshare is not installed";
    }
    writeThreeClips(base());
    // Serves only as the place to mount on. The mount is seen just inside the child's namespace
    // and goes away with it, so there is nothing to unmount here.
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess child;
    // The shell takes the "sh" after the script as $0, so $1 is the mount point, $2 the healthy
    // store and $3 the program to run. The store is copied before dd fills the disk, as it would
    // not fit afterwards. That dd ends with an error is expected, and its status is not looked at.
    // With exec the program takes the shell's place, so its exit code is the one read below.
    child.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                          QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=2m tmpfs \"$1\" || exit 90\n"
                                         "cp -a \"$2\" \"$1/Orvel\" || exit 91\n"
                                         "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null\n"
                                         "exec \"$3\" --report \"$1/Orvel\" \"$1/fill\""),
                          QStringLiteral("sh"), mountPoint.path(), base(),
                          QStringLiteral(ORVEL_CLIPBOARD_WRITER)});
    ASSERT_TRUE(child.waitForFinished(60'000));
    // The script returns 90 only when mounting fails, which depends on the machine and not on the
    // store. Other codes, such as 91 for a failed copy, make the test fail.
    if (child.exitCode() == 90) {
        GTEST_SKIP() << "no file system of its own can be mounted here";
    }
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0)
        << said.toStdString() << child.readAllStandardError().toStdString();
    // The program's lines in order: nothing set aside, the disk full, then the clips newest first,
    // with an image line for "iki" alone.
    QStringList expected{QStringLiteral("aside -"), QStringLiteral("problem disk dolu")};
    for (const QString& preview : threeClips) {
        expected.append(QStringLiteral("clip ") + preview);
        if (preview == QStringLiteral("iki")) {
            expected.append(QStringLiteral("image iki"));
        }
    }
    // The first save is refused and the problem stays; the second succeeds and the problem is
    // gone, shown as "-".
    expected += {QStringLiteral("saved 0"), QStringLiteral("problem disk dolu"),
                 QStringLiteral("saved 1"), QStringLiteral("problem -")};
    EXPECT_EQ(said.split(u'\n', Qt::SkipEmptyParts), expected) << said.toStdString();
}

// At the first start on a full disk there is no history to keep: the store says that the disk is
// full, and leaves no file behind, neither the empty one it began nor one set aside.
TEST_F(ClipboardStoreDamageTest, AFirstStartOnAFullDiskSaysSoAndLeavesNoFile) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "unshare is not installed";
    }
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess child;
    // No store is copied this time, only an empty folder made, so the program is $2. The folder
    // has to be created before the disk is filled.
    child.start(unshare,
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                 QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=2m tmpfs \"$1\" || exit 90\n"
                                "mkdir \"$1/Orvel\" || exit 91\n"
                                "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null\n"
                                "exec \"$2\" --report \"$1/Orvel\" \"$1/fill\""),
                 QStringLiteral("sh"), mountPoint.path(), QStringLiteral(ORVEL_CLIPBOARD_WRITER)});
    ASSERT_TRUE(child.waitForFinished(60'000));
    if (child.exitCode() == 90) {
        GTEST_SKIP() << "no file system of its own can be mounted here";
    }
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    // The payload folder is the only entry left. A store file, begun or set aside, would add an
    // entry line and break the comparison.
    EXPECT_EQ(
        said.split(u'\n', Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("unavailable disk dolu"), QStringLiteral("entry Clipboard")}))
        << said.toStdString() << child.readAllStandardError().toStdString();
}

// A store in a folder that has become read-only is read as it is: every clip is shown, nothing
// is set aside, the reason is given, and saving works again once the folder can be written.
TEST_F(ClipboardStoreDamageTest, AHealthyStoreInAReadOnlyFolderKeepsEveryClip) {
    writeThreeClips(base());
    // Kept so that the folder gets back exactly the permissions it had.
    const QFileDevice::Permissions writable = QFile::permissions(base());
    // Without the right to execute, the files inside could not be reached at all. With it they can
    // be opened, but nothing can be created, renamed or removed in the folder, and SQLite keeps
    // its journal beside the database.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadUser | QFileDevice::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(base(), readOnly));
    bool opened = false;
    bool readOnlyOpening = false;
    QStringList listed;
    QStringList images;
    std::optional<QString> problem;
    // Starts as the opposite of what is expected, so the check fails if the lambda never gets as
    // far as the refused save.
    bool savedWhileReadOnly = true;
    QStringList afterRefusal;
    bool savedAgain = false;
    std::optional<QString> problemAfterwards;
    const bool ran = orvel::testing::runBoundByFilePermissions([&] {
        auto store = ClipboardStore::open(base(), false);
        if (!store) {
            return;
        }
        opened = true;
        readOnlyOpening = (*store)->isReadOnly();
        listed = orvel::testing::previews((*store)->allItems());
        for (const ClipItem& item : (*store)->allItems()) {
            // A path alone is not enough: the image counts only if its file can still be found
            // through the read-only folder.
            if (const auto path = (*store)->payloadURL(item); path && QFile::exists(*path)) {
                images.append(item.preview);
            }
        }
        problem = (*store)->saveProblem();
        (*store)->setWriteRetryInterval({});
        // The retry interval has just been cleared, so that the save after the permissions return
        // can be tried at once.
        savedWhileReadOnly = (*store)->record(clip(QStringLiteral("dört"), 4)).saved;
        afterRefusal = orvel::testing::previews((*store)->allItems());
        // The same store stays open across the change; it has to find out for itself that it can
        // write again, without being reopened.
        QFile::setPermissions(base(), writable);
        savedAgain = (*store)->record(clip(QStringLiteral("beş"), 5)).saved;
        problemAfterwards = (*store)->saveProblem();
    });
    // Done again outside the lambda, which may have returned early or not run. A folder left
    // read-only would keep QTemporaryDir from deleting what is in it.
    QFile::setPermissions(base(), writable);
    if (!ran) {
        GTEST_SKIP() << "file permissions cannot be made to bind here";
    }
    ASSERT_TRUE(opened) << "the history is there to be shown";
    EXPECT_TRUE(readOnlyOpening);
    EXPECT_TRUE(setAsideFiles().isEmpty());
    EXPECT_EQ(listed, threeClips);
    EXPECT_EQ(images, QStringList{QStringLiteral("iki")});
    EXPECT_EQ(problem, QStringLiteral("pano geçmişinin klasörü ya da dosyası salt okunur"));
    EXPECT_FALSE(savedWhileReadOnly);
    // The refused clip must not show up in the list as if it had been saved.
    EXPECT_EQ(afterRefusal, threeClips);
    EXPECT_TRUE(savedAgain);
    EXPECT_EQ(problemAfterwards, std::nullopt);
    // A fresh opening reads what is really in the file: "beş" was saved, "dört" was not, and the
    // three older clips are still there.
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(orvel::testing::previews(store->allItems()),
              QStringList{QStringLiteral("beş")} + threeClips);
}
