/*
 * Covers the factories of two notch modules, a watcher that turns files in a folder into
 * activities, and the choice of the command for the desktop's notification settings. The fixture
 * supplies the context the factories need and the activity list the watcher reports to. The
 * watcher sees a real temporary folder, so its results are waited for instead of read at once.
 */
#include "OrvelUI/Notch/DeviceModules.h"

#include "NotchModules/BluetoothModule.h"
#include "NotchModules/FocusModule.h"
#include "TestSupport/NotchFactoryHost.h"
#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class DeviceModulesTest : public ::testing::Test, protected testsupport::NotchFactoryHost {
protected:
    // Keeps the list's order and duplicates, so comparing with a one-item list also proves that no
    // other activity is present.
    [[nodiscard]] QStringList activityIDs() const {
        QStringList ids;
        for (const NotchActivity& activity : activities.activities()) {
            ids << activity.id;
        }
        return ids;
    }
};

TEST_F(DeviceModulesTest, TheFactoriesBuildTheFocusAndBluetoothModules) {
    const std::unique_ptr<NotchModule> focus = focusModuleFactory()(context);
    ASSERT_NE(dynamic_cast<FocusModule*>(focus.get()), nullptr);
    EXPECT_TRUE(focus->isEnabled());
    const std::unique_ptr<NotchModule> bluetooth = bluetoothModuleFactory()(context);
    ASSERT_NE(dynamic_cast<BluetoothModule*>(bluetooth.get()), nullptr);
    EXPECT_FALSE(bluetooth->isEnabled()) << "off until the user switches it on";
}

TEST_F(DeviceModulesTest, DownloadsArriveInTheActivityBandAndPartialOnesAreWithdrawn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<NotchActivitySource> source = downloadsWatcherFactory(folder.path())(context);
    ASSERT_NE(source, nullptr);
    source->start(activities);

    QFile partial(folder.filePath(u"rapor.pdf.crdownload"_s));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !activities.activities().isEmpty(); }));
    // The id carries the full file name while the title drops the partial ending:
    // rapor.pdf.crdownload is shown as rapor.pdf.
    EXPECT_EQ(activityIDs(), QStringList{u"download.rapor.pdf.crdownload"_s});
    EXPECT_EQ(activities.activities().first().title, u"rapor.pdf"_s);

    // Renaming finishes the download. Waiting for the exact one-item list covers both halves, the
    // partial entry gone and the finished one present, in whichever order they happen.
    ASSERT_TRUE(partial.rename(folder.filePath(u"rapor.pdf"_s)));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return activityIDs() == QStringList{u"download.rapor.pdf"_s}; }));

    // Stopped, the folder is no longer watched.
    source->stop();
    QFile later(folder.filePath(u"sonra.zip"_s));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    // The finished download is still listed, so a second entry would mean that sonra.zip was
    // noticed. The wait is expected to run out, which is why it gets its own limit.
    EXPECT_FALSE(testsupport::waitUntil([&] { return activities.activities().size() > 1; }, 300));
}

TEST(NotificationSettings, TheDesktopsOwnSettingsProgramOrNothing) {
    const struct {
        // The first case has two programs installed and expects gnome-control-center, so it fixes
        // the preference between them. An empty argument list is still a command; only the case
        // with nothing installed expects none.
        QStringList installed;
        std::optional<std::pair<QString, QStringList>> expected;
    } cases[] = {
        {{u"gnome-control-center"_s, u"systemsettings"_s},
         std::pair{u"gnome-control-center"_s, QStringList{u"notifications"_s}}},
        {{u"systemsettings"_s},
         std::pair{u"systemsettings"_s, QStringList{u"kcm_notifications"_s}}},
        {{u"xfce4-notifyd-config"_s}, std::pair{u"xfce4-notifyd-config"_s, QStringList{}}},
        {{}, std::nullopt},
    };
    for (const auto& each : cases) {
        // The lookup is passed in, so the result depends on the case's list and not on what the
        // machine running the test has installed.
        EXPECT_EQ(notificationSettingsCommand(
                      [&](const QString& program) { return each.installed.contains(program); }),
                  each.expected)
            << each.installed.join(u',').toStdString();
    }
}

} // namespace
