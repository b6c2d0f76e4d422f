#pragma once

#include "Automation/AutomationEffects.h"
#include "Automation/AutomationRule.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace orvel {

// Performs the actions the automation rules select for a meeting and undoes what can be undone:
// the output volume goes back to what it was before the first volume action, and the display is
// allowed to sleep again. A volume action is left out when the volume before it cannot be read,
// since it could not be undone. Knows nothing of meetings or rules. Acts only through its
// effects, so tests drive it with InProcessAutomationEffects. Interface thread only; no effect is
// waited for.
class AutomationRunner final {
public:
    explicit AutomationRunner(std::shared_ptr<AutomationEffects> effects);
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

    std::shared_ptr<AutomationEffects> m_effects;
    std::optional<double> m_previousVolume;
    std::optional<PowerAssertionID> m_sleepAssertion;
    QSet<QString> m_launchedApps;
};

} // namespace orvel
