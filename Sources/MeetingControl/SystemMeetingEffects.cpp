// The meeting controller's effects on this desktop.

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/KeystrokeSender.h"
#include "MeetingControl/ApplicationIdentifier.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/StandIns/BrowserFrontTab.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "SystemAudio/SystemAudio.h"

#include <memory>

namespace orvel {

namespace {

// The running instances of the application an identifier names; none for identifiers that are
// not valid, so that nothing from settings reaches the process list unchecked.
QList<RunningApplication> runningInstances(const QString& bundleIdentifier) {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return {};
    }
    return RunningApplications::shared().applications(*desktop);
}

} // namespace

MeetingController::Effects MeetingController::Effects::system(AudioDevices& sound) {
    std::shared_ptr<Workspace> workspace = XdgWorkspace::shared();
    auto launcher = std::make_shared<MeetingLauncher>(
        std::make_shared<SystemAppAvailability>(workspace), workspace);
    Effects effects;
    effects.isAccessibilityTrusted = [] { return AccessibilityTrust::isTrusted(); };
    effects.isAppRunning = [](const QString& bundleIdentifier) {
        return !runningInstances(bundleIdentifier).isEmpty();
    };
    effects.sendKeystroke = [](const Keystroke& keystroke, const QString& bundleIdentifier) {
        const std::optional<QString> desktop =
            applicationidentifier::desktopIdentifier(bundleIdentifier);
        return desktop && KeystrokeSender::send(keystroke, *desktop);
    };
    effects.sendKeystrokeUntilTyped = [](const Keystroke& keystroke,
                                         const QString& bundleIdentifier,
                                         std::function<void(bool)> done) {
        const std::optional<QString> desktop =
            applicationidentifier::desktopIdentifier(bundleIdentifier);
        // `done` is told the outcome only when the keystroke went on its way.
        auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
        if (!desktop || !KeystrokeSender::send(keystroke, *desktop,
                                               [shared](bool typed) { (*shared)(typed); })) {
            (*shared)(false);
        }
    };
    effects.readSystemMute = [&sound] { return SystemMicrophone::isMuted(sound); };
    effects.writeSystemMute = [&sound](bool muted) {
        return SystemMicrophone::setMuted(muted, sound);
    };
    effects.readOutputLevel = [&sound]() -> std::optional<double> {
        // A muted output is silent whatever its volume, so it reads as level 0.
        const std::optional<double> level = SystemVolume::current(sound);
        if (level && SystemVolume::isAudible(sound) == false) {
            return 0.0;
        }
        return level;
    };
    effects.activateApp = [](const QString& bundleIdentifier) {
        const QList<RunningApplication> running = runningInstances(bundleIdentifier);
        return !running.isEmpty() && WindowActions::shared().activate(running.first().processID);
    };
    effects.defaultBrowserBundleIdentifier = []() -> std::optional<QString> {
        // Only the application matters: any web address goes to the default browser.
        const std::optional<QString> handler =
            desktopentries::defaultApplication(QStringLiteral("x-scheme-handler/https"),
                                               desktopentries::XdgDirectories::fromEnvironment());
        if (!handler) {
            return std::nullopt;
        }
        return bareDesktopIdentifier(*handler);
    };
    effects.frontmostTabURL = [](const QString& bundleIdentifier) {
        return browserfronttab::frontmostURL(bundleIdentifier);
    };
    effects.openLink = [launcher](const DetectedLink& link) {
        launcher->open(link, true, std::nullopt);
    };
    return effects;
}

} // namespace orvel
