#pragma once

#include "Automation/AutomationRule.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace orvel {

class Scheduler;

// Performs the actions the automation rules select for a meeting and undoes what can be undone:
// the output volume goes back to what it was before the first volume action, and the display is
// allowed to sleep again. A volume action is left out when the volume before it cannot be read,
// since it could not be undone. Knows nothing of meetings or rules. Acts only through its
// effects, so tests drive it with recording effects. Interface thread only; no effect is waited
// for.
class AutomationRunner final {
public:
    struct Effects {
        // The output volume, 0 to 1; none when it cannot be read.
        std::function<std::optional<double>()> currentVolume;
        // False when no output device took it.
        std::function<bool(double volume)> setVolume;
        // Asks the running instances of a (checked) application to quit.
        std::function<void(const QString& bundleIdentifier)> quitApplication;
        // Starts a (checked) application without bringing it forward; false when it is not
        // installed.
        std::function<bool(const QString& bundleIdentifier)> launchApplication;
        // Runs the shortcut the address names; false when that cannot be done.
        std::function<bool(const QUrl& address)> runShortcut;
        std::function<std::optional<PowerAssertionID>(const QString& name)> holdDisplayAwake;
        std::function<void(PowerAssertionID)> releaseDisplayAwake;

        // The desktop's: the sound server's default output, closing windows and then SIGTERM
        // after `quitGrace` seconds, desktop entries started detached, the power assertions.
        // Delays run on `scheduler`.
        [[nodiscard]] static Effects
        system(Scheduler& scheduler, AudioDevices& sound = AudioDevices::system(),
               PowerAssertionCenter& power = PowerAssertionCenter::shared());
    };

    // Seconds an application asked to quit has to close its windows before it is sent SIGTERM.
    static constexpr double quitGrace = 10;

    explicit AutomationRunner(Effects effects);
    // Gives a held display-sleep assertion back; the volume is left as it is.
    ~AutomationRunner();
    AutomationRunner(const AutomationRunner&) = delete;
    AutomationRunner& operator=(const AutomationRunner&) = delete;

    // Performs the actions in order. A failing action is logged and the next one runs.
    void run(const QList<AutomationAction>& actions);
    // Restores the remembered volume and releases the display-sleep assertion.
    void revert();

    [[nodiscard]] const std::optional<double>& previousVolume() const { return m_previousVolume; }
    [[nodiscard]] bool holdsDisplayAwake() const { return m_sleepAssertion.has_value(); }
    // The applications asked to launch since the last revert (they keep running after it).
    [[nodiscard]] const QSet<QString>& launchedApps() const { return m_launchedApps; }

private:
    // Tries a volume reading, and giving the volume back, this many times before giving up.
    static constexpr int volumeAttempts = 2;

    void perform(const AutomationAction& action);
    [[nodiscard]] std::optional<double> readVolume();
    void setVolume(double volume, int attempts = 1);

    Effects m_effects;
    std::optional<double> m_previousVolume;
    std::optional<PowerAssertionID> m_sleepAssertion;
    QSet<QString> m_launchedApps;
};

} // namespace orvel
