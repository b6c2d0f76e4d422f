/*
 * Carries out the controller's effects by handing each to a desktop service: the accessibility
 * connection, the running applications, the sound server, the window actions or the link launcher.
 * Identifiers for keystrokes, activation and the running check first pass through
 * desktopIdentifier, and one it rejects ends in a negative answer without reaching the service.
 * The front tab query passes its identifier on as given. The object owns its launcher and holds
 * the other services by reference, so it must go before they do.
 */
#include "MeetingControl/SystemMeetingEffects.h"

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/KeystrokeSender.h"
#include "MeetingControl/ApplicationIdentifier.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/StandIns/BrowserFrontTab.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/RunningApplications.h"
#include "SystemAudio/SystemAudio.h"

namespace orvel {

// The availability check and the launcher share one workspace, passed as a copy to both: moving it
// into the first could leave the second with a null pointer.
SystemMeetingEffects::SystemMeetingEffects(Desktop desktop)
    : m_sound(desktop.sound)
    , m_accessibility(desktop.accessibility)
    , m_applications(desktop.applications)
    , m_windows(desktop.windows)
    , m_launcher(std::make_unique<MeetingLauncher>(
          std::make_shared<SystemAppAvailability>(desktop.workspace), desktop.workspace)) {}

// Defined here because the header only forward-declares MeetingLauncher, and the unique pointer
// needs the complete type to delete it.
SystemMeetingEffects::~SystemMeetingEffects() = default;

// The running instances of the application an identifier names; none for identifiers that are
// not valid, so that nothing from settings reaches the process list unchecked.
QList<RunningApplication>
SystemMeetingEffects::runningInstances(const QString& bundleIdentifier) const {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return {};
    }
    return m_applications.applications(*desktop);
}

bool SystemMeetingEffects::isAccessibilityTrusted() {
    return AccessibilityTrust::isTrusted(m_accessibility);
}

bool SystemMeetingEffects::isAppRunning(const QString& bundleIdentifier) {
    return !runningInstances(bundleIdentifier).isEmpty();
}

bool SystemMeetingEffects::sendKeystroke(const Keystroke& keystroke,
                                         const QString& bundleIdentifier) {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    // The test of the optional comes first, so a rejected identifier answers false and is never
    // dereferenced.
    return desktop && KeystrokeSender::send(keystroke, *desktop, m_accessibility, m_applications);
}

void SystemMeetingEffects::sendKeystrokeUntilTyped(const Keystroke& keystroke,
                                                   const QString& bundleIdentifier,
                                                   std::function<void(bool typed)> done) {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    // `done` is told the outcome only when the keystroke went on its way.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    // The callback and the failure branch both need the function, so they share it; moved into the
    // lambda alone, it would be gone when send returns false. A rejected identifier skips send and
    // answers false before this method returns.
    if (!desktop || !KeystrokeSender::send(keystroke, *desktop, m_accessibility, m_applications,
                                           [shared](bool typed) { (*shared)(typed); })) {
        (*shared)(false);
    }
}

std::optional<bool> SystemMeetingEffects::readSystemMute() {
    return SystemMicrophone::isMuted(m_sound);
}

bool SystemMeetingEffects::writeSystemMute(bool muted) {
    return SystemMicrophone::setMuted(muted, m_sound);
}

std::optional<double> SystemMeetingEffects::readOutputLevel() {
    // A muted output is silent whatever its volume, so it reads as level 0.
    const std::optional<double> level = SystemVolume::current(m_sound);
    // Without a level, audibility is not asked and none is returned. A level of 0.6 becomes 0.0
    // when the output is not audible and stays 0.6 when it is.
    if (level && SystemVolume::isAudible(m_sound) == false) {
        return 0.0;
    }
    return level;
}

bool SystemMeetingEffects::activateApp(const QString& bundleIdentifier) {
    const QList<RunningApplication> running = runningInstances(bundleIdentifier);
    // With several instances the first one listed is activated; the empty check must precede
    // first(), which requires a non-empty list.
    return !running.isEmpty() && m_windows.activate(running.first().processID);
}

std::optional<QString> SystemMeetingEffects::defaultBrowserBundleIdentifier() {
    // Only the application matters: any web address goes to the default browser.
    const std::optional<QString> handler =
        desktopentries::defaultApplication(QStringLiteral("x-scheme-handler/https"),
                                           desktopentries::XdgDirectories::fromEnvironment());
    if (!handler) {
        return std::nullopt;
    }
    return bareDesktopIdentifier(*handler);
}

// Touches no member, so a query on the background executor shares no state of this object with
// calls on the interface thread.
std::optional<QUrl> SystemMeetingEffects::frontmostTabURL(const QString& bundleIdentifier) {
    return browserfronttab::frontmostURL(bundleIdentifier);
}

void SystemMeetingEffects::openLink(const DetectedLink& link) {
    m_launcher->open(link, true, std::nullopt);
}

} // namespace orvel
