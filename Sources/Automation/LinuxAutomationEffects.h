#pragma once

#include "Automation/AutomationEffects.h"
#include "OrvelBase/Scheduler.h"

#include <memory>
#include <vector>

namespace orvel {

class AudioDevices;
class PowerAssertionCenter;
class ProcessControl;
class RunningApplications;
class WindowActions;
class Workspace;

// The automation's effects on this desktop: the sound server's default output, closing an
// application's windows and then SIGTERM after `quitGrace` seconds, desktop entries started
// detached, the display's power assertions. Named shortcuts belong to another desktop and are
// refused. Delays run on the scheduler.
class LinuxAutomationEffects final : public AutomationEffects {
public:
    // The desktop services the effects reach; each must outlive the effects.
    struct Services {
        AudioDevices& sound;
        PowerAssertionCenter& power;
        RunningApplications& applications;
        WindowActions& windows;
        ProcessControl& processes;
        std::shared_ptr<Workspace> workspace;
    };

    // Seconds an application asked to quit has to close its windows before it is sent SIGTERM.
    static constexpr double quitGrace = 10;

    LinuxAutomationEffects(Scheduler& scheduler, Services services);
    // Pending terminations end with the effects.
    ~LinuxAutomationEffects() override;
    LinuxAutomationEffects(const LinuxAutomationEffects&) = delete;
    LinuxAutomationEffects& operator=(const LinuxAutomationEffects&) = delete;

    [[nodiscard]] std::optional<double> currentVolume() override;
    bool setVolume(double volume) override;
    void quitApplication(const QString& bundleIdentifier) override;
    bool launchApplication(const QString& bundleIdentifier) override;
    [[nodiscard]] QString applicationName(const QString& bundleIdentifier) override;
    bool runShortcut(const QUrl& address) override;
    [[nodiscard]] std::optional<PowerAssertionID> holdDisplayAwake(const QString& name) override;
    void releaseDisplayAwake(PowerAssertionID assertion) override;

private:
    Scheduler& m_scheduler;
    Services m_services;
    std::vector<TaskHandle> m_terminations;
};

} // namespace orvel
