/*
 * Runs automation actions against an in-process desktop and checks what the runner changes,
 * remembers and undoes. A run passes its actions to the effects object, which records the calls
 * and can be told to fail; the runner keeps the earlier volume, the display assertion and the
 * launched applications until a revert. Much of the state is shared between runs, so the order of
 * run, revert and destruction is what many of these tests are about.
 */
#include "Automation/AutomationRunner.h"
#include "Automation/InProcessAutomationEffects.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvel {
namespace {

// The runner and the tests share one desktop: the runner acts on it through the shared pointer,
// and a test uses the reference to set up failures and read the records. The pointer has to be
// declared first, because members are initialized in order and the other two are built from it.
class AutomationRunnerTest : public ::testing::Test {
protected:
    std::shared_ptr<InProcessAutomationEffects> effects =
        std::make_shared<InProcessAutomationEffects>();
    InProcessAutomationEffects& desktop = *effects;
    AutomationRunner runner{effects};
};

TEST_F(AutomationRunnerTest, EmptyRunAndFreshRevertDoNothing) {
    testsupport::LogCapture log;
    runner.run({});
    runner.revert();
    EXPECT_TRUE(desktop.volumeWrites().isEmpty());
    EXPECT_TRUE(desktop.releasedAssertions().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("automation")), 0);
}

TEST_F(AutomationRunnerTest, VolumeIsRestoredToWhatItWasBeforeTheFirstAction) {
    runner.run({AutomationAction::setSystemVolume(0.2), AutomationAction::setSystemVolume(0.5)});
    EXPECT_EQ(desktop.volume(), 0.5);
    runner.run({AutomationAction::setSystemVolume(0.9)});
    runner.revert();
    // The desktop starts at 0.7. The first volume action remembers that, and the later ones, even
    // in a second run, do not overwrite it with 0.2 or 0.5.
    EXPECT_EQ(desktop.volume(), 0.7);
    EXPECT_EQ(runner.previousVolume(), std::nullopt);

    // After a revert the volume is remembered anew.
    desktop.setVolumeLevel(0.4);
    runner.run({AutomationAction::setSystemVolume(0.1)});
    runner.revert();
    EXPECT_EQ(desktop.volume(), 0.4);
}

TEST_F(AutomationRunnerTest, VolumesAreClampedBeforeTheyReachTheDevice) {
    // Values outside 0 to 1, infinities included, go to the nearer bound. NaN has no nearer bound
    // and becomes 0, the silent choice.
    const std::pair<double, double> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 1.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {1.7, 1.0},
        {-0.3, 0.0},
        {0.25, 0.25},
    };
    for (const auto& [wanted, written] : cases) {
        runner.run({AutomationAction::setSystemVolume(wanted)});
        // last() needs a non-empty list, so the test stops here if nothing was written.
        ASSERT_FALSE(desktop.volumeWrites().isEmpty());
        EXPECT_EQ(desktop.volumeWrites().last(), written) << wanted;
    }
}

TEST_F(AutomationRunnerTest, UnreadableOrUnwritableVolume) {
    testsupport::LogCapture log;
    desktop.setVolumeLevel(std::nullopt);
    runner.run({AutomationAction::setSystemVolume(0.3)});
    EXPECT_EQ(runner.previousVolume(), std::nullopt);
    EXPECT_TRUE(desktop.volumeWrites().isEmpty()) << "a volume that cannot be undone is not set";
    EXPECT_EQ(log.count(QStringLiteral("ses ayarlanmadı: geçerli ses düzeyi okunamadı")), 1);
    // The next volume action tries again to remember.
    desktop.setVolumeLevel(0.4);
    runner.run({AutomationAction::setSystemVolume(0.6)});
    // The remembered value is the reading taken before the write, not the 0.6 just asked for.
    EXPECT_EQ(runner.previousVolume(), 0.4);

    desktop.setVolumeWritable(false);
    // The failed volume action does not end the run: the action after it still takes its
    // assertion.
    runner.run({AutomationAction::setSystemVolume(0.1), AutomationAction::preventSleep()});
    EXPECT_EQ(log.count(QStringLiteral("ses ayarlanamadı: yazılabilir çıkış aygıtı yok")), 1);
    EXPECT_TRUE(runner.holdsDisplayAwake());
    runner.revert();
    EXPECT_EQ(runner.previousVolume(), std::nullopt);
    // One message comes from the run and one from the revert, which tries to write 0.4 back and
    // fails as well. The remembered volume is dropped all the same. The earlier message about the
    // unreadable level is spelled differently and does not count here.
    EXPECT_EQ(log.count(QStringLiteral("ses ayarlanamadı")), 2);
}

// The volume a meeting's rule set never outlasts the revert, when the sound server misses a
// deadline at the meeting's start (as it can while the application is starting) or at its end.
TEST_F(AutomationRunnerTest, TheVolumeBeforeTheMeetingIsWhatTheRevertLeaves) {
    // A single missed reading is made up for within the run, so 0.3 is still set. With 100 misses
    // the runner gives up and leaves 0.7 alone, since it would not know what to restore. A single
    // missed restore is tried again by the revert.
    const struct {
        const char* name;
        int missedReads;
        int missedRestores;
        std::optional<double> duringMeeting;
    } cases[] = {
        {"every reading answers", 0, 0, 0.3},
        {"the first reading misses its deadline", 1, 0, 0.3},
        {"no reading answers", 100, 0, 0.7},
        {"the first restore misses its deadline", 0, 1, 0.3},
    };
    for (const auto& each : cases) {
        // Each case gets its own desktop and runner, so no remembered volume or pending miss
        // carries over.
        auto desk = std::make_shared<InProcessAutomationEffects>();
        desk->missReadings(each.missedReads);
        AutomationRunner automation(desk);
        automation.run({AutomationAction::setSystemVolume(0.3), AutomationAction::preventSleep()});
        EXPECT_EQ(desk->volume(), each.duringMeeting) << each.name;
        // Set after the run, so that the miss hits the restore and not the write of 0.3.
        desk->missWritings(each.missedRestores);
        automation.revert();
        EXPECT_EQ(desk->volume(), 0.7) << each.name;
        EXPECT_FALSE(automation.holdsDisplayAwake()) << each.name;
    }
}

TEST_F(AutomationRunnerTest, OneDisplayAssertionHeldUntilRevert) {
    runner.run({AutomationAction::preventSleep(), AutomationAction::preventSleep()});
    EXPECT_EQ(desktop.grantedAssertions().size(), 1);
    EXPECT_EQ(desktop.assertionNames(), QStringList{QStringLiteral("Orvel: toplantı sürüyor")});
    runner.revert();
    runner.revert();
    // Equal lists mean the one assertion was released once: the second revert found nothing left
    // to release.
    EXPECT_EQ(desktop.releasedAssertions(), desktop.grantedAssertions());
}

TEST_F(AutomationRunnerTest, RefusedAssertionIsAskedForAgainNextTime) {
    desktop.setAssertionsGranted(false);
    runner.run({AutomationAction::preventSleep()});
    EXPECT_FALSE(runner.holdsDisplayAwake());
    desktop.setAssertionsGranted(true);
    // The refusal was not recorded as a hold, so the runner asks again instead of believing the
    // display is already kept awake.
    runner.run({AutomationAction::preventSleep()});
    EXPECT_TRUE(runner.holdsDisplayAwake());
}

TEST(AutomationRunner, DestructionReleasesTheAssertionButLeavesTheVolume) {
    auto desktop = std::make_shared<InProcessAutomationEffects>();
    {
        AutomationRunner runner(desktop);
        runner.run({AutomationAction::preventSleep(), AutomationAction::setSystemVolume(0.1)});
    }
    EXPECT_EQ(desktop->releasedAssertions(), desktop->grantedAssertions());
    // Without a revert the volume stays at 0.1; the destructor gives back the assertion only.
    EXPECT_EQ(desktop->volume(), 0.1);

    // A hold kept past the revert is still given back when the runner ends.
    {
        AutomationRunner runner(desktop);
        // Changes marked as kept are passed over by the revert, which returns false here and
        // leaves the assertion held until the runner goes out of scope.
        runner.run({AutomationAction::preventSleep()}, AutomationRunner::Changes::kept);
        EXPECT_FALSE(runner.revert());
        EXPECT_TRUE(runner.holdsDisplayAwake());
    }
    // The desktop is shared by both runners, so the lists now cover the assertions of both.
    EXPECT_EQ(desktop->releasedAssertions(), desktop->grantedAssertions());
}

// Identifiers reach the desktop only when they are identifiers: settings can be imported, and a
// name with shell, path or script characters must never reach a process lookup or command line.
TEST_F(AutomationRunnerTest, ApplicationIdentifiersAreCheckedBeforeTheyReachTheDesktop) {
    testsupport::LogCapture log;
    const std::pair<const char*, bool> cases[] = {
        {"org.mozilla.firefox", true},
        {"firefox-esr", true},
        {"unknown.app.that.is.not.installed", true},
        {"", false},
        {"firefox; rm -rf ~", false},
        {"$(reboot)", false},
        {"`id`", false},
        {"../../../bin/sh", false},
        {"-e", false},
        {"a\" & do shell script \"x", false},
        {"app\nname", false},
    };
    for (const auto& [identifier, reaches] : cases) {
        // Empties the records so that the lists below hold the calls of this identifier alone.
        desktop.clearRecords();
        const QString id = QString::fromUtf8(identifier);
        runner.run({AutomationAction::quitApp(id), AutomationAction::launchApp(id)});
        // The check is about form, not about what is installed: the unknown but well-formed
        // identifier is passed on too.
        EXPECT_EQ(desktop.quitApplications(), reaches ? QStringList{id} : QStringList{})
            << identifier;
        EXPECT_EQ(desktop.launchedApplications(), reaches ? QStringList{id} : QStringList{})
            << identifier;
    }
    // Eight identifiers are refused, each once for quitting and once for launching, which makes 16
    // messages.
    EXPECT_EQ(log.count(QStringLiteral("geçersiz uygulama kimliği")), 16);
}

TEST_F(AutomationRunnerTest, LaunchedApplicationsAreRecordedUntilRevert) {
    runner.run({AutomationAction::launchApp("firefox"), AutomationAction::launchApp("firefox")});
    // The record is a set, so launching the same application twice leaves one entry.
    EXPECT_EQ(runner.launchedApps(), QSet<QString>{QStringLiteral("firefox")});
    runner.revert();
    EXPECT_TRUE(runner.launchedApps().isEmpty());
}

TEST_F(AutomationRunnerTest, ShortcutsAreHandedOverEncoded) {
    runner.run({AutomationAction::runShortcut(QStringLiteral("Günlük A&B"))});
    ASSERT_EQ(desktop.shortcuts().size(), 1);
    // The ampersand arrives as %26, so the desktop sees one name and not a second parameter.
    EXPECT_EQ(desktop.shortcuts().first().toString(QUrl::FullyEncoded),
              QStringLiteral("shortcuts://run-shortcut?name=G%C3%BCnl%C3%BCk%20A%26B"));
}

TEST_F(AutomationRunnerTest, EachActionIsLoggedByItsDescription) {
    testsupport::LogCapture log;
    runner.run({AutomationAction::setSystemVolume(0.3), AutomationAction::preventSleep()});
    // The text after the prefix is the action's display name, so a change to that wording changes
    // the log as well.
    EXPECT_EQ(log.count(QStringLiteral("otomasyon: Sesi %30 yap")), 1);
    EXPECT_EQ(log.count(QStringLiteral("otomasyon: Ekranın uyumasını engelle")), 1);
}

} // namespace
} // namespace orvel
