// The automation runner's effects on this desktop.

#include "Automation/AutomationRunner.h"
#include "MeetingControl/ApplicationIdentifier.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/FileSystem/ProcessControl.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "SystemAudio/SystemAudio.h"

#include <csignal>
#include <memory>
#include <vector>

namespace orvel {

namespace {

// Asks each running instance to close its windows, as its close buttons would; one that is
// still there after the grace is sent SIGTERM through the process handle taken now, so a
// process id reused in the meantime is never hit.
void quitRunningInstances(const QString& bundleIdentifier, Scheduler& scheduler,
                          std::vector<TaskHandle>& terminations) {
    std::erase_if(terminations, [](const TaskHandle& task) { return !task.isPending(); });
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return;
    }
    for (const RunningApplication& application :
         RunningApplications::shared().applications(*desktop)) {
        std::shared_ptr<ProcessHandle> handle =
            ProcessControl::system().open(application.processID);
        if (!handle || handle->isGone()) {
            continue;
        }
        WindowActions::shared().closeWindows(application.processID);
        terminations.push_back(scheduler.schedule(AutomationRunner::quitGrace, 1, [handle] {
            if (!handle->isGone()) {
                handle->send(SIGTERM);
            }
        }));
    }
}

bool launchDetached(const QString& bundleIdentifier) {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return false;
    }
    const std::shared_ptr<Workspace> workspace = XdgWorkspace::shared();
    const std::optional<QString> path = workspace->applicationPath(*desktop);
    if (!path) {
        return false;
    }
    OpenConfiguration configuration;
    configuration.activates = false;
    workspace->open({}, *path, configuration);
    return true;
}

} // namespace

AutomationRunner::Effects AutomationRunner::Effects::system(Scheduler& scheduler,
                                                            AudioDevices& sound,
                                                            PowerAssertionCenter& power) {
    Effects effects;
    effects.currentVolume = [&sound] { return SystemVolume::current(sound); };
    effects.setVolume = [&sound](double volume) { return SystemVolume::set(volume, sound); };
    // The pending terminations live as long as the effects (the runner that uses them).
    auto terminations = std::make_shared<std::vector<TaskHandle>>();
    effects.quitApplication = [&scheduler, terminations](const QString& bundleIdentifier) {
        quitRunningInstances(bundleIdentifier, scheduler, *terminations);
    };
    effects.launchApplication = launchDetached;
    effects.runShortcut = [](const QUrl&) {
        // Named shortcuts belong to another desktop; there is nothing here to hand them to.
        qCInfo(lcAutomation).noquote()
            << QStringLiteral("otomasyon: kısayollar bu masaüstünde çalıştırılamıyor");
        return false;
    };
    effects.holdDisplayAwake = [&power](const QString& name) {
        return power.create(powerassertiontype::preventUserIdleDisplaySleep, name);
    };
    effects.releaseDisplayAwake = [&power](PowerAssertionID id) { power.release(id); };
    return effects;
}

} // namespace orvel
