#include "NotchModules/Downloads/DownloadsWatcher.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

const Date stamp = Date(800'000'000);

// A watcher over a real temporary folder that records what it reports.
class DownloadsFolder : public ::testing::Test {
protected:
    DownloadsFolder() {
        watcher.onActivity = [this](const NotchActivity& activity) { activities.append(activity); };
        watcher.onFinished = [this](const QString& id) { finished.append(id); };
    }

    [[nodiscard]] QString path(const QString& name) const { return folder.filePath(name); }
    void create(const QString& name) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    [[nodiscard]] QStringList activityIDs() const {
        QStringList ids;
        for (const NotchActivity& activity : activities) {
            ids << activity.id;
        }
        ids.sort();
        return ids;
    }
    // Waits for the folder's change to reach the watcher and its report to arrive.
    bool settled(const std::function<bool()>& expected) { return testsupport::waitUntil(expected); }

    QTemporaryDir folder;
    DownloadsWatcher watcher{folder.path(), [] { return stamp; }};
    QList<NotchActivity> activities;
    QStringList finished;
};

} // namespace

TEST(DownloadNames, InProgressOnlyWithTheFullStopAndTheExactSuffix) {
    const struct {
        const char* name;
        bool inProgress;
    } cases[] = {
        {"a.zip.crdownload", true},
        {"a.part", true},
        {"a.partial", true},
        {"a.download", true},
        {".part", true},
        {"a.zip.CRDOWNLOAD", false},
        {"crdownload", false},
        {"apart", false},
        {"a.zip", false},
        {"a.part.zip", false},
        {"a.tmpcrdownload", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(downloadIsInProgress(QString::fromUtf8(each.name)), each.inProgress) << each.name;
    }
}

TEST_F(DownloadsFolder, AnnouncesNewEntriesTitledWithoutTheirPartialSuffix) {
    ASSERT_TRUE(folder.isValid());
    watcher.start();
    ASSERT_TRUE(watcher.isWatching());
    const struct {
        const char* name;
        const char* title;
        bool inProgress;
    } cases[] = {
        {"a.zip.crdownload", "a.zip", true},
        {"b.partial", "b", true},
        {"b.part", "b", true},
        {".part", "", true},
        {"c.download.crdownload", "c.download", true},
        {"d.zip.CRDOWNLOAD", "d.zip.CRDOWNLOAD", false},
        {"crdownload", "crdownload", false},
        {".hidden", ".hidden", false},
    };
    for (const auto& each : cases) {
        create(QString::fromUtf8(each.name));
    }
    ASSERT_TRUE(settled([&] {
        return activities.size() == static_cast<qsizetype>(std::size(cases));
    })) << activities.size();
    for (const auto& each : cases) {
        const QString name = QString::fromUtf8(each.name);
        const auto found =
            std::find_if(activities.begin(), activities.end(),
                         [&](const NotchActivity& a) { return a.id == u"download."_s + name; });
        ASSERT_NE(found, activities.end()) << each.name;
        EXPECT_EQ(found->title, QString::fromUtf8(each.title)) << each.name;
        EXPECT_EQ(found->startedAt, stamp);
        if (each.inProgress) {
            EXPECT_EQ(found->systemImage, u"arrow.down.circle"_s);
            EXPECT_FALSE(found->progress.has_value());
            EXPECT_EQ(found->detail, u"İniyor"_s);
        } else {
            EXPECT_EQ(found->systemImage, u"checkmark.circle"_s);
            EXPECT_EQ(found->progress, 1.0);
            EXPECT_EQ(found->detail, u"İndi"_s);
        }
    }
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(DownloadsFolder, ABrowserRenamingItsPartialFileFinishesTheDownload) {
    create(u"old.part"_s);
    watcher.start();
    create(u"report.zip.crdownload"_s);
    ASSERT_TRUE(settled([&] { return activities.size() == 1; }));
    EXPECT_EQ(activities.first().title, u"report.zip"_s);

    ASSERT_TRUE(QFile::rename(path(u"report.zip.crdownload"_s), path(u"report.zip"_s)));
    ASSERT_TRUE(settled([&] { return finished.size() == 1 && activities.size() == 2; }));
    EXPECT_EQ(finished, QStringList{u"download.report.zip.crdownload"_s});
    EXPECT_EQ(activities.last().id, u"download.report.zip"_s);
    EXPECT_EQ(activities.last().detail, u"İndi"_s);

    // An entry present at the start is never announced, but its going is still reported; a
    // finished file going reports nothing; a partial file renamed is a new download.
    ASSERT_TRUE(QFile::remove(path(u"report.zip"_s)));
    ASSERT_TRUE(QFile::rename(path(u"old.part"_s), path(u"new.part"_s)));
    ASSERT_TRUE(settled([&] { return finished.size() == 2 && activities.size() == 3; }));
    EXPECT_EQ(finished.last(), u"download.old.part"_s);
    EXPECT_EQ(activities.last().id, u"download.new.part"_s);
    EXPECT_FALSE(watcher.known().contains(u"report.zip"_s));
}

TEST_F(DownloadsFolder, AFolderRemovedMidRunKeepsItsRunningDownloads) {
    create(u"movie.mkv.part"_s);
    watcher.start();
    ASSERT_TRUE(watcher.isWatching());

    // The listing fails: nothing is reported finished and what is known stays.
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    watcher.scan();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(activities.isEmpty());
    EXPECT_EQ(watcher.known(), QSet<QString>{u"movie.mkv.part"_s});

    // The folder returns with the download still there: nothing is announced again.
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    create(u"movie.mkv.part"_s);
    watcher.scan();
    EXPECT_TRUE(activities.isEmpty());
    EXPECT_TRUE(finished.isEmpty());
}

// The folder is removed and made again while Orvel runs (a cleanup tool, a sync client): the
// watch follows it back, and a download that starts in the new folder is announced.
TEST_F(DownloadsFolder, AFolderMadeAgainIsWatchedAgain) {
    create(u"kept.pdf"_s);
    watcher.start();
    ASSERT_TRUE(watcher.isWatching());
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    ASSERT_TRUE(settled([&] { return !watcher.isWatching(); }));

    ASSERT_TRUE(QDir().mkpath(folder.path()));
    ASSERT_TRUE(settled([&] { return watcher.isWatching(); }));
    create(u"setup.iso.part"_s);
    ASSERT_TRUE(settled([&] { return activities.size() == 1; }));
    EXPECT_EQ(activities.first().id, u"download.setup.iso.part"_s);
    EXPECT_EQ(activities.first().detail, u"İniyor"_s);
    EXPECT_FALSE(watcher.known().contains(u"kept.pdf"_s)) << "gone with the old folder";
}

// A start that could not list the folder knows nothing of what it holds: the first listing
// that succeeds is the baseline, and only what arrives after it is announced.
TEST_F(DownloadsFolder, WithoutAFirstListingTheNextOneIsTheBaseline) {
    const QString later = folder.filePath(u"later"_s);
    DownloadsWatcher unlisted(later, [] { return stamp; });
    QList<NotchActivity> announced;
    unlisted.onActivity = [&](const NotchActivity& activity) { announced.append(activity); };
    unlisted.start();

    ASSERT_TRUE(QDir().mkpath(later));
    for (const QString& name : {u"old-1.zip"_s, u"old-2.pdf"_s, u"old-3.part"_s}) {
        QFile file(later + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    unlisted.scan();
    EXPECT_TRUE(announced.isEmpty()) << "what was already there is no new download";
    EXPECT_EQ(unlisted.known().size(), 3);

    QFile arrived(later + u"/new.zip"_s);
    ASSERT_TRUE(arrived.open(QIODevice::WriteOnly));
    unlisted.scan();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().id, u"download.new.zip"_s);
}

TEST_F(DownloadsFolder, WatchingStopsAndRestartsAndAMissingFolderIsLoggedOnce) {
    watcher.start();
    watcher.start(); // the old watch ends, one new one runs
    create(u"a.zip"_s);
    ASSERT_TRUE(settled([&] { return activities.size() == 1; }));
    watcher.stop();
    EXPECT_FALSE(watcher.isWatching());
    create(u"b.zip"_s);
    watcher.onActivity = nullptr;
    watcher.onFinished = nullptr;
    watcher.scan(); // no callbacks: the scan still keeps the entries current
    EXPECT_TRUE(watcher.known().contains(u"b.zip"_s));

    testsupport::LogCapture log;
    DownloadsWatcher missing(folder.filePath(u"nowhere"_s), [] { return stamp; });
    missing.start();
    EXPECT_FALSE(missing.isWatching());
    EXPECT_EQ(log.count(u"indirmeler klasörü açılamadı"_s), 1);
}

TEST(DownloadsDirectory, DefaultsToTheHomeFolderWithoutAnExplicitOne) {
    DownloadsWatcher watcher(std::nullopt, [] { return stamp; });
    EXPECT_EQ(watcher.directory(), QDir::homePath() + u"/Downloads"_s);
    EXPECT_TRUE(DownloadsWatcher::defaultDirectory().has_value());
}
