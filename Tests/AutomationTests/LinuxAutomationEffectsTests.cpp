/*
 * Runs the Linux automation effects against in-process desktop services and reads back what they
 * asked those services to do. A Desktop ties one effects object to one set of services. A test
 * prepares the services, calls the effects directly or through an AutomationRunner, and then
 * inspects the recorded window closes, signals, open requests and power assertions. Time is
 * virtual, so delayed work such as the quit grace runs when a test advances the scheduler. The
 * audio devices come from the caller, because the volume test talks to a real PulseAudio server
 * and the others do not.
 */
#include "Automation/AutomationRunner.h"
#include "Automation/LinuxAutomationEffects.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/FileSystem/InProcessProcessControl.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Platform/Workspace/InProcessWorkspace.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"
#include "SystemAudio/SystemAudio.h"

#include "TestSupport/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

namespace orvel {
namespace {

// The desktop's services as tests set them up, and the effects over them.
struct Desktop {
    // The initializer hands over the other members, which works because they are declared before
    // `effects` and so are already constructed. `sound` belongs to the caller and has to outlive
    // the Desktop.
    explicit Desktop(AudioDevices& sound)
        : effects(std::make_shared<LinuxAutomationEffects>(
              scheduler, LinuxAutomationEffects::Services{sound, power, applications, windows,
                                                          processes, workspace})) {}

    // An instance of `identifier` with one window, running as a process the test controls.
    qint64 launch(const QString& identifier, InProcessProcessControl::Behaviour behaviour = {}) {
        // The applications service hands out the process id, and the other two services are told
        // the same id, so that all three agree on which instance is meant.
        const qint64 processID = applications.launch(identifier);
        processes.addProcess(processID, behaviour);
        windows.setWindowCount(processID, 1);
        return processID;
    }
    // Filters the record of all sent signals down to one process and keeps their order. The result
    // is empty when nothing was sent to it.
    [[nodiscard]] QList<int> signalsTo(qint64 processID) const {
        QList<int> sent;
        for (const InProcessProcessControl::SentSignal& each : processes.sentSignals()) {
            if (each.processID == processID) {
                sent.append(each.signal);
            }
        }
        return sent;
    }

    ManualScheduler scheduler;
    InProcessPowerAssertionCenter power;
    InProcessRunningApplications applications;
    InProcessWindowActions windows;
    InProcessProcessControl processes;
    std::shared_ptr<InProcessWorkspace> workspace = std::make_shared<InProcessWorkspace>();
    // Declared last, so it is built after the services it uses and released before them. It is
    // shared so that a runner can hold it too, and a test can reset it to end the effects early.
    std::shared_ptr<LinuxAutomationEffects> effects;
};

// Quitting asks every instance's windows to close and sends SIGTERM only to an instance still
// running after the grace; nothing is sent once the effects are gone.
TEST(LinuxAutomationEffects, QuitClosesWindowsThenTerminatesWhatIsLeftAfterTheGrace) {
    InProcessAudioDevices sound;
    Desktop desktop(sound);
    const qint64 stays = desktop.launch(QStringLiteral("org.example.Chat"));
    const qint64 closes = desktop.launch(QStringLiteral("org.example.Chat"));
    const qint64 other = desktop.launch(QStringLiteral("org.example.Mail"));

    desktop.effects->quitApplication(QStringLiteral("org.example.Chat"));
    // Both Chat instances are asked at once, in launch order, and Mail is not among them.
    EXPECT_EQ(desktop.windows.closed(), (QList<qint64>{stays, closes}));
    // Asking a window to close does not end the process here, so the test ends this one itself.
    // The other keeps running and is the case the grace exists for.
    desktop.processes.endProcess(closes);
    // Stops half a second short of the grace. The later step of 2 lands 1.5 seconds past it.
    desktop.scheduler.advance(LinuxAutomationEffects::quitGrace - 0.5);
    EXPECT_TRUE(desktop.signalsTo(stays).isEmpty()) << "the grace is not over yet";
    desktop.scheduler.advance(2);
    EXPECT_EQ(desktop.signalsTo(stays), QList<int>{SIGTERM});
    EXPECT_TRUE(desktop.signalsTo(closes).isEmpty());
    EXPECT_TRUE(desktop.signalsTo(other).isEmpty());

    desktop.effects->quitApplication(QStringLiteral("org.example.Mail"));
    // Drops the effects while Mail's grace is still running. Mail has not ended, so a wait that
    // outlived the effects would send it SIGTERM in the step below.
    desktop.effects.reset();
    desktop.scheduler.advance(LinuxAutomationEffects::quitGrace + 1);
    EXPECT_TRUE(desktop.signalsTo(other).isEmpty());
}

TEST(LinuxAutomationEffects, LaunchStartsTheInstalledEntryInTheBackground) {
    InProcessAudioDevices sound;
    Desktop desktop(sound);
    // The workspace knows the entry with its ".desktop" suffix while the launch below passes the
    // bare id, so the effects have to bridge the two forms.
    desktop.workspace->applications.insert(QStringLiteral("org.example.Chat.desktop"),
                                           QStringLiteral("/usr/share/applications/chat.desktop"));
    EXPECT_TRUE(desktop.effects->launchApplication(QStringLiteral("org.example.Chat")));
    EXPECT_FALSE(desktop.effects->launchApplication(QStringLiteral("org.example.Missing")));
    // One request after two launches shows that the missing application never reached the
    // workspace. It is an ASSERT because first() needs a non-empty list.
    ASSERT_EQ(desktop.workspace->requests().size(), 1);
    const InProcessWorkspace::OpenRequest& request = desktop.workspace->requests().first();
    EXPECT_EQ(request.application, QStringLiteral("/usr/share/applications/chat.desktop"));
    EXPECT_TRUE(request.urls.isEmpty());
    // This flag is what "in the background" means here: the launched application must not be
    // brought to the front.
    EXPECT_FALSE(request.configuration.activates);
}

// The log names an application as its desktop entry does, not by its entry id; an id without
// an entry keeps the id's last piece.
TEST(LinuxAutomationEffects, TheLogNamesApplicationsAfterTheirDesktopEntries) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A real file is needed, because the name comes from the entry's contents and the workspace
    // only supplies its path.
    const QString entry = folder.filePath(QStringLiteral("trialnotes.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Trial Notes\nExec=true\n");
    // Closing flushes the text to disk, so the lookup below can read it.
    file.close();
    InProcessAudioDevices sound;
    Desktop desktop(sound);
    desktop.workspace->applications.insert(QStringLiteral("trialnotes.desktop"), entry);
    EXPECT_EQ(desktop.effects->applicationName(QStringLiteral("trialnotes")),
              QStringLiteral("Trial Notes"));
    // The capture has to be in place before the run whose lines it counts.
    testsupport::LogCapture log;
    AutomationRunner runner(desktop.effects);
    // Bystander has neither an entry nor a running instance, and its step is logged all the same.
    // Its name is cut from the id: "org.example.Bystander" gives "Bystander".
    runner.run({AutomationAction::launchApp(QStringLiteral("trialnotes")),
                AutomationAction::quitApp(QStringLiteral("org.example.Bystander"))});
    EXPECT_EQ(log.count(QStringLiteral("otomasyon: Trial Notes uygulamasını aç")), 1);
    EXPECT_EQ(log.count(QStringLiteral("otomasyon: Bystander uygulamasını kapat")), 1);
}

// The volume round trip against a sound server of the test's own: volumes set by actions, bad
// volumes clamped, and the volume before the first action restored.
TEST(LinuxAutomationEffects, VolumeRoundTripsThroughTheSoundServerAndIsRestored) {
    testsupport::PrivatePulseServer server;
    // A machine that cannot start a server skips the test instead of failing it.
    if (!server.failure().isEmpty()) {
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure().toStdString();
    }
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    Desktop desktop(devices);
    // Set outside the runner, so 0.6 is the volume that a revert has to bring back.
    ASSERT_TRUE(SystemVolume::set(0.6, devices));
    {
        AutomationRunner runner(desktop.effects);
        runner.run({AutomationAction::setSystemVolume(0.25)});
        // A failed reading becomes -1, which is far from every expected volume and so fails the
        // check. The tolerance leaves room for the server's integer volume steps.
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.25, 0.01);
        // NaN ends up as silence, and the 3.5 further down as full volume.
        runner.run({AutomationAction::setSystemVolume(std::numeric_limits<double>::quiet_NaN())});
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.0, 0.01);
        runner.run({AutomationAction::setSystemVolume(3.5)});
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 1.0, 0.01);
        // Three volumes were set since 0.6. Going back to 0.6 rather than to 0.25 or 0 shows that
        // later actions do not overwrite the remembered volume.
        runner.revert();
        EXPECT_NEAR(SystemVolume::current(devices).value_or(-1), 0.6, 0.01);

        // Without a server the run goes on and the revert drops what it remembered.
        runner.run({AutomationAction::setSystemVolume(0.3)});
        server.stop();
        // The volume step has no server to reach. The sleep step behind it must still take effect,
        // so one failing action does not end the list.
        runner.run({AutomationAction::setSystemVolume(0.9), AutomationAction::preventSleep()});
        EXPECT_TRUE(runner.holdsDisplayAwake());
        ASSERT_EQ(desktop.power.held().size(), 1);
        EXPECT_EQ(desktop.power.held().first().type,
                  powerassertiontype::preventUserIdleDisplaySleep);
        // The volume cannot be restored now, yet the sleep assertion must still be given back.
        runner.revert();
        EXPECT_EQ(runner.previousVolume(), std::nullopt);
        EXPECT_FALSE(runner.holdsDisplayAwake());
        EXPECT_TRUE(desktop.power.held().isEmpty());
    }
}

} // namespace
} // namespace orvel
