/*
 * Carries out the automation's effects through the desktop services given at construction. Volume
 * and display calls go straight to the sound and power services, while application calls first
 * turn the rule's identifier into a desktop identifier and do nothing without one. Quitting is the
 * effect that spans time: windows are asked to close at once, and a scheduled task per instance
 * follows up, its handle kept in m_terminations.
 */
#include "Automation/LinuxAutomationEffects.h"

#include "MeetingControl/ApplicationIdentifier.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/FileSystem/ProcessControl.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/Workspace.h"
#include "SystemAudio/SystemAudio.h"

#include <csignal>

namespace orvel {

LinuxAutomationEffects::LinuxAutomationEffects(Scheduler& scheduler, Services services)
    : m_scheduler(scheduler)
    , m_services(std::move(services)) {}

LinuxAutomationEffects::~LinuxAutomationEffects() = default;

std::optional<double> LinuxAutomationEffects::currentVolume() {
    assertInterfaceThread();
    // One reading per call; AutomationRunner does the retrying when no value comes back.
    return SystemVolume::current(m_services.sound);
}

bool LinuxAutomationEffects::setVolume(double volume) {
    assertInterfaceThread();
    return SystemVolume::set(volume, m_services.sound);
}

// Asks each running instance to close its windows, as its close buttons would; one that is still
// there after the grace is sent SIGTERM through the process handle taken now, so a process id
// reused in the meantime is never hit.
void LinuxAutomationEffects::quitApplication(const QString& bundleIdentifier) {
    assertInterfaceThread();
    // Handles of finished tasks are dropped at the next quit, which keeps the list from growing
    // over a long session.
    std::erase_if(m_terminations, [](const TaskHandle& task) { return !task.isPending(); });
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return;
    }
    for (const RunningApplication& application : m_services.applications.applications(*desktop)) {
        // Opened before the windows are asked to close, since the process may exit in response and
        // free its number.
        std::shared_ptr<ProcessHandle> handle = m_services.processes.open(application.processID);
        if (!handle || handle->isGone()) {
            continue;
        }
        m_services.windows.closeWindows(application.processID);
        // The task shares ownership of the handle, which therefore outlives this loop pass.
        // Nothing waits here: two instances get two tasks, each checking its own process after 10
        // seconds.
        m_terminations.push_back(m_scheduler.schedule(quitGrace, 1, [handle] {
            if (!handle->isGone()) {
                // A process can catch or ignore SIGTERM, and nothing stronger follows.
                handle->send(SIGTERM);
            }
        }));
    }
}

QString LinuxAutomationEffects::applicationName(const QString& bundleIdentifier) {
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    // Each step runs only if the one before gave a value; a failure at any of them ends in an
    // empty name, for which the log line falls back to AutomationAction::appName.
    const std::optional<QString> path =
        desktop ? m_services.workspace->applicationPath(*desktop) : std::nullopt;
    const std::optional<desktopentries::DesktopEntry> entry =
        path ? desktopentries::readDesktopEntry(*path) : std::nullopt;
    return entry ? entry->name : QString();
}

bool LinuxAutomationEffects::launchApplication(const QString& bundleIdentifier) {
    assertInterfaceThread();
    const std::optional<QString> desktop =
        applicationidentifier::desktopIdentifier(bundleIdentifier);
    if (!desktop) {
        return false;
    }
    const std::optional<QString> path = m_services.workspace->applicationPath(*desktop);
    if (!path) {
        return false;
    }
    OpenConfiguration configuration;
    configuration.activates = false;
    m_services.workspace->open({}, *path, configuration);
    // True means the desktop entry was found and handed over; whether the application really
    // started is not reported.
    return true;
}

bool LinuxAutomationEffects::runShortcut(const QUrl&) {
    assertInterfaceThread();
    // Named shortcuts belong to another desktop; there is nothing here to hand them to.
    qCInfo(lcAutomation).noquote()
        << QStringLiteral("otomasyon: kısayollar bu masaüstünde çalıştırılamıyor");
    return false;
}

std::optional<PowerAssertionID> LinuxAutomationEffects::holdDisplayAwake(const QString& name) {
    assertInterfaceThread();
    // The assertion is not remembered here: the caller has to keep the returned value and pass it
    // to releaseDisplayAwake, as AutomationRunner does in revert() and its destructor.
    return m_services.power.create(powerassertiontype::preventUserIdleDisplaySleep, name);
}

void LinuxAutomationEffects::releaseDisplayAwake(PowerAssertionID assertion) {
    assertInterfaceThread();
    m_services.power.release(assertion);
}

} // namespace orvel
