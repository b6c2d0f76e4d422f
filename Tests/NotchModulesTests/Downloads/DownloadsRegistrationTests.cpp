/*
 * Runs the downloads source from its factory over a real temporary folder and follows one download
 * through the host's activity centre. Folder changes arrive on their own time, so each step waits
 * for the centre's list to change.
 */
#include "NotchModules/Downloads/DownloadsRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::NotchFactoryHost;

namespace {

QStringList activityIDs(const NotchActivityCenter& activities) {
    QStringList ids;
    for (const NotchActivity& activity : activities.activities()) {
        ids << activity.id;
    }
    return ids;
}

TEST(DownloadsRegistration, DownloadsArriveInTheActivityBandAndPartialOnesAreWithdrawn) {
    NotchFactoryHost stage;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<NotchActivitySource> source =
        downloadsWatcherFactory(folder.path())(stage.context);
    ASSERT_NE(source, nullptr);
    source->start(stage.activities);

    QFile partial(folder.filePath(u"rapor.pdf.crdownload"_s));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stage.activities.activities().isEmpty(); }));
    // The id keeps the full file name, while the title drops the partial suffix.
    EXPECT_EQ(activityIDs(stage.activities), QStringList{u"download.rapor.pdf.crdownload"_s});
    EXPECT_EQ(stage.activities.activities().first().title, u"rapor.pdf"_s);

    ASSERT_TRUE(partial.rename(folder.filePath(u"rapor.pdf"_s)));
    // Waits for the exact list, so it passes only when the partial file's activity is gone and the
    // finished one has arrived.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return activityIDs(stage.activities) == QStringList{u"download.rapor.pdf"_s}; }));

    // Stopped, the folder is no longer watched.
    source->stop();
    QFile later(folder.filePath(u"sonra.zip"_s));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    // One activity is still listed, so a second would mean that sonra.zip was noticed. The wait is
    // expected to run out, which is why it is kept short.
    EXPECT_FALSE(
        testsupport::waitUntil([&] { return stage.activities.activities().size() > 1; }, 300));
}

} // namespace
