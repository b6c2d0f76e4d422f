// The force-delete and settings windows of the built application, opened through its actions
// and, for force delete, through the start-up variable that runs the same action.

#include "RunTestSupport.h"

#include "OrvelCore/Settings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

const QString forceDeleteTitle = QStringLiteral("Zorla Sil");
const QString settingsTitle = QStringLiteral("Ayarlar");

} // namespace

TEST(WindowsRunTest, TheActionsOpenTheForceDeleteAndSettingsWindowsOnTheDisplay) {
    ApplicationRun run(runOptions());
    ASSERT_TRUE(run.isReady());
    DisplayProbe probe(run.displayName());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    const QString item = run.home().path() + QStringLiteral("/silinecek.txt");
    QFile file(item);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_FALSE(probe.mappedWindowTitles().contains(forceDeleteTitle));
    ASSERT_FALSE(probe.mappedWindowTitles().contains(settingsTitle));

    EXPECT_EQ(errorName(run.activate(QStringLiteral("forceDelete"), {QStringList{item}})),
              QString());
    EXPECT_TRUE(
        waitUntil([&] { return probe.mappedWindowTitles().contains(forceDeleteTitle); }, 20'000));
    EXPECT_EQ(errorName(run.activate(QStringLiteral("openSettings"))), QString());
    EXPECT_TRUE(
        waitUntil([&] { return probe.mappedWindowTitles().contains(settingsTitle); }, 20'000));
    // Asked again, each window comes forward instead of a second one opening.
    EXPECT_EQ(errorName(run.activate(QStringLiteral("openSettings"))), QString());
    EXPECT_EQ(errorName(run.activate(QStringLiteral("forceDelete"), {QStringList{}})), QString());
    EXPECT_TRUE(waitUntil([&] {
        const QStringList titles = probe.mappedWindowTitles();
        return titles.count(settingsTitle) == 1 && titles.count(forceDeleteTitle) == 1;
    }));
    EXPECT_TRUE(QFile::exists(item)) << "opening the window removes nothing";
    EXPECT_EQ(run.stop(), 0);
}

TEST(WindowsRunTest, TheStartUpVariableOpensTheForceDeleteWindow) {
    ApplicationRun::Options options = runOptions();
    options.environment = {{QStringLiteral("ORVEL_DEBUG_FORCEDELETE"), QStringLiteral("1")}};
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady());
    DisplayProbe probe(run.displayName());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return probe.mappedWindowTitles().contains(forceDeleteTitle); }, 20'000));
    EXPECT_EQ(run.stop(), 0);
}

// The language in the settings is the interface's from the very first start: a record written
// before it (the first run, or a settings file put in place by hand) has no language override of
// its own yet. Told by the settings window's title, on two starts.
TEST(WindowsRunTest, TheStoredLanguageHoldsFromTheFirstStart) {
    struct Case {
        InterfaceLanguage language;
        // The system's languages, which the stored choice overrides.
        QString systemLanguage;
        QString title;
    };
    const Case cases[] = {
        {InterfaceLanguage::english, QStringLiteral("tr_TR.UTF-8"), QStringLiteral("Settings")},
        {InterfaceLanguage::turkish, QStringLiteral("en_US.UTF-8"), settingsTitle},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title.toStdString());
        ApplicationRun::Options options = runOptions();
        options.environment = {{QStringLiteral("LANG"), each.systemLanguage},
                               {QStringLiteral("LC_ALL"), each.systemLanguage},
                               {QStringLiteral("LANGUAGE"), each.systemLanguage.left(2)}};
        options.settings = [language = each.language](Settings& settings) {
            settings.interfaceLanguage = language;
        };
        ApplicationRun run(options);
        ASSERT_TRUE(run.isReady());
        DisplayProbe probe(run.displayName());
        ASSERT_TRUE(probe.isConnected());
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(start);
            ASSERT_TRUE(run.start()) << run.failure().toStdString();
            EXPECT_EQ(errorName(run.activate(QStringLiteral("openSettings"))), QString());
            EXPECT_TRUE(
                waitUntil([&] { return probe.mappedWindowTitles().contains(each.title); }, 20'000))
                << probe.mappedWindowTitles().join(u", ").toStdString();
            EXPECT_EQ(run.stop(), 0);
        }
    }
}
